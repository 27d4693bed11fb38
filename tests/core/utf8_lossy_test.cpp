/*
 * Feeds well-formed and broken byte strings to `utf8_lossy` and `is_utf8` and checks that the two
 * agree.
 */
#include <gtest/gtest.h>

#include "core/utf8.hpp"

namespace lumarro {
namespace {

TEST(Utf8Text, EachMaximalIllFormedPartBecomesOneReplacement) {
    const std::string R = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    };
    // The literal after `\xFF` is split because a following "b" would be read as another hex
    // digit.
    for (const auto& c : std::initializer_list<Case>{
             {"plain", "plain"},
             {"\xC3\xA4\xE6\xBC\xA2\xF0\x9F\x98\x80", "\xC3\xA4\xE6\xBC\xA2\xF0\x9F\x98\x80"},
             {"a\xFF"
              "b",
              "a" + R + "b"},
             {"\xE2\x82", R},  // cut short: one replacement
             {"\xF0\x9F\x98"
              "x",
              R + "x"},
             {"\xE0\x80", R + R},          // overlong lead: each byte on its own
             {"\xED\xA0\x80", R + R + R},  // a surrogate
             {"\xC0\xAF", R + R},
             {"\xF4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
             {"\x80\x80", R + R},
         }) {
        EXPECT_EQ(utf8_lossy(c.in), c.out) << c.in;
        // Text counts as valid exactly when the repair changes nothing.
        EXPECT_EQ(is_utf8(c.in), c.in == c.out) << c.in;
    }
}

}  // namespace
}  // namespace lumarro
