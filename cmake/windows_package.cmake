# The release archive for players: bigindex.exe and its console twin
# bigindex.com, a short README, the licences and the JSON documents'
# schemas, at the top of a zip that unpacks straight into the game's data
# folder.
#   cmake --build --preset mingw && cpack --preset mingw
install(TARGETS bigindex bigindex_console RUNTIME DESTINATION .)

# Notepad on older Windows wants CRLF line breaks.
set(BIGINDEX_PLAYER_README ${PROJECT_BINARY_DIR}/bigindex-README.txt)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in ${BIGINDEX_PLAYER_README}
  @ONLY NEWLINE_STYLE CRLF)
install(FILES ${BIGINDEX_PLAYER_README} DESTINATION .)
# The JSON documents' schemas, for the mod managers that start bigindex.exe.
foreach(schema ${BIGINDEX_SHIPPED_SCHEMAS})
  get_filename_component(schema_name ${schema} NAME)
  install(FILES ${schema} DESTINATION . RENAME bigindex-${schema_name})
endforeach()
foreach(licence LICENSE THIRD-PARTY-NOTICES)
  set(text ${PROJECT_BINARY_DIR}/bigindex-${licence}.txt)
  configure_file(${PROJECT_SOURCE_DIR}/${licence} ${text} @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${text} DESTINATION .)
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME bigindex)
set(CPACK_PACKAGE_FILE_NAME bigindex-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
include(CPack)
