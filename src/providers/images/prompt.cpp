/*
 * Builds the text of a picture prompt from a request and the labels of its reference pictures.
 * styled_prompt is the entry: it checks the labels for a style sample, lets main_prompt word the
 * description and the look, and puts reference_sentences in front when there are references.
 * main_prompt hands a custom style to custom_style_prompt, which can also be called alone. The
 * functions share no mutable state, but several helpers return views into their argument, so that
 * text has to outlive the result.
 */
#include "providers/images/prompt.hpp"

#include <fmt/format.h>

#include "ass/text.hpp"
#include "core/ascii.hpp"
#include "core/utf8.hpp"
#include "providers/http.hpp"
#include "providers/images/style_presets.hpp"

namespace lumarro::images {

namespace {

// Each branch that builds a main prompt here adds this sentence itself; a new branch has to do the
// same.
constexpr std::string_view kPromptNoText = "NO TEXT, no words, no writing, no captions, no labels.";

// Needs at least one name, since back() on an empty vector is undefined; join_numbers and
// reference_sentences check for that before they call. The loop joins all but the last name with
// commas, and the last follows "and": a, b, c gives "a, b and c".
std::string join_names(const std::vector<std::string>& names) {
    if (names.size() == 1) return names.front();
    std::string out;
    for (size_t i = 0; i + 1 < names.size(); ++i) out += (i ? ", " : "") + names[i];
    return fmt::format("{} and {}", out, names.back());
}

// `chars` is a set, not a suffix: with ". ;" the text "soft light. ;" loses its last three
// characters, in whatever order they stand. The result points into `text`.
std::string_view strip_trailing(std::string_view text, std::string_view chars) {
    while (!text.empty() && chars.find(text.back()) != std::string_view::npos) text.remove_suffix(1);
    return text;
}

// The clauses of a custom style: split at "; ", each trimmed, blank ones dropped.
std::vector<std::string_view> style_clauses(std::string_view text) {
    std::vector<std::string_view> clauses;
    for (;;) {
        // A semicolon without a space after it does not split, so "ink;wash" stays one clause. On
        // the last round `at` is npos and substr takes all that is left.
        size_t at = text.find("; ");
        std::string_view clause = trim_unicode(text.substr(0, at));
        if (!clause.empty()) clauses.push_back(clause);
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 2);
    }
    return clauses;
}

// The order of the tests is the order of precedence: a style sample beats a written style, which
// beats a preset, which beats the bare style name. With a sample the style fields are not read at
// all, so the words cannot contradict the picture.
std::string main_prompt(const ImageGenRequest& request, bool style_sample) {
    const std::string& description = request.scene_description;
    if (style_sample)
        return fmt::format(
            "{}. Match the style reference exactly: the same medium, line work, shading, colour palette, "
            "lighting and finish, for the people and the background alike. {}",
            description, kPromptNoText);
    // A blank style_prompt counts as none, and the choice falls through to image_style.
    if (request.style_prompt && has_text(*request.style_prompt))
        return custom_style_prompt(*request.style_prompt, description);
    if (const StylePreset* preset = find_style_preset(style_key(request.image_style)))
        return preset_prompt(*preset, description);
    // Reached when a custom style came without usable text. The name is left out, because "custom
    // style:" would tell the model nothing.
    if (request.image_style.starts_with("custom"))
        return fmt::format(
            "High-quality detailed image of {}. Professional lighting, detailed composition, vivid "
            "colors. {}",
            description, kPromptNoText);
    std::string style = request.image_style;
    // The style name goes into the sentence as words: "oil-paint" becomes "oil paint style: ...".
    for (char& c : style)
        if (c == '-') c = ' ';
    return fmt::format(
        "{} style: high-quality detailed image of {}. Professional lighting, detailed composition, "
        "vivid colors. {}",
        style, description, kPromptNoText);
}

// Sorts the pictures into samples and people, then writes one sentence per person, one for the
// samples and one about everybody else. For the labels hero, none, hero, guard it gets hero at 1
// and 3, guard at 4 and a sample at 2, so both people are to be drawn in "the art style of
// reference image 2".
std::string reference_sentences(const ReferenceLabels& labels) {
    std::vector<size_t> samples;
    std::vector<std::pair<std::string, std::vector<size_t>>> people;
    for (size_t i = 0; i < labels.size(); ++i) {
        // The sentences count pictures from 1, so the labels must stand in the order in which the
        // pictures are sent.
        size_t position = i + 1;
        if (!labels[i]) {
            samples.push_back(position);
            continue;
        }
        // Pictures with the same label are one person and share a sentence. The linear search
        // keeps people in order of first appearance; labels are compared exactly.
        auto it = std::find_if(people.begin(), people.end(), [&](const auto& p) { return p.first == *labels[i]; });
        if (it == people.end())
            people.push_back({*labels[i], {position}});
        else
            it->second.push_back(position);
    }
    // Without a sample this phrase points to the style text in main_prompt, which works because
    // styled_prompt puts these sentences before it.
    std::string art_style = samples.empty() ? "the art style described below"
                                            : fmt::format("the art style of reference image {}", join_numbers(samples));
    std::vector<std::string> sentences;
    for (const auto& [label, positions] : people) {
        std::string shows = positions.size() == 1 ? fmt::format("Reference image {} shows", positions.front())
                                                  : fmt::format("Reference images {} show", join_numbers(positions));
        sentences.push_back(fmt::format(
            "{} {}. Keep {} recognisable: the same face shape, features, hairstyle, hair colour, skin tone and build, "
            "and the same clothes unless the description changes them. Draw {} in {}, not as a copy of the photo.",
            shows, label, label, label, art_style));
    }
    if (!samples.empty()) {
        std::string is = samples.size() == 1 ? fmt::format("Reference image {} is", samples.front())
                                             : fmt::format("Reference images {} are", join_numbers(samples));
        sentences.push_back(fmt::format(
            "{} a style sample only: match its medium, line work, shading, colour palette, lighting and texture. Do "
            "not copy any person, face, character, object, text or layout from it; what the picture shows comes only "
            "from the description.",
            is));
    }
    // True when there are only samples: no face has to be protected, but the people seen in a
    // sample must stay out of the picture.
    if (people.empty()) {
        sentences.push_back("Include only the people the description itself asks for.");
    } else {
        std::vector<std::string> names;
        for (const auto& p : people) names.push_back(p.first);
        sentences.push_back(fmt::format(
            "Anyone else in the picture is a different person and must not share {}'s face.", join_names(names)));
    }
    std::string out;
    for (const auto& s : sentences) out += (out.empty() ? "" : " ") + s;
    return out;
}

}  // namespace

std::string join_numbers(const std::vector<size_t>& positions) {
    std::vector<std::string> texts;
    for (size_t p : positions) texts.push_back(std::to_string(p));
    if (texts.empty()) return "";
    return join_names(texts);
}

// For "Medium: watercolor, loose washes; Palette: warm" and "a cat", the subject becomes
// "watercolor of a cat" and the style "Medium: loose washes; Palette: warm". Without a medium that
// has a head, the description stays the subject and the whole cleaned text is the style.
std::string custom_style_prompt(std::string_view custom_style, std::string_view description) {
    std::string collapsed;
    // Collapsing comes before the cut, so runs of white space do not use up the cap, and a
    // semicolon at a line end becomes "; ", which style_clauses can split at.
    for (std::string_view piece : split_unicode_white(custom_style)) {
        if (!collapsed.empty()) collapsed += ' ';
        collapsed.append(piece);
    }
    std::string cut = http::first_chars(collapsed, kCustomStyleCap);
    // `cleaned` and the clauses are views into `cut`, which therefore has to stay a named local.
    // The end marks go because the final format adds its own full stop.
    std::string_view cleaned = strip_trailing(cut, ". ;");

    std::vector<std::string_view> clauses = style_clauses(cleaned);
    std::optional<size_t> medium;
    // Only the first such clause counts, in upper or lower case; a later one stays in the style
    // text unchanged.
    for (size_t i = 0; i < clauses.size() && !medium; ++i)
        if (ascii_lower(clauses[i]).starts_with("medium:")) medium = i;

    std::string subject(description);
    std::string rest(cleaned);
    if (medium) {
        // 7 is the length of "medium:", which the search above has already matched.
        std::string_view value = strip_trailing(trim_unicode(clauses[*medium].substr(7)), ". ");
        size_t comma = value.find(',');
        std::string_view head = trim_unicode(value.substr(0, comma));
        std::string_view details =
            comma == std::string_view::npos ? std::string_view() : trim_unicode(value.substr(comma + 1));
        // "Medium: , loose washes" has no head; `subject` and `rest` then keep their starting
        // values.
        if (!head.empty()) {
            subject = fmt::format("{} of {}", head, description);
            rest.clear();
            for (size_t i = 0; i < clauses.size(); ++i) {
                std::string clause = i == *medium
                                         ? (details.empty() ? std::string() : fmt::format("Medium: {}", details))
                                         : std::string(clauses[i]);
                if (i == *medium && clause.empty()) continue;
                if (!rest.empty()) rest += "; ";
                rest += clause;
            }
        }
    }
    // Nothing is left when the style was blank or held just a medium without details, such as
    // "Medium: ink"; an empty "Visual style: ." is avoided.
    if (rest.empty()) return fmt::format("{}. {}", subject, kPromptNoText);
    return fmt::format("{}. {} Visual style: {}.", subject, kPromptNoText, rest);
}

// The request's raw_prompt is not looked at here. Without labels the main prompt goes out alone,
// so reference_sentences does not run on an empty list.
std::string styled_prompt(const ImageGenRequest& request, const ReferenceLabels& labels) {
    bool style_sample = std::any_of(labels.begin(), labels.end(), [](const auto& l) { return !l.has_value(); });
    std::string main = main_prompt(request, style_sample);
    if (labels.empty()) return main;
    return fmt::format("{} {}", reference_sentences(labels), main);
}

}  // namespace lumarro::images
