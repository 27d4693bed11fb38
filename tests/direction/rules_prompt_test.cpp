// The director's rules prompt: the fixed brief's bytes, a reviewed golden
// prompt per configuration (LUMARRO_UPDATE_GOLDEN=1 rewrites them), and the
// pieces each palette turns on and off.

#include <gtest/gtest.h>

#include "ass/golden.hpp"
#include "direction/rules_prompt.hpp"

namespace lumarro::direction {
namespace {

using testing::expect_golden;

// Fills in just the provider, model, palette and pacing, so whatever else a prompt contains comes
// from what the test sets afterwards or from the defaults of DirectRequest.
DirectRequest base(std::vector<std::string> palette, std::string pacing = "standard") {
    DirectRequest r;
    r.provider = "openai";
    r.model = "gpt-4.1";
    r.palette = std::move(palette);
    r.pacing = std::move(pacing);
    return r;
}

bool contains(const std::string& text, std::string_view piece) { return text.find(piece) != std::string::npos; }

TEST(RulesPrompt, FixedBriefAndItsPlace) {
    // The length is in bytes. Any edit to the brief changes it, so this number has to be updated
    // together with the text.
    EXPECT_EQ(director_brief().size(), 1803u);
    EXPECT_TRUE(contains(std::string(director_brief()), "stays until the next shot's word.Hold the video together"));
    // The brief must open the prompt unchanged, with the list of footage types right after one
    // blank line.
    auto text = direct_rules_prompt(base({"ai-image"}), 0, 0);
    EXPECT_TRUE(text.starts_with(std::string(director_brief()) + "\n\nFootage types you may use:\n- \"ai-image\": "));
}

// Each golden file pins one whole prompt, so a change to a shared sentence shows up in several of
// them. The cases are chosen to differ in palette, pacing, cast, bible and host, which brings the
// conditional parts of the prompt into at least one file.
TEST(RulesPrompt, GoldenPromptsPerConfiguration) {
    // Everything at once: every footage type, a bible with both id kinds, a
    // cast, a look, a format, motion, transitions, and a host that picks its place.
    auto full = base(
        {"ai-image", "stock-image", "stock-video", "motion-graphic", "chart", "map", "timeline", "figures", "drone"},
        "documentary");
    full.directMotion = full.directTransitions = true;
    full.imageStyle = "  Ink wash ";
    full.format = " A history explainer for a general audience. ";
    full.bible = R"({"logline":"The fleet sails east.","locations":[{"id":"L1"}],"characters":[{"id":"C1"}]})";
    // The middle member has a blank name and the last has no description, so the golden text also
    // records how incomplete cast entries come out.
    full.cast = {{"Ostrand", " a tall sailor "}, {" ", "nobody"}, {"Mira", ""}};
    full.host = full.hostPlaces = true;
    // The two numbers agree with the bible above, which has one location and one character. They
    // are passed separately from the request, so a test has to keep them in step by hand.
    auto full_text = direct_rules_prompt(full, 1, 1);
    expect_golden(full_text, "direction/rules_full.txt");
    EXPECT_GT(full_text.size(), 20000u);

    // Text cards only.
    auto cards = base({"motion-graphic"}, "calm");
    cards.directMotion = true;
    cards.cast = {{"Ostrand", ""}};
    cards.bible = "{}";
    expect_golden(direct_rules_prompt(cards, 0, 0), "direction/rules_cards_only.txt");

    // Text cards with charts; a host that keeps its place; punchy.
    auto cards_chart = base({"motion-graphic", "chart"}, "punchy");
    // hostPlaces stays off here, unlike in the full case, so the two golden files cover both kinds
    // of host.
    cards_chart.host = true;
    expect_golden(direct_rules_prompt(cards_chart, 0, 0), "direction/rules_cards_chart.txt");

    // Pictures only, with recurring characters and characters in the bible.
    auto pictures = base({"ai-image"}, "Documentary");
    pictures.cast = {{"Ostrand", "a tall sailor"}};
    pictures.bible = R"({"characters":[{"id":"C1"}]})";
    // The look and the format hold nothing but white space, which puts the handling of blank
    // settings into this golden file.
    pictures.imageStyle = "   ";
    pictures.format = "\t";
    expect_golden(direct_rules_prompt(pictures, 0, 1), "direction/rules_pictures.txt");

    // Stock and stick figures without charts.
    auto figures = base({"stock-video", "figures"}, "slow");
    expect_golden(direct_rules_prompt(figures, 2, 0), "direction/rules_stock_figures.txt");
}

// Checks single phrases where the golden files check whole texts, so a failure here names the rule
// that was lost. The absent phrases matter as much as the present ones: they show that a palette
// does not receive rules for footage it lacks.
TEST(RulesPrompt, PiecesEachPaletteTurnsOn) {
    auto cards = direct_rules_prompt(base({"motion-graphic"}), 0, 0);
    EXPECT_TRUE(contains(cards, "- \"motion-graphic\": the ONLY footage type in this video."));
    EXPECT_TRUE(contains(cards, "Every shot's \"footage\" is \"motion-graphic\" and every \"visual\" is the words"));
    EXPECT_TRUE(contains(cards, "A scene marked \"editor: <kind>: <what>\""));
    EXPECT_FALSE(contains(cards, "LAYOUT:"));

    // Adding charts to text cards changes the wording: cards stop being the only footage type, and
    // the rule for shots without pictures now makes an exception for charts, maps and timelines.
    auto with_chart = direct_rules_prompt(base({"motion-graphic", "chart"}), 0, 0);
    EXPECT_TRUE(contains(with_chart, "- \"motion-graphic\": there are NO pictures in this video."));
    EXPECT_TRUE(contains(with_chart, "There are no pictures: every shot that is not a chart, map or timeline has"));
    EXPECT_TRUE(contains(with_chart, "Never show a map, a globe"));
    EXPECT_TRUE(contains(with_chart, "The four-second limit is for pictures only"));

    auto pictures = direct_rules_prompt(base({"ai-image"}), 0, 0);
    EXPECT_FALSE(contains(pictures, "A scene marked \"editor:"));
    EXPECT_FALSE(contains(pictures, "Never show a map"));
    EXPECT_TRUE(contains(pictures, "LAYOUT:"));

    auto mixed = base({"ai-image", "motion-graphic", "chart"});
    // The rule about hooks is looked for with an empty hooks array, so the presence of the key is
    // enough to bring it in.
    mixed.bible = "{\"hooks\":[]}";
    auto mixed_text = direct_rules_prompt(mixed, 0, 0);
    EXPECT_TRUE(contains(mixed_text, "never for a line that states numbers, which is a chart's job"));
    EXPECT_TRUE(contains(mixed_text, "The bible's \"hooks\" are the lines"));

    auto figures = direct_rules_prompt(base({"figures"}), 0, 0);
    EXPECT_FALSE(contains(figures, "The one exception"));
    EXPECT_TRUE(contains(figures,
                         "people of every era and job — caveman, pharaoh, legionary, knight, king, soldier, "
                         "astronaut; vehicles and armies — tank ww2, fighter jet, ship, train, rocket;"));

    // A palette name the prompt does not know adds no line, which leaves the list empty under its
    // heading, and the rest of the prompt is still written.
    auto odd = direct_rules_prompt(base({"hologram"}), 0, 0);
    EXPECT_TRUE(contains(odd, "Footage types you may use:\n\n\n"));
    EXPECT_TRUE(contains(odd, "A scene marked \"editor:"));

    // Documentary pacing replaces the four-second limit seen above with seven seconds. The limit
    // appears in several sentences, and all of them have to agree, which is why each is checked.
    auto documentary = direct_rules_prompt(base({"chart"}, "documentary"), 0, 0);
    EXPECT_TRUE(contains(documentary, "no picture may stay on screen longer than about seven seconds"));
    EXPECT_TRUE(contains(documentary, "The seven-second limit"));
    EXPECT_TRUE(contains(documentary, "In this documentary a chart, map or timeline holds at least five seconds"));
    EXPECT_TRUE(contains(documentary,
                         "longer than seven seconds: if a scene runs longer than that, it must cut, and "
                         "start the shots at words that leave none of them on screen past seven seconds"));
    // The same request always gives the same text.
    EXPECT_EQ(documentary, direct_rules_prompt(base({"chart"}, "documentary"), 0, 0));
}

}  // namespace
}  // namespace lumarro::direction
