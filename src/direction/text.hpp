#pragma once
// Text helpers of the director's readers and notes: Unicode lower-casing,
// cutting to a number of characters, character classes and the reading of
// decimal numbers written by a model.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumarro::direction {

// Full Unicode lower-casing (one character may become several).
std::string lower(std::string_view text);

// The first n characters (code points) of a text, or all of it.
std::string first_chars(std::string_view text, size_t n);

// The code points of a UTF-8 text, with their byte offsets and lengths.
struct CodePoint {
    char32_t c;
    size_t at;
    size_t size;
};
std::vector<CodePoint> code_points(std::string_view text);

// Alphabetic in Unicode's sense.
bool is_alphabetic(char32_t c);
// Alphabetic or numeric in Unicode's sense.
bool is_alphanumeric(char32_t c);

// A whole text read as a decimal number ("12", "-3.5", "+2", "1e3", "inf");
// none for anything else.
std::optional<double> parse_decimal(std::string_view text);

}  // namespace lumarro::direction
