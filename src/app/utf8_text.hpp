#pragma once
// Turning bytes that should be UTF-8 (file contents, file names) into text
// the interface can show: every ill-formed sequence becomes U+FFFD.

#include <filesystem>
#include <string>
#include <string_view>

namespace lumarro {

// Decodes UTF-8, replacing each maximal ill-formed subpart by U+FFFD (the
// Unicode recommendation, as the usual lossy decoders do).
std::string utf8_lossy(std::string_view bytes);

// True when the bytes are well-formed UTF-8.
bool is_utf8(std::string_view bytes);

// A path as text: its native bytes decoded as above.
std::string path_text(const std::filesystem::path& p);

}  // namespace lumarro
