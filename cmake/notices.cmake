# The licence notices (LICENSES.txt): the npm packages bundled into the page,
# as the page build lists them, and the Debian packages of every shared
# library the executable loads, from their copyright files. The core keeps
# the text as one constant (get_licenses_text).
enable_language(ASM)
find_program(NODE node REQUIRED)

# Linked like the executable, and nothing else: its loader's view (ldd) is the
# set of shared libraries the executable loads, known before the executable
# itself is linked, so the notices can be part of it.
add_executable(reelkeep_link_probe cmake/link_probe.c)
target_link_options(reelkeep_link_probe PRIVATE -Wl,--no-as-needed)
target_link_libraries(reelkeep_link_probe PRIVATE ${CORE_PUBLIC_LIBRARIES} ${CORE_PRIVATE_LIBRARIES}
  ${SHELL_LIBRARIES})

set(NOTICES_TOOL ${CMAKE_SOURCE_DIR}/ui/notices)
set(NOTICES_TEXT ${CMAKE_BINARY_DIR}/LICENSES.txt)
set(NOTICES_ASM ${CMAKE_BINARY_DIR}/notices/licenses_data.S)
# Written by the page build; absent until the page is built.
file(GLOB PAGE_PACKAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ui/dist-notices/page-packages.json)
file(GLOB NOTICES_TOOL_FILES CONFIGURE_DEPENDS ${NOTICES_TOOL}/*.mjs)

add_custom_command(
  OUTPUT ${NOTICES_TEXT}
  COMMAND ${NODE} ${NOTICES_TOOL}/make-notices.mjs
          --page ${CMAKE_SOURCE_DIR}/ui/dist-notices/page-packages.json
          --linked $<TARGET_FILE:reelkeep_link_probe>
          # Header-only: compiled into the executable, so no shared library names it.
          --compiled-in nlohmann-json3-dev
          --out ${NOTICES_TEXT}
  DEPENDS reelkeep_link_probe ${PAGE_PACKAGES} ${NOTICES_TOOL_FILES} ${CMAKE_SOURCE_DIR}/ui/src/lib/app-info.json
  COMMENT "Writing the licence notices")

file(WRITE ${NOTICES_ASM}.in
  "\t.section .rodata\n\t.global rk_licenses_text\nrk_licenses_text:\n"
  "\t.incbin \"${NOTICES_TEXT}\"\n\t.global rk_licenses_text_end\nrk_licenses_text_end:\n"
  "\t.section .note.GNU-stack,\"\",@progbits\n")
configure_file(${NOTICES_ASM}.in ${NOTICES_ASM} COPYONLY)
set_source_files_properties(${NOTICES_ASM} PROPERTIES OBJECT_DEPENDS ${NOTICES_TEXT})
target_sources(reelkeep_core PRIVATE ${NOTICES_ASM} ${NOTICES_TEXT})
