# bigindex_translations(TARGET): compiles every po/LANGUAGE.po into UTF-8
# with msgfmt --check, which fails the build on a broken entry or a wrong
# placeholder (compile_catalogue.cmake), and builds the catalogues into
# TARGET (see translations_script.cmake). A new .po file is found when the
# build is configured again, which its glob asks for.
function(bigindex_translations target)
  find_program(BIGINDEX_MSGFMT msgfmt REQUIRED
               DOC "gettext's msgfmt, which compiles the catalogues (scripts/deps core)")
  find_program(BIGINDEX_MSGCONV msgconv REQUIRED
               DOC "gettext's msgconv, which puts the catalogues in UTF-8 (scripts/deps core)")
  file(GLOB po_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/po/*.po)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/translations)
  set(mo_files)
  foreach(po IN LISTS po_files)
    get_filename_component(language ${po} NAME_WE)
    set(mo ${folder}/${language}.mo)
    add_custom_command(
      OUTPUT ${mo}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${CMAKE_COMMAND} -DMSGCONV=${BIGINDEX_MSGCONV} -DMSGFMT=${BIGINDEX_MSGFMT}
              -DPO=${po} -DMO=${mo} -P ${PROJECT_SOURCE_DIR}/cmake/compile_catalogue.cmake
      DEPENDS ${po} ${PROJECT_SOURCE_DIR}/cmake/compile_catalogue.cmake
      COMMENT "Compiling po/${language}.po"
      VERBATIM)
    list(APPEND mo_files ${mo})
  endforeach()
  set(output ${folder}/built_in_catalogues.cc)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${output}" "-DMO_FILES=${mo_files}"
            -P ${PROJECT_SOURCE_DIR}/cmake/translations_script.cmake
    DEPENDS ${mo_files} ${PROJECT_SOURCE_DIR}/cmake/translations_script.cmake
    COMMENT "Building the catalogues in"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
