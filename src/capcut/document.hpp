#pragma once
// CapCut's JSON documents: the value model (objects keep their keys in byte
// order; integers and floats stay apart), the compact file writer, the
// reproducible record ids and the microsecond times of a draft.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace lumarro::capcut {

// Keys sorted by their bytes, so every object is written in byte order.
using Doc = nlohmann::json;

// Writes the value as compact JSON through a temporary file and a rename.
// "could not build the draft: {}" when it cannot be serialized,
// "could not write {}: {}" when the file cannot be written.
Status write_json_file(const std::filesystem::path& path, const Doc& value);

// A UUID-shaped id (version digit 4, uppercase) from the SHA-256 of
// seed, 0x00, kind, 0x00 and the number as 8 little-endian bytes.
std::string stable_uuid(std::string_view seed, std::string_view kind, uint64_t number);

// Milliseconds to microseconds, held at the largest value instead of wrapping.
inline uint64_t ms_to_us(uint64_t ms) { return ms > UINT64_MAX / 1000 ? UINT64_MAX : ms * 1000; }

// A copy with every backslash turned into "/".
std::string forward_slashes(std::string_view path);

// Microseconds since 1970-01-01 UTC (0 for a clock set before 1970).
uint64_t now_unix_micros();

}  // namespace lumarro::capcut

namespace lumarro::capcut {

// Standard JSON only (a byte-order mark is refused); the error tells the
// fault followed by " at line L column C".
Result<Doc> parse_document(std::string_view text);

}  // namespace lumarro::capcut
