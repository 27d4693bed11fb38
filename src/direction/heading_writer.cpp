/*
 * Turns one scene's narration into at most three on-screen headings by asking a chat model and
 * filtering its answer. A request read from JSON goes through heading_messages, which builds the
 * prompt, and write_heading, which hands that prompt and a checking callback to
 * ask_up_to_three_times. The callback passes every part of a candidate through slot_value and
 * drops repeats before a choice is kept. The optional kicker and sub slots of the request decide
 * both what the prompt offers and what is read back, so the two sides must change together.
 */
#include "direction/heading_writer.hpp"

#include <algorithm>

#include "core/utf8.hpp"
#include "direction/attempts.hpp"
#include "direction/template_text.hpp"
#include "direction/text.hpp"

namespace lumarro::direction {

namespace {

constexpr std::string_view kHeadingSystem =
    "You are the editor of a narrated documentary video, choosing the words of a heading that appears "
    "over one picture while a line is spoken. A good heading is a short, complete phrase that names "
    "what this moment is about: a place, a turning point, a figure, a striking claim, the name of "
    "a chapter. It reads well on its own, never stops mid-phrase, and never ends on a small word "
    "like the, of, to or and. You never write new words: every heading, label and line under is copied "
    "exactly from the scene narration you are given, as one unbroken run of its words in the same "
    "order (numbers may be written as digits). The scenes before and after are only there so you "
    "understand the story; never quote them. Use only standard ASCII. Reply with JSON only.";
// The eight "{}" places are filled by position in heading_messages: style, hint, scene before,
// narration, shot words, scene after, avoid list, slot lines. The scene-before, scene-after and
// avoid places have no blank line of their own here, because those parts bring their own and may
// be empty.
constexpr std::string_view kHeadingUser =
    "Heading style: {} - {}.\n\n{}This scene's narration (the only words you may quote):\n\"\"\"\n{}\n\"\"\"\n\nSaid "
    "while this picture is on screen (take the heading from here when you can):\n\"\"\"\n{}\n\"\"\"\n\n{}{}Give "
    "up to three different choices, best first. Each has:\n{}\n\nEvery value must be an exact, unbroken "
    "run of words from this scene's narration. Prefer a complete phrase that names what the moment "
    "is about over the start of a long sentence.\n\nReturn ONLY JSON: {\"headings\": [{\"text\": "
    "string, \"kicker\"?: string, \"sub\"?: string}]}";

// The value under a slot's word limit: trimmed, trailing ".,;:" removed, one
// to `max_words` words.
std::optional<std::string> slot_value(const json::Value& candidate, std::string_view key, uint32_t max_words) {
    if (!candidate.is_object()) return std::nullopt;
    const json::Value* value = candidate.find(key);
    auto text = value ? providers::json_trimmed_text(*value) : std::nullopt;
    // Marks are removed before counting, so a value made only of marks, such as "...", ends up
    // empty and is refused below as zero words.
    if (!text) return std::nullopt;
    while (!text->empty() && std::string_view(".,;:").find(text->back()) != std::string_view::npos) text->pop_back();
    const size_t words = providers::split_words(*text).size();
    // A value over the limit is refused rather than cut, since a cut could leave a phrase stopped
    // in the middle. With a limit of 4, "The end of an era" has five words and is dropped whole.
    if (words == 0 || words > max_words) return std::nullopt;
    return text;
}

// Compares byte by byte and folds only A to Z, so "BERLIN" equals "Berlin" but accented capitals
// stay different from their small forms. The size test comes first because the loop indexes both
// texts with one counter.
bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// One accepted candidate. The text is always set by the time a choice is built; an empty kicker or
// sub means the slot was not requested or its value was refused, and write_heading then leaves the
// key out of the JSON.
struct HeadingChoice {
    std::string text;
    std::optional<std::string> kicker;
    std::optional<std::string> sub;
};

}  // namespace

Result<HeadingSlot> read_json(const json::Value& v, json::Tag<HeadingSlot>) {
    HeadingSlot out;
    json::Record r(v, "HeadingSlot");
    r.required("label", out.label).required("maxWords", out.maxWords);
    LUM_CHECK(r.finish());
    return out;
}

Result<HeadingRequest> read_json(const json::Value& v, json::Tag<HeadingRequest>) {
    HeadingRequest out;
    json::Record r(v, "HeadingRequest");
    // Kicker and sub may be absent, which switches those slots off. The neighbouring scenes and
    // the avoid list fall back to empty values, which heading_messages turns into no prompt text
    // at all.
    r.required("provider", out.provider)
        .required("model", out.model)
        .required("style", out.style)
        .required("styleHint", out.styleHint)
        .required("text", out.text)
        .optional("kicker", out.kicker)
        .optional("sub", out.sub)
        .required("shotWords", out.shotWords)
        .required("narration", out.narration)
        .with_default("before", out.before, std::string())
        .with_default("after", out.after, std::string())
        .with_default("avoid", out.avoid, std::vector<std::string>());
    LUM_CHECK(r.finish());
    return out;
}

std::vector<providers::ChatMessage> heading_messages(const HeadingRequest& request) {
    // Builds one line of the slot list. A heading slot labelled "Title" with a limit of 6 gives: -
    // "text": the title (up to 6 words). The extra words go inside the bracket, so they must end
    // in a comma and a space.
    auto slot_line = [](std::string_view key, const HeadingSlot& slot, std::string_view extra) {
        return fill("- \"{}\": the {} ({}up to {} words)",
                    {key, lower(slot.label), extra, std::to_string(slot.maxWords)});
    };
    std::vector<std::string> slots = {slot_line("text", request.text, "")};
    if (request.kicker)
        slots.push_back(slot_line("kicker", *request.kicker, "optional, a short label over the heading, "));
    if (request.sub)
        slots.push_back(slot_line("sub", *request.sub, "optional, a line under the heading that adds to it, "));
    std::string avoid;
    if (!request.avoid.empty()) {
        std::vector<std::string> quoted;
        for (const auto& entry : request.avoid) quoted.push_back("\"" + entry + "\"");
        avoid = fill("Already suggested, give something different: {}\n\n", {join(quoted, ", ")});
    }
    // Blank context yields an empty string, so the first or last scene of a story does not put an
    // empty quoted block in the prompt.
    auto context = [](std::string_view name, std::string_view text) {
        std::string_view trimmed = trim_unicode(text);
        return trimmed.empty() ? std::string()
                               : fill("{} (context only, never quote):\n\"\"\"\n{}\n\"\"\"\n\n", {name, trimmed});
    };
    return system_and_user(
        std::string(kHeadingSystem),
        fill(kHeadingUser, {request.style, request.styleHint, context("The scene before", request.before),
                            trim_unicode(request.narration), trim_unicode(request.shotWords),
                            context("The scene after", request.after), avoid, join(slots, "\n")}));
}

Result<json::Out> write_heading(const HeadingRequest& request, providers::ChatClient& chat) {
    // Blank narration leaves nothing to quote, so the result is an empty list and the model is not
    // called.
    if (trim_unicode(request.narration).empty()) return json::Out::array();
    using Choices = std::vector<HeadingChoice>;
    const AttemptPlan plan{request.provider, request.model, 0.6f, 0.3f, 500};
    auto answer = ask_up_to_three_times<Choices>(
        chat, plan, heading_messages(request), [&](const json::Value& v) -> std::optional<Choices> {
            // The candidates point into the answer value and are used only inside this callback,
            // while that value is alive.
            std::vector<const json::Value*> candidates;
            const json::Value* headings = v.is_object() ? v.find("headings") : nullptr;
            if (headings && headings->is_array()) {
                for (const auto& h : headings->as_array()) candidates.push_back(&h);
            } else {
                // Without a "headings" array the whole answer is tried as a single candidate, so a
                // bare {"text": "..."} still works. Anything that is not an object is refused
                // later by slot_value.
                candidates.push_back(&v);
            }
            Choices choices;
            for (const json::Value* candidate : candidates) {
                // The limit counts accepted choices, not candidates. If the second of five
                // candidates is a repeat, the first, third and fourth can still fill the list.
                if (choices.size() == 3) break;
                auto text = slot_value(*candidate, "text", request.text.maxWords);
                if (!text) continue;
                // The text has already lost its trailing marks, so the candidates "The Fall." and
                // "THE FALL" count as the same heading and the earlier one wins.
                auto matches = [&](std::string_view other) { return same_ignoring_ascii_case(*text, other); };
                if (std::any_of(request.avoid.begin(), request.avoid.end(), matches)) continue;
                if (std::any_of(choices.begin(), choices.end(),
                                [&](const HeadingChoice& c) { return matches(c.text); }))
                    continue;
                // The text is moved only here because the matches lambda refers to it; moving it
                // before both repeat checks would make them compare an emptied string.
                HeadingChoice choice{std::move(*text), std::nullopt, std::nullopt};
                // A refused kicker or sub is simply left out and does not cost the candidate its
                // heading.
                if (request.kicker) choice.kicker = slot_value(*candidate, "kicker", request.kicker->maxWords);
                if (request.sub) choice.sub = slot_value(*candidate, "sub", request.sub->maxWords);
                choices.push_back(std::move(choice));
            }
            // No value tells the asking helper that this answer was unusable, whereas an empty
            // list would count as a good answer.
            if (choices.empty()) return std::nullopt;
            return choices;
        });
    if (!answer) return fail(std::move(answer.error().message));
    json::Out out = json::Out::array();
    // An error was returned above. An answer that holds no choices is not an error and gives an
    // empty array.
    for (const auto& choice : answer->value_or(Choices())) {
        json::Out o = json::Out::object();
        o["text"] = choice.text;
        if (choice.kicker) o["kicker"] = *choice.kicker;
        if (choice.sub) o["sub"] = *choice.sub;
        out.push_back(std::move(o));
    }
    return out;
}

}  // namespace lumarro::direction
