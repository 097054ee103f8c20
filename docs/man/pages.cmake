# Makes the manual pages from their .in files for an installation under
# PW_MAN_PREFIX, into PW_MAN_OUTPUT: included when the build is configured,
# and again by the install, for the prefix it is given.
if(IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
  set(PW_SHIPPED_FOLDER "${CMAKE_INSTALL_DATADIR}/purseworth")
else()
  set(PW_SHIPPED_FOLDER "${PW_MAN_PREFIX}/${CMAKE_INSTALL_DATADIR}/purseworth")
endif()
# the path as roff text (CMake's paths hold no backslash): each hyphen the ASCII one, as in a command
string(REPLACE "-" "\\-" PW_SHIPPED_ROFF "${PW_SHIPPED_FOLDER}")
foreach(page ${PW_MAN_PAGES})
  configure_file("${PW_MAN_SOURCE}/${page}.in" "${PW_MAN_OUTPUT}/${page}" @ONLY)
endforeach()
