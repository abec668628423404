# The help file: written in UTF-8 (Mirevo.hlp.txt), stored in code page 932 as Mirevo.hlp next
# to the program in the build tree (installed by packaging/packaging.cmake).
find_program(ICONV_PROGRAM iconv REQUIRED)
set(MIREVO_HELP_SOURCE ${CMAKE_CURRENT_LIST_DIR}/Mirevo.hlp.txt)
set(MIREVO_HELP_FILE ${CMAKE_BINARY_DIR}/Mirevo.hlp)
add_custom_command(OUTPUT ${MIREVO_HELP_FILE}
  COMMAND ${ICONV_PROGRAM} -f UTF-8 -t CP932 -o ${MIREVO_HELP_FILE}.tmp ${MIREVO_HELP_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E rename ${MIREVO_HELP_FILE}.tmp ${MIREVO_HELP_FILE}
  DEPENDS ${MIREVO_HELP_SOURCE}
  COMMENT "Converting the help file to code page 932"
  VERBATIM)
add_custom_target(mirevo_help ALL DEPENDS ${MIREVO_HELP_FILE})
