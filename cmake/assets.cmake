# The application's pictures, made at build time into build/assets:
#   from assets/logo.svg (tools/render_icons.sh): the logo, the favicons, the
#   desktop icons and the window icon, which is compiled into lumarro_platform;
#   from the colour looks of the interface (ui/scripts/look-previews.mjs): one
#   preview pair per look; the relief map tiles are copied from ui/public/relief.
# The interface build (embed_ui.cmake) takes public/ as its public folder and
# imports the logo from here. A generator that fails fails the build.

find_program(NPM_PROGRAM npm REQUIRED)
find_program(NODE_PROGRAM node REQUIRED)

set(UI_DIR ${CMAKE_SOURCE_DIR}/ui)
set(ASSETS_DIR ${CMAKE_BINARY_DIR}/assets)
set(UI_MODULES_STAMP ${CMAKE_BINARY_DIR}/ui-modules.stamp)

# The interface's npm packages (also used by the look previews).
add_custom_command(
  OUTPUT ${UI_MODULES_STAMP}
  COMMAND sh -c "[ -d node_modules ] || ${NPM_PROGRAM} ci --no-audit --no-fund"
  COMMAND ${CMAKE_COMMAND} -E touch ${UI_MODULES_STAMP}
  DEPENDS ${UI_DIR}/package.json ${UI_DIR}/package-lock.json
  WORKING_DIRECTORY ${UI_DIR}
  VERBATIM)

set(ICON_OUTPUTS
  ${ASSETS_DIR}/logo.png
  ${ASSETS_DIR}/public/favicon.png
  ${ASSETS_DIR}/public/favicon.ico
  ${ASSETS_DIR}/icons/32x32.png
  ${ASSETS_DIR}/icons/128x128.png
  ${ASSETS_DIR}/icons/256x256.png
  ${ASSETS_DIR}/window_icon.rgba)
add_custom_command(
  OUTPUT ${ICON_OUTPUTS}
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/render_icons.sh ${CMAKE_SOURCE_DIR}/assets/logo.svg ${ASSETS_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/render_icons.sh ${CMAKE_SOURCE_DIR}/assets/logo.svg
  COMMENT "Rendering the logo, favicons and icons"
  VERBATIM)

set(WINDOW_ICON_SOURCE ${CMAKE_BINARY_DIR}/generated/window_icon.cpp)
add_custom_command(
  OUTPUT ${WINDOW_ICON_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${ASSETS_DIR}/window_icon.rgba -DOUTPUT=${WINDOW_ICON_SOURCE}
          -P ${CMAKE_SOURCE_DIR}/cmake/window_icon.cmake
  DEPENDS ${ASSETS_DIR}/window_icon.rgba ${CMAKE_SOURCE_DIR}/cmake/window_icon.cmake
  COMMENT "Compiling the window icon"
  VERBATIM)
target_sources(lumarro_platform PRIVATE ${WINDOW_ICON_SOURCE})

# The look previews; the list of looks is the interface's, so the step leaves
# a stamp rather than naming each file.
set(LOOKS_STAMP ${CMAKE_BINARY_DIR}/looks.stamp)
add_custom_command(
  OUTPUT ${LOOKS_STAMP}
  COMMAND ${NODE_PROGRAM} scripts/look-previews.mjs ${ASSETS_DIR}/public/looks
  COMMAND ${CMAKE_COMMAND} -E touch ${LOOKS_STAMP}
  DEPENDS ${UI_MODULES_STAMP} ${UI_DIR}/scripts/look-previews.mjs ${UI_DIR}/src/tables/looks.ts
  WORKING_DIRECTORY ${UI_DIR}
  COMMENT "Rendering the colour-look previews"
  VERBATIM)

# The maps' shaded relief, committed under ui/public/relief (ui/scripts/gen-relief.mjs), served
# from the bundle as /relief/.
file(GLOB RELIEF_FILES CONFIGURE_DEPENDS ${UI_DIR}/public/relief/*.webp)
set(RELIEF_STAMP ${CMAKE_BINARY_DIR}/relief.stamp)
add_custom_command(
  OUTPUT ${RELIEF_STAMP}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${UI_DIR}/public/relief ${ASSETS_DIR}/public/relief
  COMMAND ${CMAKE_COMMAND} -E touch ${RELIEF_STAMP}
  DEPENDS ${RELIEF_FILES}
  COMMENT "Copying the relief map tiles"
  VERBATIM)

set(ASSET_OUTPUTS ${ICON_OUTPUTS} ${LOOKS_STAMP} ${RELIEF_STAMP})
