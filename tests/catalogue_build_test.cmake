# What the build makes of a translator's catalogue (compile_catalogue.cmake),
# on po/it.po as it is and changed in the ways a translator's tools change
# it: a placeholder translated, the file saved in Latin-1, and a header that
# says ASCII over UTF-8 bytes (what msginit writes on a machine without the
# locale).
#   cmake -DMSGCONV=... -DMSGFMT=... -DSOURCE=repo -DWORK=folder -P catalogue_build_test.cmake
set(compile ${SOURCE}/cmake/compile_catalogue.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(READ ${SOURCE}/po/it.po italian)

# compiles(NAME TEXT EXPECTED): the build's step on a .po holding TEXT
# succeeds (EXPECTED 1) or fails (0).
function(compiles name text expected)
  file(WRITE ${WORK}/${name}.po "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DMSGCONV=${MSGCONV} -DMSGFMT=${MSGFMT}
                          -DPO=${WORK}/${name}.po -DMO=${WORK}/${name}.mo -P ${compile}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected AND NOT status EQUAL 0)
    message(SEND_ERROR "${name}: the build refuses it:\n${err}")
  elseif(NOT expected AND status EQUAL 0)
    message(SEND_ERROR "${name}: the build takes it")
  endif()
endfunction()

# changed(OUT FROM TO): the Italian with FROM, which must be there, as TO.
function(changed out from to)
  string(FIND "${italian}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "po/it.po no longer holds \"${from}\": choose another entry")
  endif()
  string(REPLACE "${from}" "${to}" text "${italian}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

compiles(as_it_is "${italian}" 1)

changed(wrong "La cartella {folder} non esiste" "La cartella {cartella} non esiste")
compiles(placeholder_translated "${wrong}" 0)
changed(dropped "msgstr \"Impossibile leggere {path}: {reason}.\"" "msgstr \"Impossibile leggere {path}.\"")
compiles(placeholder_dropped "${dropped}" 0)

changed(ascii "charset=UTF-8" "charset=ASCII")
compiles(ascii_over_utf8 "${ascii}" 0)

execute_process(COMMAND ${MSGCONV} --to-code=ISO-8859-1 ${SOURCE}/po/it.po
                OUTPUT_FILE ${WORK}/latin1.po RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "msgconv cannot write po/it.po in Latin-1")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DMSGCONV=${MSGCONV} -DMSGFMT=${MSGFMT}
                        -DPO=${WORK}/latin1.po -DMO=${WORK}/latin1.mo -P ${compile}
                RESULT_VARIABLE status)
# Converted, it is the very catalogue of the UTF-8 file.
file(SHA256 ${WORK}/as_it_is.mo utf8_sum)
file(SHA256 ${WORK}/latin1.mo latin1_sum)
if(NOT status EQUAL 0 OR NOT utf8_sum STREQUAL latin1_sum)
  message(SEND_ERROR "a Latin-1 catalogue is not built into the same UTF-8 one")
endif()
