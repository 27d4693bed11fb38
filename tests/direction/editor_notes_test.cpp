// Editor notes checked against their narration, and the word and number
// readers they rest on.

#include <gtest/gtest.h>

#include "direction/editor_notes.hpp"

namespace lumarro::direction {
namespace {

using Words = std::vector<std::string>;

TEST(EditorNotes, TextWords) {
    // Words come out in lower case without the currency sign or closing punctuation, but a decimal
    // point inside a number and a percent sign after it stay.
    EXPECT_EQ(text_words("It cost $4.2 billion, 50% more."), (Words{"it", "cost", "4.2", "billion", "50%", "more"}));
    // A colon between digits holds 10:30 together, while a dot or an apostrophe between letters
    // splits: "U.S." gives two words and so does "it's".
    EXPECT_EQ(text_words("At 10:30 the U.S. said it's over"),
              (Words{"at", "10:30", "the", "u", "s", "said", "it", "s", "over"}));
    // A comma stays between digits but not in front of them, and lower case reaches beyond ASCII.
    EXPECT_EQ(text_words(",5 1,500 ÉCOLE"), (Words{"5", "1,500", "école"}));
    EXPECT_EQ(note_kind("  map : Paris: Rome"), "map");
    // Without a colon the whole trimmed text is the kind.
    EXPECT_EQ(note_kind(" just words "), "just words");
}

// Each result pairs the phrase as spoken with its value, so "4.2 billion" comes with 4200000000.
// Days of a month, years, clock times and dotted runs such as 1.2.3 give no number, even when a
// real one stands in the same sentence.
TEST(EditorNotes, SpokenNumbers) {
    struct Case {
        const char* text;
        std::vector<SpokenNumber> numbers;
    } cases[] = {
        {"In 1969 about 600 million people watched", {{"600 million", 600000000}}},
        {"on March 5 they sent twenty five ships", {{"twenty five", 25}}},
        {"one man", {}},
        {"it fell 40%", {{"40%", 40}}},
        {"March 23, 2021", {}},
        {"1.2.3", {}},
        {"ten past nine", {{"ten", 10}, {"nine", 9}}},
        {"nineteen eighty four was a year, 5 march too, and 1,500 men", {}},
        {"five hundred thousand and 2 of them at 10:30", {{"five hundred thousand", 500000}, {"2", 2}}},
        {"It cost $4.2 billion", {{"4.2 billion", 4200000000}}},
    };
    for (const auto& c : cases) EXPECT_EQ(spoken_numbers(c.text), c.numbers) << c.text;
}

TEST(EditorNotes, MatchingNotesToTheirNarration) {
    const std::vector<std::string> all = {"map", "motion-graphic", "chart", "timeline"};
    struct Case {
        // The kind is matched by case, so "Map:" is dropped while "map:Paris" is accepted and
        // gains its space.
        const char* note;
        const char* narration;
        // A map place may come from the narration before, as Lisbon does, provided the scene
        // itself names one of the places; otherwise the note is dropped.
        const char* before;
        // A note needs its footage type here. The card about 40 percent turns into a chart, so it
        // is dropped when the palette has motion-graphic alone.
        std::vector<std::string> palette;
        // The note as it should be passed on, or nothing when the narration does not bear it out.
        // Places that were not heard are left out, so Paris goes from the list with Rome and
        // Madrid.
        std::optional<std::string> shown;
    } cases[] = {
        {"Map: Paris", "They reached Paris.", "", all, std::nullopt},
        {"map:Paris", "They reached Paris.", "", all, "map: Paris"},
        {"map: Paris, Rome and Madrid", "From Rome they rode to Madrid.", "", all, "map: Rome, Madrid"},
        {"map: Lisbon to Goa", "the fleet reached Goa in May", "They left Lisbon in spring.", all,
         "map: Lisbon to Goa"},
        {"map: Lisbon to Goa", "the fleet rested", "They left Lisbon in spring.", all, std::nullopt},
        {"map: Paris", "They reached Paris.", "", {"chart"}, std::nullopt},
        {"card: the end of an era", "It was the end of an era, and the city slept.", "", all,
         "card: \"the end of an era\""},
        {"card: the end of an era", "the end of an era began", "", all, std::nullopt},
        {"card: era", "It was the end of an era.", "", all, std::nullopt},
        {"card: a b c d e f g h i j k", "a b c d e f g h i j k", "", all, std::nullopt},
        {"card: \"Never again\"", "They said: never again!", "", all, "card: \"Never again\""},
        {"card: 40 percent of homes", "Power reached 40 percent of homes.", "", all, "chart: 40"},
        {"card: 40 percent of homes", "Power reached 40 percent of homes.", "", {"motion-graphic"}, std::nullopt},
        {"chart: 2 ships", "Only 2 ships came back.", "", all, std::nullopt},
        {"chart: 12 ships", "They built twelve ships that year.", "", all, "chart: 12 ships"},
        {"timeline: the war years", "from 1914 to 1918", "", all, "timeline: the war years"},
        {"timeline: the war years", "in May and June", "", all, std::nullopt},
        {"timeline: spring", "in March 23 2021 and June", "", all, "timeline: spring"},
        {"no colon at all", "anything", "", all, std::nullopt},
        {"sound: boom", "anything", "", all, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(match_editor_note(std::string(c.note), c.narration, c.before, c.palette), c.shown) << c.note;
    // A scene without a note is a valid input and gives no note back.
    EXPECT_EQ(match_editor_note(std::nullopt, "x", "", all), std::nullopt);
}

}  // namespace
}  // namespace lumarro::direction
