# The shipped sound effects and music, synthesised at build time by
# tools/sounds/make.mjs into build/resources/sfx and build/resources/music,
# beside the executables (where the library and music lookups find them).
# The table of the sounds is committed (ui/src/sound/library.json); a test
# writes it again and compares.

set(SOUNDS_OUT ${CMAKE_BINARY_DIR}/resources)
file(GLOB SOUNDS_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/sounds/*.mjs)
add_custom_command(
  OUTPUT ${SOUNDS_OUT}/sfx/CREDITS.txt ${SOUNDS_OUT}/music/CREDITS.txt
  COMMAND ${NODE_PROGRAM} ${CMAKE_SOURCE_DIR}/tools/sounds/make.mjs ${SOUNDS_OUT}
  DEPENDS ${SOUNDS_SCRIPTS}
  COMMENT "Making the sound effects and music"
  VERBATIM)
add_custom_target(sounds ALL DEPENDS ${SOUNDS_OUT}/sfx/CREDITS.txt ${SOUNDS_OUT}/music/CREDITS.txt)
