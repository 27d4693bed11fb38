#pragma once
// The trained lip-sync table compiled into the program: 68,489 little-endian
// 32-bit floats, built by tools/lipsync-train from assets/lipsync/model.f32.

#include <span>

namespace lumarro::lipsync {

std::span<const unsigned char> lipsync_model_table();

}  // namespace lumarro::lipsync
