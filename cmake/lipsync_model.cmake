# Writes the C++ source that compiles the trained lip-sync table (68,489
# little-endian floats) into the program.
#   cmake -DINPUT=<model.f32> -DOUTPUT=<.cpp> -P lipsync_model.cmake
file(SIZE ${INPUT} bytes)
if(NOT bytes EQUAL 273956)
  message(FATAL_ERROR "lip-sync table: ${INPUT} holds ${bytes} bytes, not 68,489 floats")
endif()
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," values "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" values "${values}")
file(WRITE ${OUTPUT}.tmp
"// Generated from assets/lipsync/model.f32 by cmake/lipsync_model.cmake; do not edit.
#include \"lipsync/model_table.hpp\"

namespace lumarro::lipsync {
namespace {

const unsigned char kTable[] = {
${values}};
static_assert(sizeof kTable == 273956);

}  // namespace

std::span<const unsigned char> lipsync_model_table() { return kTable; }

}  // namespace lumarro::lipsync
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
