# Turns the standard-library module texts (resources/zr/**/*.zrl) into one C++ source that holds
# each text as a constant byte array (and an ASCII text as UTF-16 too), with the table of their paths. Run as a script at build time:
#   cmake -DRESOURCE_ROOT=<dir holding zr/> -DOUTPUT=<file.cpp> -P EmbedModuleSources.cmake
# The library reads no file at run time; the module lookup answers from this table.
if(NOT RESOURCE_ROOT OR NOT OUTPUT)
  message(FATAL_ERROR "RESOURCE_ROOT and OUTPUT are required")
endif()

file(GLOB_RECURSE texts RELATIVE "${RESOURCE_ROOT}" "${RESOURCE_ROOT}/zr/*.zrl")
list(SORT texts)

set(body "")
set(table "")
set(index 0)
foreach(path IN LISTS texts)
  file(READ "${RESOURCE_ROOT}/${path}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  # Sixteen bytes to a line; every array ends in a 0 so that an empty text is a valid array too.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REPEAT "0x..," 16 line)
  string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
  string(APPEND body "constexpr unsigned char text${index}[] = {\n    ${bytes}0x00};\n")
  # An ASCII text is also held as UTF-16 (each byte one code unit), so that loading a module copies
  # its text instead of decoding it; any other text is decoded when it is read.
  if(bytes MATCHES "0x[89a-f]")
    string(APPEND table "    {\"${path}\", text${index}, ${size}, nullptr},\n")
  else()
    string(APPEND body "constexpr char16_t units${index}[] = {\n    ${bytes}0x00};\n")
    string(APPEND table "    {\"${path}\", text${index}, ${size}, units${index}},\n")
  endif()
  math(EXPR index "${index} + 1")
endforeach()

set(content "// Generated at build time from the module texts under resources/zr; not to be edited.
#include \"sdk/ModuleSources.h\"

namespace korvane::sdk {
namespace {
${body}
constexpr EmbeddedModuleSource table[] = {
${table}};
}  // namespace

std::span<const EmbeddedModuleSource> embeddedModuleSources() { return table; }

}  // namespace korvane::sdk
")

file(WRITE "${OUTPUT}" "${content}")
