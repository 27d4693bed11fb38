/*
 * Pins down how parsed JSON values are read into C++ types, down to the exact wording of the
 * refusals. Probe and its read_json stand for a typical record: read_error parses a text, reads it
 * as a Probe and hands back the error for a table of cases to compare. The later tests check what
 * a successful read fills in, then the scalar, tuple and variant readers on their own.
 */
#include <gtest/gtest.h>

#include <optional>

#include "json/read.hpp"

namespace lumarro::json {
namespace {

// A small record with required, defaulted and optional fields.
struct Probe {
    uint32_t fps = 0;
    std::string out;
    bool loud = false;
    std::optional<std::string> music;
    float gain = 0;
    std::vector<uint64_t> marks;
};

// read<Probe> gets here through the Tag argument. The order of the calls below is also the order
// of the array form: in [30,"a"] loud and music may be absent, but gain, at index 4, may not,
// hence "invalid length 4".
Result<Probe> read_json(const Value& v, Tag<Probe>) {
    Probe p;
    Record r(v, "Probe");
    r.required("fps", p.fps)
        .required("out", p.out)
        .with_default("loud", p.loud, false)
        .optional("music", p.music)
        .required("gain", p.gain)
        .with_default("marks", p.marks, std::vector<uint64_t>{});
    // The chained calls give no result to test, so a failure in one of them comes out here, before
    // p is returned.
    LUM_CHECK(r.finish());
    return p;
}

// The ASSERT macros need a function returning void, so this one uses EXPECT. An unexpected success
// gives an empty string, which matches no row of the table.
std::string read_error(std::string_view text) {
    auto v = parse(text);
    EXPECT_TRUE(v) << v.error();
    auto r = read<Probe>(*v);
    EXPECT_FALSE(r) << "expected an error for " << text;
    return r ? std::string() : r.error();
}

TEST(JsonRead, RecordErrorsAsTheInterfaceShowsThem) {
    // A value of the wrong kind is an "invalid type", one of the right kind but out of range an
    // "invalid value". 4294967296 is 2^32, one too many for u32; 18446744073709551616 is 2^64,
    // which the parser already holds as a floating point number, so it fails by kind.
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"out":"a","gain":1})", "missing field `fps`"},
        {R"({"fps":30,"gain":1})", "missing field `out`"},
        {R"({"fps":30.0,"out":"a","gain":1})", "invalid type: floating point `30.0`, expected u32"},
        {R"({"fps":-1,"out":"a","gain":1})", "invalid value: integer `-1`, expected u32"},
        {R"({"fps":4294967296,"out":"a","gain":1})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"fps":"30","out":"a","gain":1})", "invalid type: string \"30\", expected u32"},
        {R"({"fps":30,"out":null,"gain":1})", "invalid type: null, expected a string"},
        {R"({"fps":30,"out":{},"gain":1})", "invalid type: map, expected a string"},
        {R"({"fps":30,"out":"a","gain":1,"loud":1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"fps":30,"out":"a","gain":"x"})", "invalid type: string \"x\", expected f32"},
        {R"({"fps":30,"fps":31,"out":"a","gain":1})", "duplicate field `fps`"},
        {R"({"fps":30,"out":"a","gain":1,"marks":null})", "invalid type: null, expected a sequence"},
        {R"({"fps":30,"out":"a","gain":1,"marks":[1,-2]})", "invalid value: integer `-2`, expected u64"},
        {R"({"fps":30,"out":"a","gain":1,"marks":[18446744073709551616]})",
         "invalid type: floating point `1.8446744073709552e19`, expected u64"},
        {R"("x")", "invalid type: string \"x\", expected struct Probe"},
        {R"(true)", "invalid type: boolean `true`, expected struct Probe"},
        // Array form: a missing required field names its position; surplus values are refused.
        {R"([30])", "invalid length 1, expected struct Probe with 6 elements"},
        {R"([30,"a"])", "invalid length 4, expected struct Probe with 6 elements"},
        {R"([30,"a",true,null,1,[],7])", "invalid length 7, expected fewer elements in array"},
        {R"([30.5,"a",true,null,1])", "invalid type: floating point `30.5`, expected u32"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_error(c.json), c.error) << c.json;
}

TEST(JsonRead, DefaultsNullsAndUnknownKeys) {
    // "Fps" differs from "fps" in case and so counts as unknown; were it matched, its string value
    // would be refused.
    auto v = parse(R"({"fps":30,"out":"o","gain":2,"music":null,"unknown":{"deep":[1,2]},"Fps":"ignored"})");
    ASSERT_TRUE(v);
    auto p = read<Probe>(*v);
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->fps, 30u);
    EXPECT_FALSE(p->loud);
    EXPECT_FALSE(p->music);
    EXPECT_FLOAT_EQ(p->gain, 2.0f);

    // A repeated unknown key is not an error; the array form fills trailing defaults.
    auto a = read<Probe>(*parse(R"([25,"o",true,"m.mp3",0.5])"));
    ASSERT_TRUE(a) << a.error();
    EXPECT_TRUE(a->loud);
    EXPECT_EQ(a->music.value(), "m.mp3");
    EXPECT_TRUE(a->marks.empty());
    EXPECT_TRUE(read<Probe>(*parse(R"({"fps":1,"out":"","gain":0,"x":1,"x":2})")));
}

TEST(JsonRead, ScalarReadersRefuseSilentConversions) {
    EXPECT_EQ(read<uint8_t>(*parse("256")).error(), "invalid value: integer `256`, expected u8");
    EXPECT_EQ(read<int32_t>(*parse("-2147483649")).error(), "invalid value: integer `-2147483649`, expected i32");
    EXPECT_EQ(read<int64_t>(*parse("-5")).value(), -5);
    // A whole number is accepted for a floating point type, while the reverse, 30.0 for a u32, is
    // refused above.
    EXPECT_EQ(read<double>(*parse("7")).value(), 7.0);
    // A number beyond the double range reads as an infinity, which no number field takes.
    EXPECT_EQ(read<double>(*parse("1e309")).error(), "invalid value: floating point `inf`, expected f64");
    EXPECT_EQ(read<float>(*parse("-1e309")).error(), "invalid value: floating point `-inf`, expected f32");
    EXPECT_EQ(read<bool>(*parse("0")).error(), "invalid type: integer `0`, expected a boolean");
    EXPECT_EQ(read<std::string>(*parse("[1]")).error(), "invalid type: sequence, expected a string");
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((read<std::pair<uint32_t, uint32_t>>(*parse("[1]")).error()),
              "invalid length 1, expected a tuple of size 2");
    EXPECT_EQ(read<std::string>(*parse(R"("a\"b\nc")")).value(), "a\"b\nc");
    // The message escapes the string again, so the decoded quote and line break show as \" and \n.
    EXPECT_EQ(read<uint32_t>(*parse(R"("a\"b\nc")")).error(), R"(invalid type: string "a\"b\nc", expected u32)");
}

TEST(JsonRead, VariantNames) {
    enum class Pref { Auto, Cpu, Nvenc };
    std::vector<std::pair<std::string_view, Pref>> names{
        {"auto", Pref::Auto}, {"cpu", Pref::Cpu}, {"nvenc", Pref::Nvenc}};
    EXPECT_EQ(read_variant(*parse(R"("cpu")"), "Pref", names).value(), Pref::Cpu);
    EXPECT_EQ(read_variant(*parse(R"("gpu")"), "Pref", names).error(),
              "unknown variant `gpu`, expected one of `auto`, `cpu`, `nvenc`");
}

}  // namespace
}  // namespace lumarro::json
