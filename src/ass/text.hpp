#pragma once
// Text helpers shared by the caption writers: UTF-8 decoding, trimming of
// Unicode white space, character counts, the right-to-left test and the
// cleaning of words that come from transcription.

#include <string>
#include <string_view>
#include <vector>

#include "core/utf8.hpp"

namespace lumarro::text {

// The code points of a UTF-8 text; a malformed byte reads as U+FFFD.
std::u32string decode_utf8(std::string_view s);
using lumarro::append_utf8;

// Unicode white space (the White_Space property) removed at both ends / at the end.
std::string_view trim(std::string_view s);
std::string_view trim_end(std::string_view s);
// Empty or only white space.
bool is_blank(std::string_view s);
// Number of code points.
size_t char_count(std::string_view s);

// True when the text holds more right-to-left letters (Hebrew, Arabic, Syriac,
// Thaana, N'Ko and the other scripts of those blocks) than left-to-right ones.
bool text_is_rtl(std::string_view s);

// A word of a caption or cue on one line: every run of carriage returns and
// line feeds becomes one space, so a word can never break the line framing of
// a script or a subtitles file.
std::string single_line(std::string_view s);

// The parts joined with the separator between them.
std::string join(const std::vector<std::string>& parts, std::string_view sep);

}  // namespace lumarro::text
