/*
 * Turns narration lines into visual prompts by asking a chat model for one range of lines at a
 * time. Lines are trimmed and blank ones dropped first, and from then on each position refers to
 * that cleaned list. A queue of (start, count) ranges drives the work: a range becomes messages,
 * its answer is written at the same positions, and a range without a usable answer returns to the
 * front of the queue as two halves. The output pairs each line with the result at its index, so
 * splitting does not disturb the order.
 */
#include "direction/visual_prompts.hpp"

#include <algorithm>
#include <deque>

#include "core/utf8.hpp"
#include "direction/attempts.hpp"
#include "direction/rules_prompt.hpp"
#include "direction/shot_reader.hpp"
#include "direction/story_bible.hpp"
#include "direction/template_text.hpp"
#include "direction/vocabulary.hpp"

namespace lumarro::direction {

namespace {

constexpr size_t kBatchLines = 20;

constexpr std::string_view kVisualPromptsSystem =
    "You are a visual director storyboarding a long-form narrated video. For each numbered narration "
    "line you produce exactly ONE visual for that shot. You never rewrite, summarize or comment on "
    "the narration — you only decide what the viewer sees. Across the whole video you hold palette "
    "and lighting consistent so the shots read as one piece, and a character who recurs keeps the "
    "same look wherever they appear — but you never put a person on screen that the line does not "
    "call for. Light every picture so its subject is clearly visible: daylight, bright interiors, "
    "golden hour and well-lit rooms by default, and night, candlelight, dim or low-key light only "
    "when the line itself is about darkness or the video's look is a dark one — and even then keep "
    "the subject lit. Use only standard ASCII characters.";
// The first slot takes the whole of kVisualPromptsSystem, the second the trimmed bible.
constexpr std::string_view kBibleSystem =
    "{}\n\nSTORY BIBLE — the whole video: keep each place looking the same wherever it appears, and "
    "each stretch of the story to its mood.\n{}";
// Eight slots: characters, continuity, first number, last number, the lines, the count, the rule
// and the count again. The braces around "visuals" are no slot, as they hold text.
constexpr std::string_view kVisualPromptsUser =
    "{}{}Narration lines {}-{} of the script, in order:\n{}\n\nFor EACH of these {} lines, in the "
    "same order, produce one visual. {}\n\nReturn ONLY JSON with exactly {} items in order: {\"visuals\": "
    "[string, ...]}";
constexpr std::string_view kContinuity =
    "For continuity only — the narration just before this batch (do NOT return visuals for these):\n{}\n\n";
// Used for each mode that is neither stock footage nor "motion-graphic"; the slot takes
// narrator_rule().
constexpr std::string_view kPictureRule =
    "Each visual must be a vivid, concrete description of the shot (subject, setting, action, camera "
    "angle, lighting, mood) in one sentence. Do NOT name an art style — style is applied later. {} "
    "Keep palette and lighting consistent across shots, and a recurring character's look consistent "
    "wherever they do appear. No on-image text.";

}  // namespace

// sourceMode is read as free text and not compared with the known kinds here; visuals_messages
// gives an unknown one the picture rule.
Result<GenerateVisualsRequest> read_json(const json::Value& v, json::Tag<GenerateVisualsRequest>) {
    GenerateVisualsRequest out;
    json::Record r(v, "GenerateVisualsRequest");
    r.required("provider", out.provider)
        .required("model", out.model)
        .required("sourceMode", out.sourceMode)
        .required("narrations", out.narrations)
        .with_default("cast", out.cast, std::vector<CastMember>())
        .optional("bible", out.bible);
    LUM_CHECK(r.finish());
    return out;
}

std::vector<providers::ChatMessage> visuals_messages(const GenerateVisualsRequest& request,
                                                     const std::vector<std::string>& lines, size_t start,
                                                     size_t count) {
    std::vector<std::string> numbered;
    for (size_t k = start; k < start + count; ++k)
        numbered.push_back(fill("{}. {}", {std::to_string(k + 1), lines[k]}));
    std::string continuity;
    if (start > 0) {
        std::vector<std::string> just_before(lines.begin() + static_cast<std::ptrdiff_t>(start >= 3 ? start - 3 : 0),
                                             lines.begin() + static_cast<std::ptrdiff_t>(start));
        continuity = fill(kContinuity, {join(just_before, "\n")});
    }
    const std::string& mode = request.sourceMode;
    // Other modes get an empty text, which still fills its slot, so the number of texts stays
    // right for fill().
    const std::string characters = mode == "ai-image" ? cast_block(request.cast) : std::string();
    std::string rule;
    if (is_stock_footage(mode))
        rule = fill("Each visual must be {}.", {stock_query_rule()});
    else if (mode == "motion-graphic")
        rule = fill("Each visual must be {}.", {card_text_rule()});
    else
        rule = fill(kPictureRule, {narrator_rule()});
    std::string system(kVisualPromptsSystem);
    if (request.bible) {
        std::string_view bible = trim_unicode(*request.bible);
        // A blank bible keeps the plain system prompt instead of adding a heading with nothing
        // under it.
        if (!bible.empty()) system = fill(kBibleSystem, {kVisualPromptsSystem, bible});
    }
    const std::string n = std::to_string(count);
    return system_and_user(std::move(system),
                           fill(kVisualPromptsUser, {characters, continuity, std::to_string(start + 1),
                                                     std::to_string(start + count), join(numbered, "\n"), n, rule, n}));
}

Result<json::Out> generate_visuals(const GenerateVisualsRequest& request, providers::ChatClient& chat) {
    std::vector<std::string> lines;
    for (const auto& narration : request.narrations) {
        // Blank narrations get no entry in the output, so its indexes can differ from those of
        // request.narrations.
        std::string_view line = trim_unicode(narration);
        if (!line.empty()) lines.emplace_back(line);
    }
    // Sized up front, so each range can write straight to its own positions.
    std::vector<std::string> results(lines.size());
    std::deque<std::pair<size_t, size_t>> queue;
    // 45 lines give the ranges (0, 20), (20, 20) and (40, 5).
    for (size_t start = 0; start < lines.size(); start += kBatchLines)
        queue.emplace_back(start, std::min(kBatchLines, lines.size() - start));

    while (!queue.empty()) {
        auto [start, count] = queue.front();
        queue.pop_front();
        const AttemptPlan plan{request.provider, request.model, 0.7f, 0.4f,
                               static_cast<uint32_t>(std::min<size_t>(120 * count + 512, 16000))};
        using Visuals = std::vector<std::string>;
        auto answer = ask_up_to_three_times<Visuals>(chat, plan, visuals_messages(request, lines, start, count),
                                                     [](const json::Value& v) -> std::optional<Visuals> {
                                                         const json::Value* visuals =
                                                             v.is_object() ? v.find("visuals") : nullptr;
                                                         if (!visuals || !visuals->is_array()) return std::nullopt;
                                                         // The number of texts is not compared with count
                                                         // here: a short list is accepted and filled up
                                                         // below, while an empty one counts as no answer.
                                                         auto texts = json_text_list(*visuals);
                                                         if (texts.empty()) return std::nullopt;
                                                         return texts;
                                                     });
        // Ends the whole job, and visuals already collected are not returned. Other errors go on
        // to the halving below.
        if (!answer && answer.error().stops_work()) return fail(std::move(answer.error().message));
        if (answer && *answer) {
            Visuals& visuals = **answer;
            // Runs over count and not over the answer: surplus visuals are ignored, and with 3
            // visuals for 5 lines the last two take their narration.
            for (size_t k = 0; k < count; ++k) {
                if (k < visuals.size())
                    results[start + k] =
                        is_stock_footage(request.sourceMode) ? shorten_stock_query(visuals[k]) : std::move(visuals[k]);
                else
                    results[start + k] = lines[start + k];
            }
            continue;
        }
        // Three failed attempts: halves are planned next, a single line stands for itself.
        if (count > 1) {
            // 5 lines split into 2 and 3. The second half is pushed first so that the first ends
            // up in front and the ranges still run in script order. Each split is smaller than its
            // range, so the loop ends.
            const size_t half = count / 2;
            queue.emplace_front(start + half, count - half);
            queue.emplace_front(start, half);
        } else {
            results[start] = lines[start];
        }
    }
    json::Out out = json::Out::array();
    for (size_t i = 0; i < lines.size(); ++i) out.push_back({{"narration", lines[i]}, {"visualPrompt", results[i]}});
    return out;
}

}  // namespace lumarro::direction
