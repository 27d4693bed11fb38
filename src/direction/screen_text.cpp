/*
 * Builds a prompt that asks a language model to convert a list of screen lines, and accepts an
 * answer only if it has as many lines as were sent. read_json fills the request, and
 * convert_screen_text then takes the answer budget from screen_text_budget and the prompt from
 * screen_text_messages before it asks. Lines are paired with their conversions by position alone,
 * so the order and the count must survive every step.
 */
#include "direction/screen_text.hpp"

#include <algorithm>

#include "core/utf8.hpp"
#include "direction/attempts.hpp"
#include "direction/template_text.hpp"
#include "direction/text.hpp"

namespace lumarro::direction {

namespace {

constexpr std::string_view kScreenTextSystem =
    "You convert the words shown on screen in a narrated video: captions of what is said, and short headings, "
    "labels and notes. You keep every line's meaning exactly: you never add, explain, summarise or drop "
    "anything, and you never merge or split lines. Numbers, figures, dates, names and symbols are kept. Reply "
    "with JSON only.";
constexpr std::string_view kCaptionsLine =
    "These are captions of what the narrator says, one stretch of speech per line.";
constexpr std::string_view kHeadingsLine =
    "These are short headings, labels, list items and notes drawn on screen, one per line.";
constexpr std::string_view kRomanRule =
    "Write each line in English (Latin) letters, the way people type this language in chat: Hinglish for "
    "Hindi, Roman Urdu for Urdu, and the same for any other language. Do NOT translate: keep the same words in "
    "the same order, one written word for each spoken word. Words that are English already keep their normal "
    "English spelling (\"computer\", not \"kampyutar\"). Use plain ASCII letters with no accents or marks. A "
    "line already in English letters comes back unchanged.";
constexpr std::string_view kTranslateRule =
    "Translate each line into {}, written in {}'s usual script. Keep it natural and about as short as the "
    "original: it is read on screen in the time it is shown. A line already in {} comes back unchanged.";
// The gaps are filled in this order: what the lines are, the rule, the line count, the lines, and
// the count again.
constexpr std::string_view kScreenTextUser =
    "{}\n\n{}\n\nLines (a JSON array of {}):\n{}\n\nReturn ONLY JSON: {\"lines\": [string, ...]} with exactly {} "
    "strings, the converted lines in the same order.";

}  // namespace

// A missing target or kind is read as empty text, which later means English and the headings
// wording. The other fields must be present.
Result<ScreenTextRequest> read_json(const json::Value& v, json::Tag<ScreenTextRequest>) {
    ScreenTextRequest out;
    json::Record r(v, "ScreenTextRequest");
    r.required("provider", out.provider)
        .required("model", out.model)
        .required("mode", out.mode)
        .with_default("target", out.target, std::string())
        .with_default("kind", out.kind, std::string())
        .required("items", out.items);
    LUM_CHECK(r.finish());
    return out;
}

uint32_t screen_text_budget(const std::vector<std::string>& items) {
    uint64_t chars = 0;
    // Characters are counted as code points, not bytes, so a script that takes three bytes a
    // letter in UTF-8 does not triple the budget.
    for (const auto& item : items) chars += code_points(item).size();
    // Ten lines of 40 characters give 80 + 800 + 200 = 1080. Two lines of 20 give 16 + 80 + 200 =
    // 296, which is raised to 400.
    const uint64_t budget = 8 * items.size() + 2 * chars + 200;
    return static_cast<uint32_t>(std::clamp<uint64_t>(budget, 400, 8000));
}

std::vector<providers::ChatMessage> screen_text_messages(const ScreenTextRequest& request) {
    std::string instruction;
    if (request.mode == "roman") {
        instruction = kRomanRule;
    } else {
        // A target of nothing but spaces counts as empty.
        std::string_view target = trim_unicode(request.target);
        std::string language = target.empty() ? "English" : std::string(target);
        instruction = fill(kTranslateRule, {language, language, language});
    }
    const std::string n = std::to_string(request.items.size());
    // Written as compact JSON, so quotes and line breaks inside an item cannot be taken for the
    // end of a line. Bytes that are not valid UTF-8 become the replacement character, where the
    // default setting would throw.
    const std::string lines = json::Out(request.items).dump(-1, ' ', false, json::Out::error_handler_t::replace);
    return system_and_user(
        std::string(kScreenTextSystem),
        fill(kScreenTextUser, {request.kind == "captions" ? kCaptionsLine : kHeadingsLine, instruction, n, lines, n}));
}

Result<json::Out> convert_screen_text(const ScreenTextRequest& request, providers::ChatClient& chat) {
    const size_t n = request.items.size();
    // Nothing to convert: an empty list is returned without asking the model.
    if (n == 0) return json::Out::array();
    const AttemptPlan plan{request.provider, request.model, 0.2f, 0.1f, screen_text_budget(request.items)};
    auto answer = ask_up_to_three_times<json::Out>(
        chat, plan, screen_text_messages(request), [&](const json::Value& v) -> std::optional<json::Out> {
            const json::Value* lines = v.is_object() ? v.find("lines") : nullptr;
            // An answer with one line too many or too few is refused whole, since there would be
            // no telling which conversion belongs to which line.
            if (!lines || !lines->is_array() || lines->as_array().size() != n) return std::nullopt;
            json::Out out = json::Out::array();
            for (const auto& line : lines->as_array()) {
                if (auto text = providers::json_trimmed_text(line))
                    out.push_back(std::move(*text));
                else
                    out.push_back(nullptr);
            }
            return out;
        });
    // There are two ways to end with nothing: the request itself failed and its message is passed
    // on, or no answer was accepted.
    if (!answer) return fail(std::move(answer.error().message));
    if (!*answer) return fail("The language model did not return the lines it was asked to convert.");
    return std::move(**answer);
}

}  // namespace lumarro::direction
