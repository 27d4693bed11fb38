// Reading the director's request: defaults, the object and array forms, and
// the reader's refusals.

#include <gtest/gtest.h>

#include "direction/request.hpp"
#include "direction/story_bible.hpp"

namespace lumarro::direction {
namespace {

// A parse failure and a reader's refusal leave by the same error channel, so the refusal cases
// below must be valid JSON for their messages to come from the reader.
Result<DirectRequest> read(const std::string& text) {
    auto v = json::parse(text);
    if (!v) return fail(v.error());
    return json::read<DirectRequest>(*v);
}

// The braces are left off so that a test can append fields before closing the object. It must keep
// ending in the empty scenes array, because other cases cut the last two characters to put their
// own scenes there.
const std::string kMinimal = R"("provider":"groq","model":"m","palette":["ai-image"],"pacing":"calm","scenes":[])";

TEST(DirectRequestReader, DefaultsOfAMinimalRequest) {
    // Unknown keys are skipped whatever they hold, here an object and a null.
    auto r = read("{" + kMinimal + R"(,"unknown":{"a":[1]},"other":null})");
    ASSERT_TRUE(r) << r.error();
    EXPECT_FALSE(r->directMotion || r->directTransitions || r->context || r->host || r->hostPlaces);
    EXPECT_EQ(r->imageStyle, "");
    EXPECT_TRUE(r->cast.empty() && r->sequences.empty() && r->before.empty());
    EXPECT_EQ(r->bible, std::nullopt);
    EXPECT_EQ(r->format, std::nullopt);

    // The first scene is an object and the second an array, whose values are taken by position:
    // narration, duration, most shots, fewest shots, word times, note. A null note or bible counts
    // as absent, and narration keeps its outer spaces.
    auto s = read("{" + kMinimal.substr(0, kMinimal.size() - 2) +
                  R"([{"narration":" Hi ","durationMs":1500,"maxShots":2,"note":null},)"
                  R"([" x",2,3,1,[0,300],"map: Rome"]],"bible":null,"sequences":[[0,1,"card"]]})");
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->scenes[0].narration, " Hi ");
    EXPECT_EQ(s->scenes[0].minShots, 0u);
    EXPECT_TRUE(s->scenes[0].wordMs.empty());
    EXPECT_EQ(s->scenes[1].wordMs, (std::vector<uint64_t>{0, 300}));
    EXPECT_EQ(s->scenes[1].note, "map: Rome");
    EXPECT_EQ(s->sequences[0].card, "card");
}

TEST(DirectRequestReader, Refusals) {
    // The messages are compared whole, so a change of wording fails here. Numbers are not
    // converted: 2.0 is refused where a u32 is due, and so is the string "0" for a u64. The array
    // request holds four elements but reports length 7, so that number is not a count of what was
    // given.
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {R"({"provider":"groq","model":"m","palette":[],"scenes":[]})", "missing field `pacing`"},
        {R"({"provider":"groq","model":"m","model":"n","palette":[],"pacing":"calm","scenes":[]})",
         "duplicate field `model`"},
        {"{" + kMinimal + R"(,"cast":null})", "invalid type: null, expected a sequence"},
        {"{" + kMinimal.substr(0, kMinimal.size() - 2) + R"([{"narration":"a","durationMs":1,"maxShots":2.0}]})",
         "invalid type: floating point `2.0`, expected u32"},
        {"{" + kMinimal.substr(0, kMinimal.size() - 2) + R"([{"narration":"a","durationMs":-1,"maxShots":2}]})",
         "invalid value: integer `-1`, expected u64"},
        {"{" + kMinimal.substr(0, kMinimal.size() - 2) +
             R"([{"narration":"a","durationMs":1,"maxShots":2,"wordMs":["0"]}]})",
         "invalid type: string \"0\", expected u64"},
        {"{" + kMinimal + R"(,"sequences":[[0,1]]})", "invalid length 2, expected struct SequenceCard with 3 elements"},
        {R"(["groq","m",["ai-image"],"calm"])", "invalid length 7, expected struct DirectRequest with 16 elements"},
        {R"("groq")", "invalid type: string \"groq\", expected struct DirectRequest"},
        {"{" + kMinimal + R"(,"cast":[[]]})", "invalid length 0, expected struct CastMember with 2 elements"},
    };
    for (const auto& c : cases) {
        auto r = read(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error(), c.error) << c.text;
    }
}

// A bible that is absent, unreadable or not an object gives empty lists rather than an error. Of
// the four locations only " L1 " yields an id, trimmed; the entry without an id, the bare number
// and the blank id are passed over, as is a characters value that is not an array.
TEST(StoryBibleIds, IdsAndCastBlock) {
    EXPECT_TRUE(bible_id_lists(std::nullopt).locations.empty());
    EXPECT_TRUE(bible_id_lists("not json").locations.empty());
    EXPECT_TRUE(bible_id_lists("[1,2]").characters.empty());
    auto ids = bible_id_lists(R"({"locations":[{"id":" L1 "},{"name":"x"},3,{"id":" "}],"characters":"C1"})");
    EXPECT_EQ(ids.locations, (std::vector<std::string>{"L1"}));
    EXPECT_TRUE(ids.characters.empty());

    EXPECT_EQ(cast_block({}), "");
    // A cast whose names are all blank must give no block at all, not a heading with nothing under
    // it.
    EXPECT_EQ(cast_block({{" ", "x"}}), "");
    EXPECT_TRUE(cast_block({{" Ostrand ", " tall "}, {"Mira", ""}})
                    .starts_with("Recurring characters:\n- Ostrand: tall\n- Mira\nPut one of them"));
    EXPECT_TRUE(cast_block({{"Mira", ""}}).ends_with("their appearance is applied later.\n\n"));
}

}  // namespace
}  // namespace lumarro::direction
