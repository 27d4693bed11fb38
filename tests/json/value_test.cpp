/*
 * Checks the JSON value type from parsing to writing: which number kinds and repeated keys
 * survive, which texts are refused and how numbers are written back. Two limits get most of the
 * attention. Text nested deeper than kMaxDepth is refused, while trees built in code may be far
 * deeper, and numbers beyond the double range become infinities that dump and dump_with_infinities
 * write differently.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "json/value.hpp"

namespace lumarro::json {
namespace {

TEST(JsonValue, KeepsNumberKindsAndRepeatedKeys) {
    // 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit value; one more no longer fits
    // and becomes a Float. 30 and 30.0 stay apart by kind, and both entries for "a" are kept in
    // order.
    auto v = parse(R"({"a":30,"a":30.0,"b":-1,"c":18446744073709551615,"d":18446744073709551616})");
    ASSERT_TRUE(v) << v.error();
    const auto& o = v->as_object();
    ASSERT_EQ(o.size(), 5u);
    EXPECT_EQ(o[0].second.kind(), Kind::Uint);
    EXPECT_EQ(o[1].second.kind(), Kind::Float);
    EXPECT_EQ(o[2].second.kind(), Kind::Int);
    EXPECT_EQ(o[3].second.kind(), Kind::Uint);
    EXPECT_EQ(o[4].second.kind(), Kind::Float);
    EXPECT_EQ(v->count("a"), 2u);
}

TEST(JsonValue, RefusesMalformedText) {
    for (const char* bad : {"", "{", "[1,]", "{\"a\":1,}", "// c\n1", "{'a':1}", "01", "nul"})
        EXPECT_FALSE(parse(bad)) << bad;
}

TEST(JsonValue, FloatTextMatchesTheReferenceReader) {
    // The rows sit on both sides of the switch to exponents: 0.00001 is written out but 0.000001
    // is 1e-6, and 1234567890123456.0 is written out but 1e16 is not. The ".0" on whole numbers
    // makes them read back as Float.
    struct Case {
        double d;
        const char* text;
    } cases[] = {
        {30.0, "30.0"},
        {1.5, "1.5"},
        {0.1, "0.1"},
        {-2.25, "-2.25"},
        {0.001234, "0.001234"},
        {0.00001, "0.00001"},
        {0.000001, "1e-6"},
        {1e16, "1e16"},
        {1234567890123456.0, "1234567890123456.0"},
        {1.8446744073709552e19, "1.8446744073709552e19"},
        {1.5e-7, "1.5e-7"},
        {0.699999988079071, "0.699999988079071"},
        {0.0, "0.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_float(c.d), c.text) << c.d;
}

TEST(JsonValue, DescribesValuesForMessages) {
    EXPECT_EQ(unexpected(*parse("null")), "null");
    EXPECT_EQ(unexpected(*parse("false")), "boolean `false`");
    EXPECT_EQ(unexpected(*parse("-3")), "integer `-3`");
    EXPECT_EQ(unexpected(*parse("2.5")), "floating point `2.5`");
    EXPECT_EQ(unexpected(*parse("\"x\\ty\"")), "string \"x\\ty\"");
    EXPECT_EQ(unexpected(*parse("[]")), "sequence");
    EXPECT_EQ(unexpected(*parse("{}")), "map");
}

TEST(JsonValue, RefusesNestingBeyondTheLimit) {
    auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(parse(nested(kMaxDepth)));
    auto deep = parse(nested(kMaxDepth + 1));
    ASSERT_FALSE(deep);
    // The message counts bytes from 1: with kMaxDepth at 128, the 129th bracket is the first one
    // too deep.
    EXPECT_EQ(deep.error(), "recursion limit exceeded (byte 129)");
    // 130 KB of brackets, the shape that used to exhaust the stack.
    auto huge = parse(nested(65 * 1024));
    ASSERT_FALSE(huge);
    EXPECT_TRUE(huge.error().starts_with("recursion limit exceeded")) << huge.error();
    // Brackets inside strings are text, not nesting.
    std::string quoted = "[\"" + std::string(500, '[') + "\\\"{\"]";
    // The escaped quote must not end the string, or the brace after it would count as a second
    // level.
    EXPECT_TRUE(parse(quoted)) << quoted;
    EXPECT_EQ(too_deep_at(quoted, 1), std::nullopt);
    // Offsets count from 0 here: the inner brace at index 6 opens the third level.
    EXPECT_EQ(too_deep_at("{\"a\":[{}]}", 2), 6u);
}

TEST(JsonValue, ReadsNumbersBeyondDoubleAsInfinitiesAndWritesThemBack) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const std::string digits400 = "1" + std::string(400, '0');
    struct Case {
        std::string text;
        std::vector<double> numbers;  // the array's elements
    } cases[] = {
        {"[1e309]", {kInf}},
        {"[-1e309]", {-kInf}},
        {"[1e400, 2, -9E+999, 3.5]", {kInf, 2, -kInf, 3.5}},
        {"[" + digits400 + ", -" + digits400 + ".5]", {kInf, -kInf}},
        {"[1.7976931348623157e308, 1e-400, 1e308]", {1.7976931348623157e308, 0, 1e308}},
        {"[\"1e309\", 1e309]", {}},  // the text stays text
    };
    for (const auto& c : cases) {
        auto v = parse(c.text);
        ASSERT_TRUE(v) << c.text << ": " << v.error();
        std::vector<double> numbers;
        for (const auto& e : v->as_array())
            if (e.is_number()) numbers.push_back(e.as_number());
        // An empty list marks the row with a quoted number: its first element must stay a string
        // and only the second become an infinity.
        if (c.numbers.empty()) {
            EXPECT_EQ(v->as_array()[0].as_string(), "1e309");
            EXPECT_EQ(numbers, std::vector<double>{kInf});
        } else {
            EXPECT_EQ(numbers, c.numbers) << c.text;
        }
    }

    auto doc = parse(R"({"a":{"b":[1e309,{"c":-1e309}]},"d":"x","e":2.5,"f":1e309,"f":7})");
    ASSERT_TRUE(doc) << doc.error();
    // dump writes an infinity as null, and of the two "f" entries only the last remains.
    EXPECT_EQ(dump(*doc), R"({"a":{"b":[null,{"c":null}]},"d":"x","e":2.5,"f":7})");
    // 1e309 stands for an infinity, with its sign, and reads back as one, so the next line gets an
    // equal document, repeated key included.
    EXPECT_EQ(dump_with_infinities(*doc), R"({"a":{"b":[1e309,{"c":-1e309}]},"d":"x","e":2.5,"f":1e309,"f":7})");
    EXPECT_EQ(parse(dump_with_infinities(*doc)).value(), *doc);
    EXPECT_EQ(dump_with_infinities(*parse(R"([30.0,-1,"é\n",null,true,[],{}])")), R"([30.0,-1,"é\n",null,true,[],{}])");
}

TEST(JsonValue, ADocumentThatIsNotOneValueStaysRefusedBesideANumberBeyondDouble) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        // A cut-off file: the error is where it ends, not at the big number.
        {R"({"a":1e309,"b":)",
         "syntax error while parsing value - unexpected end of input; expected '[', '{', or "
         "a literal (byte 16)"},
        {"[1e309, NaN]", "invalid literal"},
        {"[1.e400]", "invalid number"},
        {"[01e400]", "unexpected number literal"},
        {"[+1e400]", "invalid literal"},
        {"[1e400e5]", "number overflow"},
        {"[1e309] 2", "unexpected number literal"},
    };
    for (const auto& c : cases) {
        // Only part of the message is compared. The text of the first row is 15 bytes long, so its
        // end is reported as byte 16.
        auto v = parse(c.text);
        ASSERT_FALSE(v) << c.text;
        EXPECT_NE(v.error().find(c.error), std::string::npos) << c.text << ": " << v.error();
    }
}

TEST(JsonValue, CopiesAndDestroysDeepTreesWithoutRecursing) {
    // A tree built in code has no depth limit; a million levels would
    // overflow any thread's stack if copying or destroying recursed.
    constexpr size_t kLevels = 1'000'000;
    Value v = Value(Value::Array{Value("leaf")});
    for (size_t i = 0; i < kLevels; ++i) {
        // Each turn wraps the tree so far in a new object; moving it in avoids copying the whole
        // tree at every level.
        Value outer(Value::Object{});
        outer.as_object().emplace_back("k", std::move(v));
        v = std::move(outer);
    }
    Value copy = v;
    size_t depth = 0;
    const Value* p = &copy;
    while (p->is_object()) {
        p = &p->as_object().front().second;
        ++depth;
    }
    EXPECT_EQ(depth, kLevels);
    ASSERT_TRUE(p->is_array());
    EXPECT_EQ(p->as_array().front().as_string(), "leaf");
    // Assignment is tested apart from the copy constructor above. All three trees are destroyed
    // when the test ends, which checks the destructor too.
    Value assigned;
    assigned = copy;
    EXPECT_TRUE(assigned.is_object());
}

}  // namespace
}  // namespace lumarro::json
