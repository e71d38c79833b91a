# Turns a pasmo binary and symbol file into a C++ header (see z80_image.cmake).
file(READ ${BIN} hex HEX)
string(LENGTH "${hex}" hex_length)
set(bytes "")
set(column 0)
set(i 0)
while(i LESS hex_length)
  string(SUBSTRING "${hex}" ${i} 2 byte)
  string(APPEND bytes "0x${byte},")
  math(EXPR column "${column} + 1")
  if(column EQUAL 16)
    string(APPEND bytes "\n    ")
    set(column 0)
  endif()
  math(EXPR i "${i} + 2")
endwhile()

file(STRINGS ${SYM} lines)
set(symbols "")
foreach(line IN LISTS lines)
  # pasmo writes "label<tabs>EQU 0ABCDH"; names that are no C++ identifier are left out
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)[ \t]+EQU[ \t]+0*([0-9A-Fa-f]+)H")
    string(APPEND symbols "inline constexpr unsigned ${CMAKE_MATCH_1} = 0x${CMAKE_MATCH_2};\n")
  endif()
endforeach()

file(WRITE ${HEADER}.tmp
"// Generated from ${NAME}.bin and ${NAME}.sym by the build; do not edit.
#pragma once
#include <cstdint>

namespace ${NAME} {
inline constexpr std::uint8_t bytes[] = {
    ${bytes}};
namespace symbols {
${symbols}}  // namespace symbols
}  // namespace ${NAME}
")
file(COPY_FILE ${HEADER}.tmp ${HEADER} ONLY_IF_DIFFERENT)
