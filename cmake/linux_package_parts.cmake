# Read by cpack once per package: which install components go into it, and
# its file name (linux_package.cmake sets the rest).
set(build ${CPACK_BIGINDEX_BUILD})
if(CPACK_GENERATOR STREQUAL "DEB")
  set(parts program completion schemas debian)
else()
  set(parts portable man completion schemas docs)
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-linux-x86_64)
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS)
foreach(part ${parts})
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${build} bigindex ${part} /)
endforeach()
