#pragma once
// Small UTF-8 helpers shared by the file readers, path answers and child
// process output: validation, lossy decoding and Unicode-aware trimming.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumarro {

// Appends one code point encoded as UTF-8.
void append_utf8(std::string& out, char32_t c);

// True when the bytes are well-formed UTF-8.
bool is_utf8(std::string_view bytes);

// The bytes as UTF-8 text, every invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// A path as text for answers and messages (invalid sequences replaced).
std::string path_text(const std::filesystem::path& p);

// The number of characters (code points) of UTF-8 text.
size_t utf8_char_count(std::string_view text);

// The text without leading and trailing Unicode white space.
std::string_view trim_unicode(std::string_view text);

// The pieces of the text between runs of Unicode white space (no empty pieces).
std::vector<std::string_view> split_unicode_white(std::string_view text);

// The longest start of the text of at most max_bytes that does not end inside
// a UTF-8 sequence.
std::string_view utf8_prefix(std::string_view text, size_t max_bytes);

}  // namespace lumarro
