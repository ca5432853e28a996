# Compresses every file of the built page with Brotli and writes an assembler
# file that includes the compressed bytes plus a C++ table that names them.
# Run as: cmake -DDIST=... -DOUT=... -DBROTLI=... -P embed_page_files.cmake
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${DIST}" "${DIST}/*")
list(SORT files)
file(REMOVE_RECURSE "${OUT}/compressed")
file(MAKE_DIRECTORY "${OUT}/compressed")

set(asm "\t.section .rodata\n")
set(decls "")
set(rows "")
set(index 0)
foreach(relative IN LISTS files)
  set(source "${DIST}/${relative}")
  set(compressed "${OUT}/compressed/${index}.br")
  execute_process(COMMAND "${BROTLI}" --quality=11 --force --output=${compressed} ${source}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "brotli failed on ${source}")
  endif()
  file(SIZE "${source}" plain_size)
  string(APPEND asm "\t.balign 16\n\t.global rk_page_file_${index}\nrk_page_file_${index}:\n"
                    "\t.incbin \"${compressed}\"\n\t.global rk_page_file_${index}_end\nrk_page_file_${index}_end:\n")
  string(APPEND decls "extern const unsigned char rk_page_file_${index}[], rk_page_file_${index}_end[];\n")
  string(APPEND rows "    {\"/${relative}\", {rk_page_file_${index}, rk_page_file_${index}_end}, ${plain_size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND asm "\t.section .note.GNU-stack,\"\",@progbits\n")

if(index EQUAL 0)
  message(WARNING "no page files in ${DIST}: build the page first (npm run --prefix ui build)")
  set(table "std::span<const EmbeddedPageFile> embedded_page_files() { return {}; }\n")
else()
  set(table "namespace {\nconst EmbeddedPageFile kPageFiles[] = {\n${rows}};\n}  // namespace\n\n"
            "std::span<const EmbeddedPageFile> embedded_page_files() { return kPageFiles; }\n")
endif()

file(WRITE "${OUT}/page_files_data.S" "${asm}")
file(WRITE "${OUT}/page_files_table.cpp"
  "// Generated from the built page; do not edit.\n#include \"shell/page_files.hpp\"\n\n"
  "extern \"C\" {\n${decls}}\n\nnamespace rk::shell {\n\n${table}\n}  // namespace rk::shell\n")
