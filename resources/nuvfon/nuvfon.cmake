# The program's private font file, NuvFon.fon, built by fontc from the pixel maps beside this file
# and placed next to the program (installed by packaging/packaging.cmake).
set(MIREVO_NUVFON ${CMAKE_BINARY_DIR}/NuvFon.fon)
add_custom_command(OUTPUT ${MIREVO_NUVFON}
  COMMAND fontc -o ${MIREVO_NUVFON} ${CMAKE_SOURCE_DIR}/resources/nuvfon/nuvfon.txt
  DEPENDS fontc ${CMAKE_SOURCE_DIR}/resources/nuvfon/nuvfon.txt
  COMMENT "Building NuvFon.fon"
  VERBATIM)
add_custom_target(nuvfon ALL DEPENDS ${MIREVO_NUVFON})
