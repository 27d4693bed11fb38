/*
 * Checks UTF-8 validation, repair of broken text and Unicode-aware trimming by comparing results
 * for literal inputs; the cases share no state.
 */
#include <gtest/gtest.h>

#include "core/utf8.hpp"

namespace lumarro {
namespace {

TEST(Utf8, ValidatesAndReplacesInvalidSequences) {
    struct Case {
        std::string in;
        bool valid;
        std::string lossy;
    };
    // The bytes of U+FFFD, the replacement character. The table counts how many stand in for each
    // kind of bad input.
    const std::string r = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"plain", true, "plain"},
        {"é·日本🎬", true, "é·日本🎬"},
        {"a\xff"
         "b",
         false, "a" + r + "b"},
        {"\xC3", false, r},  // cut short
        {"\xE6\x97"
         "x",
         false, r + "x"},                            // one replacement for the broken prefix
        {"\xC0\xAF", false, r + r},                  // overlong
        {"\xED\xA0\x80", false, r + r + r},          // surrogate
        {"\xF4\x90\x80\x80", false, r + r + r + r},  // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_utf8(c.in), c.valid) << c.in;
        EXPECT_EQ(utf8_lossy(c.in), c.lossy) << c.in;
    }
}

TEST(Utf8, TrimsUnicodeWhiteSpace) {
    EXPECT_EQ(trim_unicode("  a b \t\n"), "a b");
    // No-break, ideographic and em spaces take two or three bytes, so trimming must remove whole
    // characters rather than bytes.
    EXPECT_EQ(trim_unicode("\u00a0\u3000word\u2003"), "word");
    EXPECT_EQ(trim_unicode(" \u2028 "), "");
    EXPECT_EQ(trim_unicode("é"), "é");
    EXPECT_EQ(trim_unicode(""), "");
}

}  // namespace
}  // namespace lumarro
