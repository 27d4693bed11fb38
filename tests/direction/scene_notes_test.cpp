// The scene-notes pass: notes matched and moved, chart and figures hints,
// the spacing between hints, and the icon keyword table.

#include <gtest/gtest.h>

#include <set>

#include "direction/scene_notes.hpp"
#include "direction/vocabulary.hpp"

namespace lumarro::direction {
namespace {

using Notes = std::vector<std::optional<std::string>>;

Notes pass(std::vector<std::pair<std::string, std::optional<std::string>>> scenes,
           std::vector<std::string> palette = {"ai-image", "motion-graphic", "chart", "map", "figures"},
           uint32_t min_shots = 2) {
    std::vector<DirectSceneInput> input;
    for (auto& [narration, note] : scenes) input.push_back({narration, 3000, 3, min_shots, {}, note});
    rewrite_scene_notes(input, palette);
    Notes out;
    for (const auto& s : input) out.push_back(s.note);
    return out;
}

TEST(SceneNotes, IconKeywordTable) {
    const auto& table = icon_keywords();
    ASSERT_EQ(table.size(), 829u);
    std::set<std::string_view> icons;
    for (size_t i = 0; i < table.size(); ++i) {
        if (i) {
            EXPECT_LT(table[i - 1].keyword, table[i].keyword);
        }
        EXPECT_TRUE(is_figure_name(table[i].icon)) << table[i].icon;
        icons.insert(table[i].icon);
    }
    EXPECT_EQ(icons.size(), 145u);
    EXPECT_TRUE(is_general_word("army"));
    EXPECT_FALSE(is_general_word("tank"));
}

TEST(SceneNotes, NotesMoveToTheNeighbourTheyFit) {
    // A note of scene 1 that speaks of scene 0 moves there; scene 2's own note stays.
    EXPECT_EQ(pass({{"They sailed to Lisbon.", std::nullopt},
                    {"The night was long.", "map: Lisbon"},
                    {"Rome burned.", "map: Rome"}},
                   {"map"}),
              (Notes{"map: Lisbon", std::nullopt, "map: Rome"}));
    // The previous scene has a note of its own: the next one is tried.
    EXPECT_EQ(pass({{"Rome burned.", "map: Rome"}, {"The night was long.", "map: Goa"}, {"Goa at last.", std::nullopt}},
                   {"map"}),
              (Notes{"map: Rome", std::nullopt, "map: Goa"}));
    // A note that fits nowhere is not shown.
    EXPECT_EQ(pass({{"a", std::nullopt}, {"b", "map: Goa"}}, {"map"}), (Notes{std::nullopt, std::nullopt}));
}

TEST(SceneNotes, CardsAtMostOnceInThreeScenes) {
    std::vector<std::pair<std::string, std::optional<std::string>>> scenes;
    for (int i = 0; i < 4; ++i) scenes.push_back({"It was the end of an era.", "card: the end of an era"});
    auto notes = pass(scenes, {"motion-graphic"});
    EXPECT_EQ(notes, (Notes{"card: \"the end of an era\"", std::nullopt, std::nullopt, "card: \"the end of an era\""}));
}

TEST(SceneNotes, ChartHints) {
    const std::vector<std::string> chart = {"chart"};
    EXPECT_EQ(pass({{"They built 40 ships.", std::nullopt}}, chart), (Notes{"chart: the figure \"40\" said here"}));
    EXPECT_EQ(pass({{"They built 2.5 ships.", std::nullopt}}, chart), (Notes{std::nullopt}));
    // A number after "number", "no" or "top", or followed by a time word, is passed over.
    EXPECT_EQ(pass({{"At number 5 they stopped, 300 men stayed.", std::nullopt}}, chart),
              (Notes{"chart: the figure \"300\" said here"}));
    EXPECT_EQ(pass({{"Ten years later, 300 men stayed.", std::nullopt}}, chart),
              (Notes{"chart: the figure \"300\" said here"}));
    EXPECT_EQ(pass({{"They built 40 ships.", std::nullopt}}, {"map"}), (Notes{std::nullopt}));
    // A scene that needs one shot keeps only its own note; a chart note keeps its text.
    EXPECT_EQ(pass({{"40 ships left Lisbon.", "map: Lisbon"}}, {"chart", "map"}, 1), (Notes{"map: Lisbon"}));
    EXPECT_EQ(pass({{"40 ships left Lisbon.", "map: Lisbon"}}, {"chart", "map"}, 2),
              (Notes{"map: Lisbon; chart: the figure \"40\" said here"}));
    EXPECT_EQ(pass({{"They built 40 ships.", "chart: 40 ships"}}, chart), (Notes{"chart: 40 ships"}));
}

TEST(SceneNotes, FiguresHints) {
    const std::vector<std::string> figures = {"figures"};
    // A group of people with its number; "soldier" does not match "soldiers" and "army" is never searched.
    EXPECT_EQ(pass({{"The army sent 300 soldiers north.", std::nullopt}}, figures),
              (Notes{"figures: a group for \"300\" with its number on a label"}));
    // Icons: two or more, or one with a comparison word.
    EXPECT_EQ(pass({{"A tank cost more than a house.", std::nullopt}}, figures),
              (Notes{"figures: draw tank-ww2, house"}));
    EXPECT_EQ(pass({{"The volcano slept.", std::nullopt}}, figures), (Notes{std::nullopt}));
    EXPECT_EQ(pass({{"The volcano was bigger than anything.", std::nullopt}}, figures),
              (Notes{"figures: draw volcano"}));
    // Never on two neighbouring scenes.
    auto notes = pass({{"A tank and a house.", std::nullopt},
                       {"A tank and a house.", std::nullopt},
                       {"A tank and a house.", std::nullopt}},
                      figures);
    EXPECT_EQ(notes, (Notes{"figures: draw tank-ww2, house", std::nullopt, "figures: draw tank-ww2, house"}));
    // The chart candidate gives way to a group of the same number.
    EXPECT_EQ(pass({{"Only 40 workers and a factory remained.", std::nullopt}}, {"chart", "figures"}),
              (Notes{"figures: draw factory; a group for \"40\" with its number on a label"}));
}

}  // namespace
}  // namespace lumarro::direction
