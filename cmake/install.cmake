# `cmake --install build [--prefix DIR]` lays out the application the way it
# finds its files at run time (next to its executable):
#   lib/lumarro/lumarro, lib/lumarro/tts-sidecar, lib/lumarro/resources/
#                                                  the program, its speech companion and its resources
#   bin/lumarro                                    a link to the program
#   share/applications/com.lumarro.app.desktop     the desktop entry
#   share/icons/hicolor/NxN/apps/com.lumarro.app.png  icons, 32, 128 and 256 px

set(LUMARRO_APP_DIR lib/lumarro)

install(TARGETS lumarro tts-sidecar RUNTIME DESTINATION ${LUMARRO_APP_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/ DESTINATION ${LUMARRO_APP_DIR}/resources OPTIONAL)
# The synthesised sound effects and music (cmake/sounds.cmake).
install(DIRECTORY ${SOUNDS_OUT}/sfx ${SOUNDS_OUT}/music DESTINATION ${LUMARRO_APP_DIR}/resources)
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${bin}\")
  message(STATUS \"Installing: \${bin}/lumarro\")
  file(CREATE_LINK ../${LUMARRO_APP_DIR}/lumarro \"\${bin}/lumarro\" SYMBOLIC)
")

install(FILES ${CMAKE_SOURCE_DIR}/assets/com.lumarro.app.desktop DESTINATION share/applications)
foreach(size 32 128 256)
  install(FILES ${ASSETS_DIR}/icons/${size}x${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME com.lumarro.app.png)
endforeach()
