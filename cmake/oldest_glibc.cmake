# The build of the tarball's program under glibc-floor.cmake. GCC takes its
# C++ headers from the host and the C library's from the sysroot. The other
# headers the program compiles with (liburing, SDL2, SDL2_ttf, fontconfig,
# nlohmann-json) are the host's, but /usr/include, which holds them, also
# holds the host's newer glibc headers: each is reached through a folder of
# links to it alone. So are the kernel's headers, which the host's liburing
# is written for (Debian 13's needs linux/blkdev.h, which Debian 11's kernel
# headers lack), and which glibc's headers then take too. Those of the
# host's architecture (SDL2's configuration, the kernel's asm) get a folder
# of their own.
set(host_headers ${PROJECT_BINARY_DIR}/host-headers)
set(host_arch_headers ${PROJECT_BINARY_DIR}/host-arch-headers)
file(MAKE_DIRECTORY ${host_headers} ${host_arch_headers})
foreach(header liburing.h liburing fontconfig linux asm-generic)
  file(CREATE_LINK /usr/include/${header} ${host_headers}/${header} SYMBOLIC)
endforeach()
foreach(header SDL2 asm)
  file(CREATE_LINK /usr/include/x86_64-linux-gnu/${header} ${host_arch_headers}/${header} SYMBOLIC)
endforeach()
include_directories(SYSTEM ${host_headers} ${host_arch_headers})
set(LIBURING_INCLUDE_DIR ${host_headers} CACHE PATH "liburing's header, from the host")
set(FONTCONFIG_INCLUDE_DIR ${host_headers} CACHE PATH "fontconfig's headers, from the host")
set(BIGINDEX_JSON_HEADERS /usr/include/nlohmann CACHE PATH "nlohmann-json's headers, from the host")

# The sysroot's files named in the debug information as the system's own,
# wherever the build keeps them, so that two builds give the same bytes.
add_compile_options(-ffile-prefix-map=${CMAKE_SYSROOT}=)
# GCC looks in the host's library folders before the sysroot's: the start
# files and libraries of the sysroot go first.
foreach(folder usr/lib/x86_64-linux-gnu lib/x86_64-linux-gnu)
  add_link_options(-B${CMAKE_SYSROOT}/${folder} -L${CMAKE_SYSROOT}/${folder})
endforeach()
