# Compiles one catalogue, PO into MO, as the build does for each po/*.po:
# first into UTF-8, the only encoding the program shows, from whatever
# charset the .po declares (msgconv refuses bytes that are not of it: an
# "é" in a file that says ASCII); then with msgfmt --check, which refuses a
# broken entry and, by the python-brace-format flag of each entry, a
# {placeholder} that is not the English one's.
#   cmake -DMSGCONV=msgconv -DMSGFMT=msgfmt -DPO=it.po -DMO=it.mo -P compile_catalogue.cmake
get_filename_component(name ${PO} NAME)
execute_process(COMMAND ${MSGCONV} --to-code=UTF-8 --output-file=${MO}.utf-8.po ${PO}
                RESULT_VARIABLE converted)
if(NOT converted EQUAL 0)
  message(FATAL_ERROR "${name} holds bytes that are not of the charset its header declares; "
                      "save it in UTF-8, with charset=UTF-8 in its Content-Type.")
endif()
execute_process(COMMAND ${MSGFMT} --check --output-file=${MO} ${MO}.utf-8.po
                RESULT_VARIABLE compiled)
file(REMOVE ${MO}.utf-8.po)
if(NOT compiled EQUAL 0)
  message(FATAL_ERROR "${name} has entries that msgfmt --check refuses (above): keep each "
                      "{placeholder} of the English as it is.")
endif()
