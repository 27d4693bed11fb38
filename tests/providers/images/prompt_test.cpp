// The picture prompt: style keys and presets (every row checked for its
// shape), custom styles reshaped around the description, and the reference
// sentences that name the pictured people and the style samples.
#include <gtest/gtest.h>

#include <set>

#include "core/utf8.hpp"
#include "providers/images/prompt.hpp"
#include "providers/images/style_presets.hpp"

namespace lumarro::images {
namespace {

// Checks the text sent to image services by building small requests and comparing the finished
// prompt, mostly word for word. The helper below fixes the scene and varies the style key and the
// optional custom style; styled_prompt takes that request with a list of reference pictures and
// picks the wording. A style key leads to a preset, a named general sentence or an unnamed one, a
// custom style text replaces that wording, and references put their own sentences in front.
// Nothing is shared between the tests, so their order does not matter.
ImageGenRequest shot(std::string style, std::optional<std::string> custom = std::nullopt) {
    ImageGenRequest r;
    r.scene_description = "a fox in a forest";
    r.image_style = std::move(style);
    r.style_prompt = std::move(custom);
    return r;
}

// The closing clause for presets that allow numbers; the others add "no numbers" to it.
constexpr std::string_view kNoText = "NO TEXT, no words, no writing, no captions, no labels.";

TEST(StylePresets, EveryRowHasTheShapeOfALook) {
    auto presets = style_presets();
    // A fixed count, so adding or removing a preset means changing this number too.
    ASSERT_EQ(presets.size(), 112u);
    std::set<std::string_view> keys;
    size_t with_numbers = 0;
    for (const auto& p : presets) {
        SCOPED_TRACE(std::string(p.key));
        EXPECT_TRUE(keys.insert(p.key).second) << "repeated key";
        // Lookup goes through the normalised key, so a key that style_key would change could not
        // be found by its own name.
        EXPECT_EQ(style_key(p.key), p.key) << "a key is its own style key";
        // The subject is placed between prefix and look, so the prefix must bring the space before
        // it and the look the full stop and space after it.
        EXPECT_TRUE(p.prefix.size() > 1 && p.prefix.ends_with(' '));
        EXPECT_TRUE(p.look.starts_with(". ") && p.look.ends_with('.'));
        EXPECT_EQ(p.look.find("NO TEXT"), std::string_view::npos) << "the closing clause is the table's";
        // Medium, light, palette, framing and mood: at least five sentences.
        size_t sentences = 0;
        // Starts at 2 to step over the opening ". " and counts the breaks between sentences. The
        // last sentence has no break after it, hence the + 1 below: ". A. B. C." has two breaks
        // and three sentences.
        for (size_t at = p.look.find(". ", 2); at != std::string_view::npos; at = p.look.find(". ", at + 2))
            ++sentences;
        EXPECT_GE(sentences + 1, 5u) << p.look;
        // The cap is in characters, not bytes, so accented letters and dashes count once.
        EXPECT_LE(utf8_char_count(p.prefix) + utf8_char_count(p.look), kStyleTextCap);
        with_numbers += p.forbids_numbers;
        std::string prompt = preset_prompt(p, "X");
        EXPECT_TRUE(prompt.ends_with(
            p.forbids_numbers ? "NO TEXT, no words, no numbers, no writing, no captions, no labels." : kNoText));
    }
    // Despite its name, this counts the presets that forbid numbers. Together with the five keys
    // below it proves that no other preset does.
    EXPECT_EQ(with_numbers, 5u);
    for (const char* k : {"minimalistinfographic", "educationaldiagram", "datavisualization", "moneymathcartoon",
                          "hardwareexplainercartoon"})
        EXPECT_TRUE(find_style_preset(k)->forbids_numbers) << k;
}

TEST(StylePresets, KeysAndTheRulesForStylesWithoutAPreset) {
    // Case, spaces, hyphens and underscores make no difference to which preset is found.
    for (const char* style : {"Pixel Art", "pixel-art", "PIXEL_ART"})
        EXPECT_EQ(styled_prompt(shot(style), {}), preset_prompt(*find_style_preset("pixelart"), "a fox in a forest"));
    // The é is dropped, not turned into e.
    EXPECT_EQ(style_key("Café-Noir 2"), "cafnoir2");
    EXPECT_EQ(styled_prompt(shot("photorealistic"), {}),
              "Photorealistic photograph of a fox in a forest. Shot on a full-frame camera with a prime lens: true "
              "skin, fabric, metal and stone textures, accurate proportions, sharp focus on the subject. Natural light "
              "suited to the scene: soft window light, clear daylight, golden hour or practical lamps at night. "
              "True-to-life colour with gentle contrast and clean highlights. Eye-level framing with a clear subject "
              "and a softly blurred background. Grounded and believable. NO TEXT, no words, no writing, no captions, "
              "no labels.");
    // A style without a preset is named at the front, with its hyphen turned into a space.
    EXPECT_EQ(styled_prompt(shot("art-deco"), {}),
              "art deco style: high-quality detailed image of a fox in a forest. Professional lighting, detailed "
              "composition, vivid colors. NO TEXT, no words, no writing, no captions, no labels.");
    // A custom id is no description, so without a style text the sentence leaves the id out.
    EXPECT_EQ(styled_prompt(shot("custom-17"), {}),
              "High-quality detailed image of a fox in a forest. Professional lighting, detailed composition, vivid "
              "colors. NO TEXT, no words, no writing, no captions, no labels.");
    // A custom style of only white space is ignored.
    EXPECT_EQ(styled_prompt(shot("y2k", " \t\n"), {}), preset_prompt(*find_style_preset("y2k"), "a fox in a forest"));
}

// The Medium clause, matched in any case, is split at its first comma: what precedes it goes
// before "of a fox", and the rest stays under "Medium:" in the visual style. Without such a clause
// the description stands alone at the front.
TEST(CustomStyle, MediumClauseBecomesTheSubjectsHead) {
    struct Case {
        const char* style;
        const char* prompt;
    };
    // The rows also cover tidying: runs of white space shrink to one space and trailing semicolons
    // and stops become one full stop. "medium: gouache" is used up by the head, so no "Visual
    // style" part follows. A Medium clause with nothing before its comma gives no head and stays
    // as written.
    const Case cases[] = {
        {"Medium: watercolor illustration, hand-painted on textured paper; Colours: soft pastel blues; Mood: gentle.",
         "watercolor illustration of a fox in a forest. NO TEXT, no words, no writing, no captions, no labels. Visual "
         "style: Medium: hand-painted on textured paper; Colours: soft pastel blues; Mood: gentle."},
        {"Colours:  soft\n blues;  Mood: calm ;.. ",
         "a fox in a forest. NO TEXT, no words, no writing, no captions, no labels. Visual style: Colours: soft blues; "
         "Mood: calm."},
        {"MEDIUM: linocut print.; Palette: black and red",
         "linocut print of a fox in a forest. NO TEXT, no words, no writing, no captions, no labels. Visual style: "
         "Palette: black and red."},
        {"medium: gouache", "gouache of a fox in a forest. NO TEXT, no words, no writing, no captions, no labels."},
        {"Medium: , only details; Mood: odd",
         "a fox in a forest. NO TEXT, no words, no writing, no captions, no labels. Visual style: Medium: , only "
         "details; Mood: odd."},
    };
    for (const auto& c : cases) EXPECT_EQ(styled_prompt(shot("custom-1", c.style), {}), c.prompt) << c.style;

    std::string long_style = "Mood: " + std::string(3000, 'a');
    std::string prompt = custom_style_prompt(long_style, "x");
    // The style text is cut to 2500 characters, "Mood: " being 6 of them, and the full stop is
    // added after the cut. The subject and the closing clause stand before the style and stay
    // whole.
    EXPECT_EQ(prompt, "x. NO TEXT, no words, no writing, no captions, no labels. Visual style: Mood: " +
                          std::string(2500 - 6, 'a') + ".");
}

TEST(ReferenceSentences, PeopleStyleSamplesAndTheClosingSentence) {
    EXPECT_EQ(join_numbers({1}), "1");
    EXPECT_EQ(join_numbers({1, 2}), "1 and 2");
    EXPECT_EQ(join_numbers({1, 2, 3, 5}), "1, 2, 3 and 5");

    // A name marks a picture of that person and an empty entry marks a style sample; the position,
    // from 1, is the number used in the text. The two pictures of Ana are joined into one
    // sentence. With a sample present, the anime preset's own words are left out in favour of
    // "Match the style reference exactly".
    std::string prompt = styled_prompt(shot("anime"), {"Ana", "Ana", std::nullopt});
    EXPECT_EQ(prompt,
              "Reference images 1 and 2 show Ana. Keep Ana recognisable: the same face shape, features, hairstyle, "
              "hair colour, skin tone and build, and the same clothes unless the description changes them. Draw Ana "
              "in the art style of reference image 3, not as a copy of the photo. Reference image 3 is a style sample "
              "only: match its medium, line work, shading, colour palette, lighting and texture. Do not copy any "
              "person, face, character, object, text or layout from it; what the picture shows comes only from the "
              "description. Anyone else in the picture is a different person and must not share Ana's face. a fox in "
              "a forest. Match the style reference exactly: the same medium, line work, shading, colour palette, "
              "lighting and finish, for the people and the background alike. NO TEXT, no words, no writing, no "
              "captions, no labels.");

    std::string two = styled_prompt(shot("anime"), {"Ana", "Ben"});
    EXPECT_TRUE(two.starts_with("Reference image 1 shows Ana."));
    // Without a sample the style has to come from words, so the sentence points to the preset text
    // that follows.
    EXPECT_NE(two.find("Draw Ben in the art style described below, not as a copy"), std::string::npos);
    EXPECT_NE(two.find("must not share Ana and Ben's face. Japanese anime illustration of a fox"), std::string::npos);

    std::string samples = styled_prompt(shot("anime"), {std::nullopt, std::nullopt});
    EXPECT_TRUE(samples.starts_with("Reference images 1 and 2 are a style sample only:")) << samples;
    // With samples but no named people, the prompt warns against taking people from the samples.
    EXPECT_NE(samples.find("Include only the people the description itself asks for. a fox in a forest. Match"),
              std::string::npos);
}

}  // namespace
}  // namespace lumarro::images
