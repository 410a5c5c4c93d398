# The resources linked into bigindex.exe and bigindex.com: the icon, the
# window's picture, the manifest and the version information, which names
# each file. Sets BIGINDEX_RESOURCE_FILE and BIGINDEX_CONSOLE_RESOURCE_FILE,
# the .rc files to compile.
enable_language(RC)

# The artwork comes from assets/ (tools/make_artwork).
set(BIGINDEX_ICON ${PROJECT_SOURCE_DIR}/assets/bigindex.ico)
set(BIGINDEX_BACKGROUND ${PROJECT_SOURCE_DIR}/assets/background.bmp)
set(BIGINDEX_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/bigindex.manifest)

set(BIGINDEX_RESOURCE_FILE ${PROJECT_BINARY_DIR}/bigindex.rc)
set(BIGINDEX_CONSOLE_RESOURCE_FILE ${PROJECT_BINARY_DIR}/bigindex_console.rc)
foreach(name IN ITEMS bigindex.exe bigindex.com)
  set(BIGINDEX_FILE_NAME ${name})
  set(rc ${BIGINDEX_RESOURCE_FILE})
  if(name STREQUAL "bigindex.com")
    set(rc ${BIGINDEX_CONSOLE_RESOURCE_FILE})
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/bigindex.rc.in ${rc} @ONLY)
  # windres reads these files itself; rebuild the resources when they change.
  set_source_files_properties(${rc} PROPERTIES
    OBJECT_DEPENDS "${BIGINDEX_ICON};${BIGINDEX_BACKGROUND};${BIGINDEX_MANIFEST}")
endforeach()
