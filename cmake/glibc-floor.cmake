# The toolchain of the tarball's program, which runs on every glibc from
# BIGINDEX_GLIBC_FLOOR on: the host's GCC, with the headers and libraries of
# Debian 11's glibc (BIGINDEX_GLIBC_SYSROOT, which tools/make-sysroot makes)
# in place of the host's. linux_package.cmake builds the program with it, in
# a build of its own inside the release build; oldest_glibc.cmake sets the
# rest of that build.
set(BIGINDEX_GLIBC_FLOOR 2.31)
set(CMAKE_SYSROOT ${BIGINDEX_GLIBC_SYSROOT})
