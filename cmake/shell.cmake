# The desktop shell: GTK3 window, WebKitGTK web view, embedded page files and
# the loopback media server.
pkg_check_modules(SHELL_DEPS REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 libbrotlidec)
pkg_check_modules(SOUP REQUIRED IMPORTED_TARGET libsoup-3.0)
find_program(BROTLI_CLI brotli REQUIRED)
find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)
enable_language(ASM)

# Every file of the built page, Brotli-compressed into the executable.
set(PAGE_DIST ${CMAKE_SOURCE_DIR}/ui/dist)
set(PAGE_FILES_OUT ${CMAKE_BINARY_DIR}/page_files)
file(GLOB_RECURSE PAGE_DIST_FILES CONFIGURE_DEPENDS ${PAGE_DIST}/*)
add_custom_command(
  OUTPUT ${PAGE_FILES_OUT}/page_files_data.S ${PAGE_FILES_OUT}/page_files_table.cpp
  COMMAND ${CMAKE_COMMAND} -DDIST=${PAGE_DIST} -DOUT=${PAGE_FILES_OUT} -DBROTLI=${BROTLI_CLI}
          -P ${CMAKE_SOURCE_DIR}/cmake/embed_page_files.cmake
  DEPENDS ${PAGE_DIST_FILES} ${CMAKE_SOURCE_DIR}/cmake/embed_page_files.cmake
  COMMENT "Compressing and embedding the page files")
set_source_files_properties(${PAGE_FILES_OUT}/page_files_data.S PROPERTIES
  OBJECT_DEPENDS "${PAGE_DIST_FILES}")

# Window icons.
set(ICON_RESOURCES_XML ${CMAKE_SOURCE_DIR}/src/shell/icons.gresource.xml)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/icon_resources.c
  COMMAND ${GLIB_COMPILE_RESOURCES} --sourcedir=${CMAKE_SOURCE_DIR}/icons --generate-source
          --target=${CMAKE_BINARY_DIR}/icon_resources.c ${ICON_RESOURCES_XML}
  DEPENDS ${ICON_RESOURCES_XML} ${CMAKE_SOURCE_DIR}/icons/reelkeep-32.png
          ${CMAKE_SOURCE_DIR}/icons/reelkeep-128.png ${CMAKE_SOURCE_DIR}/icons/reelkeep-256.png)

# The media server has no GTK in it, so the benchmark can run it headless.
add_library(reelkeep_media_server STATIC src/shell/media_server.cpp)
target_link_libraries(reelkeep_media_server PUBLIC reelkeep_core PkgConfig::SOUP)

add_executable(reelkeep
  src/app/app_main.cpp src/app/start_application.cpp
  src/shell/window.cpp src/shell/host.cpp src/shell/bridge.cpp src/shell/page_files.cpp src/shell/drops.cpp src/shell/script_dialogs.cpp
  src/shell/dialogs.cpp src/shell/automation.cpp src/shell/load_policy.cpp
  ${PAGE_FILES_OUT}/page_files_table.cpp ${PAGE_FILES_OUT}/page_files_data.S
  ${CMAKE_BINARY_DIR}/icon_resources.c)
set(SHELL_LIBRARIES PkgConfig::SHELL_DEPS PkgConfig::SOUP)
target_link_libraries(reelkeep PRIVATE reelkeep_core reelkeep_media_server ${SHELL_LIBRARIES})

add_executable(media_server_bench bench/media_server/main.cpp)
target_link_libraries(media_server_bench PRIVATE reelkeep_media_server)
