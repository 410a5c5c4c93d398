# bigindex_embed(TARGET NAME FILE): compiles FILE into TARGET as the function
# bigindex::NAME() returning its bytes (see embed_file_script.cmake). FILE is
# relative to the project's root.
function(bigindex_embed target name file)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/${name}.cc")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DINPUT=${PROJECT_SOURCE_DIR}/${file}"
            "-DOUTPUT=${output}" "-DNAME=${name}"
            -P "${PROJECT_SOURCE_DIR}/cmake/embed_file_script.cmake"
    DEPENDS "${PROJECT_SOURCE_DIR}/${file}" "${PROJECT_SOURCE_DIR}/cmake/embed_file_script.cmake"
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
