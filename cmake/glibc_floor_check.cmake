# cmake -DPROGRAM=P -DFLOOR=2.31 -P glibc_floor_check.cmake: fails, and
# removes P, when P asks for a glibc symbol newer than FLOOR (objdump -T
# lists what it asks for, with the version of each).
execute_process(COMMAND objdump -T ${PROGRAM} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "GLIBC_[0-9.]+\\)? +[^ \n]+" asked "${symbols}")
set(too_new)
foreach(symbol IN LISTS asked)
  string(REGEX MATCH "^GLIBC_([0-9.]+)\\)? +(.*)$" symbol "${symbol}")
  if(CMAKE_MATCH_1 VERSION_GREATER FLOOR)
    list(APPEND too_new "${CMAKE_MATCH_2} (${CMAKE_MATCH_1})")
  endif()
endforeach()
if(too_new)
  file(REMOVE ${PROGRAM})
  list(JOIN too_new ", " too_new)
  message(FATAL_ERROR "${PROGRAM} needs a glibc newer than ${FLOOR}: ${too_new}")
endif()
