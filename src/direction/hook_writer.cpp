/*
 * Asks a chat model for the opening words of a video and shapes the reply into one hook object.
 * hook_messages builds the prompt from the narration, the aspect and the permitted entries of the
 * style table; write_hook sends it and lets read_hook interpret each reply. The style table serves
 * both directions, as the menu shown to the model and as the list of names accepted back. Overlong
 * parts are cut and a bad style is replaced, so a reply is rejected only when it has no punch or
 * beat to show, or when no permitted style is known.
 */
#include "direction/hook_writer.hpp"

#include <algorithm>
#include <iterator>

#include "core/utf8.hpp"
#include "direction/attempts.hpp"
#include "direction/template_text.hpp"
#include "direction/text.hpp"

namespace lumarro::direction {

namespace {

constexpr std::string_view kHookSystem =
    "You write the opening hook of a narrated video: the few words that slam onto the screen in its "
    "first four seconds, over the first picture, while the narration starts. A hook makes a viewer "
    "need to keep watching — a shocking figure, a deadline, a mystery, a stakes line, a date that "
    "changed everything. You never write new claims: every word you put on screen is quoted exactly "
    "from the narration you are given (numbers may be written as digits), except that a question "
    "may wrap the narration's own words in question words (what, why, who, how, was, is...). Short "
    "beats long: a punch line is one to four words. Use only standard ASCII. Reply with JSON only.";
// The three "{}" places take, in order, the trimmed narration, the note on tone and the style
// menu.
constexpr std::string_view kHookUser =
    "The video opens with this narration:\n\"\"\"\n{}\n\"\"\"\n\n{}\n\nPick the ONE style that fits "
    "the strongest line best:\n{}\n\n\n         Rules: \"lead\" (0-8 words), \"punch\" (1-4 words) "
    "and \"sub\" (optional, up to 10 words) \n         must each be quoted exactly from the narration, "
    "in the same order of words; only a \n         question may add question words. Prefer the most "
    "gripping line in the opening, not \n         simply the first one. Never invent a number, date, "
    "name or claim.\n\n\n         Return ONLY JSON: {\"style\": string, \"lead\": string, \"punch\": "
    "string, \"sub\"?: string, \"beats\"?: [string]}";

// A name is the exact value expected back in "style"; a description is seen only by the model, as
// the text of its menu line.
struct HookStyle {
    std::string_view name;
    std::string_view description;
};

// A new entry is at once offered in the prompt and accepted by read_hook. Its name must stay
// within 20 characters, because read_hook cuts the style text to that length before comparing, and
// a longer name could not match.
constexpr HookStyle kStyles[] = {
    {.name = "statement",
     .description = "a stakes line or a shocking claim: lead words build, one to three punch words land"},
    {.name = "number",
     .description = "the line gives a striking figure: the punch is that figure with its unit, e.g. \"13 DAYS\""},
    {.name = "question",
     .description = "the story opens on a mystery: a short question built from the narration's own words, ending in ?"},
    {.name = "highlighter",
     .description = "a calm, serious line: lead is the start of one sentence, punch its key ending"},
    {.name = "focus",
     .description = "a reveal: lead sets it up, punch is the revealed thing, sub finishes the sentence"},
    {.name = "cold-open",
     .description = "a documentary opening on a date: punch is the date exactly as said, sub a short line after it"},
    {.name = "redacted",
     .description = "secrets, files, investigations: lead is the typed line, punch the revealed line"},
    {.name = "countdown",
     .description = "a deadline or time limit: punch is the time as said, e.g. \"15 MINUTES\"; lead the threat"},
    {.name = "glitch", .description = "danger, warnings, technology: a one-word lead, a one- or two-word punch"},
    {.name = "knockout",
     .description = "one huge short title or number (one to three words): punch; sub the line after it"},
    {.name = "rapid-fire",
     .description = "three short punchy phrases in a row: \"beats\" is a list of 2-3 phrases of one to three words"},
};

// The comparison is exact, so "Number" is not a style name and goes to the fallback in read_hook.
bool is_style_name(std::string_view name) {
    return std::any_of(std::begin(kStyles), std::end(kStyles), [&](const HookStyle& s) { return s.name == name; });
}

// An empty list permits everything. The name itself is not checked against the table, so callers
// that need a real style also use is_style_name or start from kStyles.
bool allowed(const std::vector<std::string>& styles, std::string_view name) {
    return styles.empty() || std::find(styles.begin(), styles.end(), name) != styles.end();
}

// The punch is filled in every hook that read_hook returns. The lead may be an empty string, while
// a missing sub stays unset, and the JSON keeps that difference.
struct Hook {
    std::string style;
    std::string lead;
    std::string punch;
    std::optional<std::string> sub;
    std::vector<std::string> beats;
};

// Cuts to n characters where the heading writer would refuse by word count, so a long part costs
// its ending and not the whole hook. It gives nothing when the answer is not an object or the key
// has no usable text.
std::optional<std::string> capped(const json::Value& hook, std::string_view key, size_t n) {
    const json::Value* value = hook.is_object() ? hook.find(key) : nullptr;
    auto text = value ? providers::json_trimmed_text(*value) : std::nullopt;
    if (!text) return std::nullopt;
    return first_chars(*text, n);
}

std::optional<Hook> read_hook(const json::Value& answer, const std::vector<std::string>& styles) {
    const json::Value* wrapped = answer.is_object() ? answer.find("hook") : nullptr;
    // Accepts both {"hook": {...}} and the bare object the prompt asks for.
    const json::Value& hook = wrapped ? *wrapped : answer;
    Hook out;
    const std::string style_text = capped(hook, "style", 20).value_or("");
    // The style must be both known and permitted, since the caller's list may hold names that the
    // table lacks.
    if (is_style_name(style_text) && allowed(styles, style_text)) {
        out.style = style_text;
    } else if (allowed(styles, "statement")) {
        out.style = "statement";
    } else {
        // With styles {"number", "focus"} and the answer "glitch", "statement" is not permitted
        // either, so the first known entry, "number", is used. A list with no known name makes
        // every answer unusable.
        auto known = std::find_if(styles.begin(), styles.end(), [](const std::string& s) { return is_style_name(s); });
        if (known == styles.end()) return std::nullopt;
        out.style = *known;
    }
    if (const json::Value* beats = hook.is_object() ? hook.find("beats") : nullptr; beats && beats->is_array()) {
        for (const auto& beat : beats->as_array()) {
            // Only beats that were kept count towards three, so an unusable entry is skipped
            // without taking a place. Beats are read whatever the style is.
            if (out.beats.size() == 3) break;
            if (auto text = providers::json_trimmed_text(beat)) out.beats.push_back(first_chars(*text, 40));
        }
    }
    // Beats have to be read before this point because the last one stands in for a missing punch:
    // "No food", "No water", "No time" gives the punch "No time".
    if (auto punch = capped(hook, "punch", 60))
        out.punch = std::move(*punch);
    else if (!out.beats.empty())
        out.punch = out.beats.back();
    else
        return std::nullopt;
    out.sub = capped(hook, "sub", 120);
    out.lead = capped(hook, "lead", 120).value_or("");
    return out;
}

}  // namespace

Result<HookRequest> read_json(const json::Value& v, json::Tag<HookRequest>) {
    HookRequest out;
    json::Record r(v, "HookRequest");
    // Leaving out the styles permits the whole table, and leaving out the aspect selects the
    // vertical-video note in hook_messages.
    r.required("provider", out.provider)
        .required("model", out.model)
        .required("narration", out.narration)
        .with_default("styles", out.styles, std::vector<std::string>())
        .with_default("aspect", out.aspect, std::string());
    LUM_CHECK(r.finish());
    return out;
}

std::vector<providers::ChatMessage> hook_messages(const HookRequest& request) {
    std::vector<std::string> menu;
    // The menu follows the order of the table, not that of the request, and names unknown to the
    // table do not appear in it.
    for (const auto& style : kStyles)
        if (allowed(request.styles, style.name)) menu.push_back(fill("- \"{}\": {}", {style.name, style.description}));
    // Only the exact text "16:9" asks for the documentary tone; every other aspect, including an
    // empty one, gets the vertical note.
    const std::string_view note =
        request.aspect == "16:9"
            ? "This is a long-form 16:9 video: prefer a documentary tone (cold-open, highlighter, focus, question) "
              "unless the line is itself a shock."
            : "This is a short vertical video: prefer a hard, fast hook.";
    return system_and_user(std::string(kHookSystem),
                           fill(kHookUser, {trim_unicode(request.narration), note, join(menu, "\n")}));
}

Result<json::Out> write_hook(const HookRequest& request, providers::ChatClient& chat) {
    // With no narration there is nothing to quote, so the result is null without a request to the
    // model.
    if (trim_unicode(request.narration).empty()) return json::Out(nullptr);
    const AttemptPlan plan{request.provider, request.model, 0.7f, 0.4f, 400};
    auto answer = ask_up_to_three_times<Hook>(chat, plan, hook_messages(request),
                                              [&](const json::Value& v) { return read_hook(v, request.styles); });
    if (!answer) return fail(std::move(answer.error().message));
    // A failed request is returned as an error above, while a run without a usable hook gives
    // null, so callers can tell the two apart.
    if (!*answer) return json::Out(nullptr);
    const Hook& hook = **answer;
    json::Out o = json::Out::object();
    o["style"] = hook.style;
    o["lead"] = hook.lead;
    o["punch"] = hook.punch;
    if (hook.sub) o["sub"] = *hook.sub;
    if (!hook.beats.empty()) o["beats"] = hook.beats;
    return o;
}

}  // namespace lumarro::direction
