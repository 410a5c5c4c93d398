# The rooms of src/ and the arrows between them, in one table: each line a
# room, then every room whose headers it may include (those its own headers
# include in turn as well). The build links each room's library to the rooms
# it sees; tests/rooms_test.cmake holds every #include "room/file.h" of src/
# to the same lines. Every file includes from the one root src/.
set(BIGINDEX_ROOM_ARROWS
  "base"
  "platform base"
  "catalogue base"
  "archive catalogue platform base"
  "index catalogue platform base"
  "language platform base"
  "display language platform base"
  "run display language index archive catalogue platform base"
  "report run language index archive catalogue platform base"
  "app report run display language index archive catalogue platform base")

# bigindex_rooms_seen(ROOM OUT): the rooms that ROOM sees, from the table;
# OUT is left unset for a room the table does not hold.
function(bigindex_rooms_seen room out)
  foreach(line IN LISTS BIGINDEX_ROOM_ARROWS)
    string(REPLACE " " ";" rooms "${line}")
    list(POP_FRONT rooms name)
    if(name STREQUAL room)
      set(${out} "${rooms}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  unset(${out} PARENT_SCOPE)
endfunction()

# bigindex_room(NAME SOURCES FILE...): the library bigindex_NAME of the folder
# src/NAME, linked to the rooms it sees.
function(bigindex_room name)
  cmake_parse_arguments(PARSE_ARGV 1 room "" "" "SOURCES")
  bigindex_rooms_seen(${name} seen)
  if(NOT DEFINED seen)
    message(FATAL_ERROR "The room ${name} has no line in BIGINDEX_ROOM_ARROWS (cmake/rooms.cmake).")
  endif()
  add_library(bigindex_${name} STATIC ${room_SOURCES})
  target_include_directories(bigindex_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  foreach(room IN LISTS seen)
    target_link_libraries(bigindex_${name} PUBLIC bigindex_${room})
  endforeach()
endfunction()
