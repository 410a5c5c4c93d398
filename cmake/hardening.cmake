# The programs built for Linux carry the hardening Debian builds its packages
# with: checked buffers in glibc's string and I/O calls, stack protection,
# a position-independent executable whose relocations are read-only and
# bound at start. The tests run with the same flags as the packages.
# Sanitizer builds, whose runtimes catch these faults their own way and
# whose interceptors fortify's checked calls would bypass, leave them out.
if(NOT BIGINDEX_SANITIZE)
  # A packager's flags (dpkg-buildflags) may choose their own fortify level.
  if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    add_compile_definitions(_FORTIFY_SOURCE=2)
  endif()
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  add_link_options(-Wl,-z,relro,-z,now)
endif()

# No path of the machine that built it in the programs (their debug
# information, assertions' file names): two builds of the same sources in two
# folders give the same bytes. The build folder is named by its own name.
get_filename_component(build_folder_name ${PROJECT_BINARY_DIR} NAME)
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=${build_folder_name})
