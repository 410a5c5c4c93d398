# Installing on Linux, and the two packages built from one tree:
#   cmake --install BUILD [--prefix P]   the program, its man page, its bash
#                                        completion and its documents
#   cpack --preset linux                 a .deb, and a tarball whose program
#                                        needs nothing but glibc 2.31 or newer
# Components: program, man, completion, schemas and docs make the plain
# install; the tarball takes the portable program in place of program; the
# .deb takes program, completion and schemas, and debian: the documents as
# Debian lays them out.
include(GNUInstallDirs)

install(TARGETS bigindex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)

# The portable program: the very libraries of bigindex, built against the
# oldest glibc it runs on (glibc-floor.cmake) in a build of its own, with
# libstdc++, libgcc and liburing linked in and none of their calls of a newer
# glibc (see older_glibc_posix.cc). That build checks the floor once it has
# linked the program, and fails above it. Sanitizer builds, which need their
# own runtimes, leave it out. The release preset builds it with the rest;
# other builds on demand (--target bigindex_portable).
if(BIGINDEX_GLIBC_FLOOR)
  add_executable(bigindex_portable src/app/main_posix.cc src/platform/older_glibc_posix.cc)
  target_link_libraries(bigindex_portable PRIVATE bigindex_app)
  # -pthread: libstdc++'s call_once needs libpthread, which glibc 2.34 merged
  # into libc.
  target_link_options(bigindex_portable PRIVATE -static-libstdc++ -static-libgcc -pthread
    -Wl,--wrap=_dl_find_object,--wrap=arc4random,--wrap=__isoc23_strtoul)
  set_target_properties(bigindex_portable PROPERTIES BIGINDEX_STATIC_LIBURING ON
    OUTPUT_NAME bigindex RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/portable)
  add_custom_command(TARGET bigindex_portable POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:bigindex_portable>
            -DFLOOR=${BIGINDEX_GLIBC_FLOOR} -P ${PROJECT_SOURCE_DIR}/cmake/glibc_floor_check.cmake
    VERBATIM)
  return()
elseif(NOT BIGINDEX_SANITIZE)
  include(ExternalProject)
  set(BIGINDEX_GLIBC_SYSROOT ${PROJECT_BINARY_DIR}/glibc-sysroot CACHE PATH
      "Debian 11's glibc for the tarball's program; tools/make-sysroot makes it when missing")
  set(portable_build ${PROJECT_BINARY_DIR}/portable-build)
  set(build_portable ${CMAKE_COMMAND} --build ${portable_build} --target bigindex_portable)
  if(CMAKE_GENERATOR MATCHES "Makefiles")
    # Through make, which shares the jobs of the build that runs it.
    set(build_portable $(MAKE) bigindex_portable)
  endif()
  set(portable_on_demand ON)
  if(BIGINDEX_PORTABLE)
    set(portable_on_demand OFF)
  endif()
  ExternalProject_Add(bigindex_portable
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${portable_build}
    PREFIX ${portable_build}-steps
    DOWNLOAD_COMMAND ${PROJECT_SOURCE_DIR}/tools/make-sysroot ${BIGINDEX_GLIBC_SYSROOT}
    CMAKE_CACHE_ARGS
      -DCMAKE_TOOLCHAIN_FILE:FILEPATH=${PROJECT_SOURCE_DIR}/cmake/glibc-floor.cmake
      -DBIGINDEX_GLIBC_SYSROOT:PATH=${BIGINDEX_GLIBC_SYSROOT}
      -DCMAKE_CXX_COMPILER:FILEPATH=${CMAKE_CXX_COMPILER}
      -DCMAKE_BUILD_TYPE:STRING=${CMAKE_BUILD_TYPE}
      -DCMAKE_CXX_FLAGS:STRING=${CMAKE_CXX_FLAGS}
      -DCMAKE_EXE_LINKER_FLAGS:STRING=${CMAKE_EXE_LINKER_FLAGS}
      -DBIGINDEX_WERROR:BOOL=${BIGINDEX_WERROR}
      -DBIGINDEX_TESTS:BOOL=OFF
      -DBIGINDEX_TOOLS:BOOL=OFF
      -DBIGINDEX_MAINTAINER:STRING=${BIGINDEX_MAINTAINER}
      -DBIGINDEX_HOMEPAGE:STRING=${BIGINDEX_HOMEPAGE}
      -DBIGINDEX_BUG_ADDRESS:STRING=${BIGINDEX_BUG_ADDRESS}
    BUILD_COMMAND ${build_portable}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    EXCLUDE_FROM_ALL ${portable_on_demand})
  install(PROGRAMS ${portable_build}/portable/bigindex DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT portable EXCLUDE_FROM_ALL)
endif()

set(man_page ${PROJECT_BINARY_DIR}/bigindex.1)
configure_file(packaging/linux/bigindex.1.in ${man_page} @ONLY)
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT man)
install(FILES packaging/linux/bigindex.bash RENAME bigindex
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT completion)

# The JSON documents' schemas, for the programs that read them.
install(FILES ${BIGINDEX_SHIPPED_SCHEMAS} DESTINATION ${CMAKE_INSTALL_DATADIR}/bigindex
  COMPONENT schemas)

set(docs README.md CHANGELOG.md LICENSE THIRD-PARTY-NOTICES)
install(FILES ${docs} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT docs)

# Debian's layout: the man page, the changelogs and the README compressed
# with gzip -9n (no name, no time: the same bytes on every build), the
# licences in one copyright file.
set(debian ${PROJECT_BINARY_DIR}/debian)
file(READ LICENSE mit_text)
string(REGEX REPLACE "^.*Copyright[^\n]*\n\n" "" mit_text "${mit_text}")
string(REGEX REPLACE "\n\n" "\n.\n" mit_text "${mit_text}")
string(REGEX REPLACE "\n([^\n])" "\n \\1" mit_text " ${mit_text}")
string(STRIP "${mit_text}" BIGINDEX_MIT_TEXT)
# The versions the build found, for the copyright file: liburing's from the
# name of its library (liburing.so.2.3), nlohmann-json's from its package.
file(REAL_PATH ${LIBURING_SHARED} liburing_file)
string(REGEX MATCH "[0-9]+(\\.[0-9]+)+$" BIGINDEX_LIBURING_VERSION ${liburing_file})
configure_file(packaging/debian/copyright.in ${debian}/copyright @ONLY)
configure_file(packaging/debian/changelog.in ${debian}/changelog.Debian @ONLY)
configure_file(CHANGELOG.md ${debian}/changelog COPYONLY)
configure_file(${man_page} ${debian}/bigindex.1 COPYONLY)
configure_file(README.md ${debian}/README.md COPYONLY)
set(compressed)
foreach(file changelog.Debian changelog bigindex.1 README.md)
  add_custom_command(OUTPUT ${debian}/${file}.gz
    COMMAND gzip -9nkf ${file}
    WORKING_DIRECTORY ${debian}
    DEPENDS ${debian}/${file})
  list(APPEND compressed ${debian}/${file}.gz)
endforeach()
add_custom_target(debian_files ALL DEPENDS ${compressed})
set(debian_docs ${CMAKE_INSTALL_DATADIR}/doc/bigindex)
install(FILES ${debian}/bigindex.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES debian/bigindex.lintian-overrides RENAME bigindex
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${debian}/README.md.gz ${debian}/copyright ${debian}/changelog.Debian.gz ${debian}/changelog.gz
  DESTINATION ${debian_docs} COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME bigindex)
set(CPACK_PACKAGE_VENDOR "the bigindex authors")
set(CPACK_PACKAGE_CONTACT ${BIGINDEX_MAINTAINER})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_BIGINDEX_BUILD ${PROJECT_BINARY_DIR})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/linux_package_staged.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/linux_package_parts.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${BIGINDEX_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The package's section, summary, description and Recommends are the source
# package's (debian/control), in CPack's form: CPack indents each line and
# marks empty ones itself. (The window opens SDL2 only when it is shown, and
# SDL2_ttf, fontconfig and the font for its caption; a run in a terminal needs
# none of them.)
set(control_file ${PROJECT_SOURCE_DIR}/debian/control)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${control_file})
file(READ ${control_file} control)
string(REGEX MATCH "\nSection: ([^\n]*)" control_line "${control}")
set(CPACK_DEBIAN_PACKAGE_SECTION ${CMAKE_MATCH_1})
string(REGEX MATCH "\nRecommends: ([^\n]*)" control_line "${control}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ${CMAKE_MATCH_1})
string(REGEX MATCH "\nDescription: ([^\n]*)\n(( [^\n]*\n?)*)" control_line "${control}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${CMAKE_MATCH_1})
string(REGEX REPLACE "(^|\n) \\.(\n|$)" "\\1\\2" description "${CMAKE_MATCH_2}")
string(REGEX REPLACE "(^|\n) " "\\1" description "${description}")
string(STRIP "${description}" CPACK_DEBIAN_PACKAGE_DESCRIPTION)

include(CPack)
