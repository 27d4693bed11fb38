# Writes the C++ source that compiles the window icon's raw RGBA bytes into
# the program.  cmake -DINPUT=<window_icon.rgba> -DOUTPUT=<.cpp> -P window_icon.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR bytes "${digits} / 2")
if(NOT bytes EQUAL 4096)
  message(FATAL_ERROR "window icon: ${INPUT} holds ${bytes} bytes, not 32 × 32 × 4")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," values "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" values "${values}")
file(WRITE ${OUTPUT}.tmp
"// Generated from window_icon.rgba by cmake/window_icon.cmake; do not edit.
#include \"platform/window_icon.hpp\"

namespace lumarro::platform {
namespace {

const unsigned char kPixels[] = {
${values}};
static_assert(sizeof kPixels == kWindowIconSize * kWindowIconSize * 4);

}  // namespace

std::span<const unsigned char> window_icon_rgba() { return kPixels; }

}  // namespace lumarro::platform
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
