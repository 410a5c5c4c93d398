# Cross-compiles for 64-bit Windows with Debian's MinGW-w64, posix thread
# model (std::thread and friends through winpthreads). Used by the mingw preset.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BIGINDEX_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BIGINDEX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BIGINDEX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BIGINDEX_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BIGINDEX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs the cross-built tests under Wine (with the caller's WINEPREFIX).
find_program(BIGINDEX_WINE wine)
if(BIGINDEX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BIGINDEX_WINE})
endif()

# -O2 rather than -O3 for Release: GCC 12 at -O3 reports false array-bounds
# warnings inside std::vector, which -Werror would turn into errors.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags for Release builds")
