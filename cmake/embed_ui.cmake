# Builds the interface bundle with Vite and compiles it into the application.
# The bundle goes to build/ui-dist; lumarro-embed turns it into a generated
# source file that only the application executable links. The pictures of
# assets.cmake (favicons, logo, look previews) go into the bundle.

# The window's own libraries: Brotli for the embedded files, cpp-httplib for
# the loopback media server.
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)
# Debian's cpp-httplib is a compiled library: its users must see the same
# feature switches (OpenSSL, zlib, Brotli) as the library, which pkg-config gives.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(lumarro_platform PUBLIC PkgConfig::BROTLI PkgConfig::HTTPLIB)

set(UI_DIST ${CMAKE_BINARY_DIR}/ui-dist)
set(UI_STAMP ${CMAKE_BINARY_DIR}/ui-dist.stamp)
set(UI_GENERATED ${CMAKE_BINARY_DIR}/generated/embedded_ui.cpp)

file(GLOB_RECURSE UI_SOURCES CONFIGURE_DEPENDS
  ${UI_DIR}/src/*.ts ${UI_DIR}/src/*.tsx ${UI_DIR}/src/*.css)
list(FILTER UI_SOURCES EXCLUDE REGEX "\\.test\\.ts$")

add_custom_command(
  OUTPUT ${UI_STAMP}
  COMMAND ${CMAKE_COMMAND} -E env LUMARRO_ASSETS=${ASSETS_DIR}
          ${NPM_PROGRAM} run --silent build -- --outDir ${UI_DIST} --emptyOutDir --logLevel warn
  COMMAND ${CMAKE_COMMAND} -E touch ${UI_STAMP}
  DEPENDS ${UI_SOURCES} ${UI_DIR}/index.html ${UI_MODULES_STAMP} ${ASSET_OUTPUTS}
          ${UI_DIR}/vite.config.ts ${UI_DIR}/tsconfig.json
  WORKING_DIRECTORY ${UI_DIR}
  COMMENT "Building the interface bundle"
  VERBATIM)

add_executable(lumarro-embed tools/embed_ui.cpp src/platform/embedded_assets.cpp)
target_include_directories(lumarro-embed PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(lumarro-embed PRIVATE PkgConfig::BROTLI)

add_custom_command(
  OUTPUT ${UI_GENERATED}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND lumarro-embed ${UI_DIST} ${UI_GENERATED}
  DEPENDS ${UI_STAMP} lumarro-embed
  COMMENT "Compiling the interface bundle into the application"
  VERBATIM)

target_sources(lumarro PRIVATE ${UI_GENERATED})
