# The resources linked into bigindex.exe: the icon, the window's picture, the
# manifest and the version information. Sets BIGINDEX_RESOURCE_FILE, the .rc to compile.
enable_language(RC)

# The artwork comes from assets/ (tools/make_artwork).
set(BIGINDEX_ICON ${PROJECT_SOURCE_DIR}/assets/bigindex.ico)
set(BIGINDEX_BACKGROUND ${PROJECT_SOURCE_DIR}/assets/background.bmp)
set(BIGINDEX_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/bigindex.manifest)

set(BIGINDEX_RESOURCE_FILE ${PROJECT_BINARY_DIR}/bigindex.rc)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/bigindex.rc.in ${BIGINDEX_RESOURCE_FILE} @ONLY)
# windres reads these files itself; rebuild the resources when they change.
set_source_files_properties(${BIGINDEX_RESOURCE_FILE} PROPERTIES
  OBJECT_DEPENDS "${BIGINDEX_ICON};${BIGINDEX_BACKGROUND};${BIGINDEX_MANIFEST}")
