# bigindex_room(NAME [SEES ROOM...] [SOURCES FILE...]): the library
# bigindex_NAME of the folder src/NAME. Its include root holds links to its own
# folder and to the rooms it SEES, and to nothing else, so an include of any
# other room ("report/..." from the run, say) fails to compile. SEES must name
# every room that its headers include in turn. A room without sources is a
# library of headers only.
function(bigindex_room name)
  cmake_parse_arguments(PARSE_ARGV 1 room "" "" "SEES;SOURCES")
  set(root ${PROJECT_BINARY_DIR}/rooms/${name})
  file(MAKE_DIRECTORY ${root})
  foreach(seen IN LISTS room_SEES ITEMS ${name})
    if(NOT IS_SYMLINK ${root}/${seen})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${seen} ${root}/${seen} SYMBOLIC)
    endif()
  endforeach()
  if(room_SOURCES)
    add_library(bigindex_${name} STATIC ${room_SOURCES})
    target_include_directories(bigindex_${name} PRIVATE ${root})
    foreach(seen IN LISTS room_SEES)
      target_link_libraries(bigindex_${name} PUBLIC bigindex_${seen})
    endforeach()
  else()
    add_library(bigindex_${name} INTERFACE)
  endif()
  set_property(GLOBAL APPEND PROPERTY BIGINDEX_ROOMS ${name})
endfunction()
