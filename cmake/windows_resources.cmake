# The resources linked into bigindex.exe: the icon, the manifest and the
# version information. Sets BIGINDEX_RESOURCE_FILE, the .rc to compile.
enable_language(RC)

# The program's own artwork once it is in assets/, a placeholder until then.
if(EXISTS ${PROJECT_SOURCE_DIR}/assets/bigindex.ico)
  set(BIGINDEX_ICON ${PROJECT_SOURCE_DIR}/assets/bigindex.ico)
else()
  set(BIGINDEX_ICON ${PROJECT_SOURCE_DIR}/packaging/windows/placeholder.ico)
endif()
set(BIGINDEX_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/bigindex.manifest)

set(BIGINDEX_RESOURCE_FILE ${PROJECT_BINARY_DIR}/bigindex.rc)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/bigindex.rc.in ${BIGINDEX_RESOURCE_FILE} @ONLY)
# windres reads these files itself; rebuild the resources when they change.
set_source_files_properties(${BIGINDEX_RESOURCE_FILE} PROPERTIES
  OBJECT_DEPENDS "${BIGINDEX_ICON};${BIGINDEX_MANIFEST}")
