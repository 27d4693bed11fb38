/*
 * Plans the shots of a script's scenes by asking a chat model batch by batch. A worker takes a
 * range from the shared queue and hands it to direct_sequence_batches, which cuts it into batches;
 * direct_batch_request sends each one with the rules and reads the JSON answer into scenes. The
 * latest shot lines of one batch go into the message of the next, so batches within a range run in
 * order. A failure that stops the work travels up and ends the worker, while others lead to
 * smaller batches, a second pass and finally the result's list of failed scenes.
 */
#include "direction/batch_run.hpp"

#include <fmt/format.h>
#include <algorithm>

#include "direction/rules_prompt.hpp"
#include "direction/template_text.hpp"
#include "direction/vocabulary.hpp"
#include "json/value.hpp"

namespace lumarro::direction {

using providers::split_words;

// Sums field by field, so a counter added to the struct must be added here too or merged totals
// will miss it.
void DirectStats::add(const DirectStats& o) {
    calls += o.calls;
    usage.promptTokens += o.usage.promptTokens;
    usage.cachedTokens += o.usage.cachedTokens;
    usage.completionTokens += o.usage.completionTokens;
    retried += o.retried;
}

DirectionJob::DirectionJob(std::shared_ptr<const DirectRequest> r, BibleIds ids,
                           std::shared_ptr<providers::ChatClient> c)
    : request(std::move(r)), bible(std::move(ids)), chat(std::move(c)) {
    // Reads the members because the parameters were moved from above. The rules are built once,
    // and each batch of the job sends the same system message.
    rules = direct_rules_prompt(*request, bible.locations.size(), bible.characters.size());
}

namespace {

std::string lines_text(const std::vector<std::string>& lines) { return join(lines, "\n"); }

// The answer's "scenes", read; none when the answer cannot be used.
std::optional<std::vector<DirectedScene>> read_answer(const DirectionJob& job, const std::string& text) {
    auto value = json::parse(providers::extract_json_object(text));
    // Anything but an object with a non-empty "scenes" array is unusable and costs the caller one
    // attempt.
    if (!value || !value->is_object()) return std::nullopt;
    const json::Value* scenes = value->find("scenes");
    if (!scenes || !scenes->is_array() || scenes->as_array().empty()) return std::nullopt;
    std::vector<DirectedScene> out;
    out.reserve(scenes->as_array().size());
    bool any_shot = false;
    for (const auto& element : scenes->as_array()) {
        // Each element yields a scene, even one that is not an object, because callers match
        // scenes to positions by index. Dropping a bad element would shift the later scenes onto
        // the wrong positions.
        DirectedScene scene;
        if (element.is_object()) {
            const json::Value* shots = element.find("shots");
            if (shots && shots->is_array()) {
                // Items that cannot be read as a shot are skipped, and the scene keeps the rest in
                // order.
                for (const auto& item : shots->as_array())
                    if (auto shot =
                            parse_directed_shot(item, job.request->palette, job.bible.locations, job.bible.characters))
                        scene.shots.push_back(std::move(*shot));
            }
            if (const json::Value* host = element.find("host")) scene.host = read_host_plan(*host);
        }
        any_shot = any_shot || !scene.shots.empty();
        out.push_back(std::move(scene));
    }
    // An answer from which not one shot can be read plans nothing: asking
    // again is better than handing back scenes without shots as planned.
    if (!any_shot) return std::nullopt;
    return out;
}

// Fits a batch's planned scenes to its size.
void fit(std::vector<DirectedScene>& scenes, size_t size) { scenes.resize(size); }

}  // namespace

// Makes up to three attempts with the same messages and adds to stats along the way, so the cost
// of failed batches is counted too. The positions must not be empty, since the message and the
// failure text use the first and the last.
BatchResult direct_batch_request(const DirectionJob& job, const std::vector<size_t>& positions,
                                 const BatchContext& context, DirectStats& stats) {
    const DirectRequest& request = *job.request;
    const std::vector<providers::ChatMessage> messages = {
        {"system", job.rules},
        {"user", batch_message(request, job.bible, positions, context)},
    };
    // The answer budget grows with the batch: 4 scenes get 3312 tokens, and from 23 scenes on the
    // cap of 16000 applies.
    const auto budget = static_cast<uint32_t>(std::min<size_t>(700 * positions.size() + 512, 16000));
    const std::string service = providers::service_label(request.provider);
    bool ran_on = false;  // the last unusable answer was cut off at its budget
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // Checked before each attempt, so a cancelled job sends no further request; one already
        // under way is not interrupted here.
        if (job.cancelled.load()) return std::unexpected(BatchFailure{"cancelled", true, "cancelled"});
        // Counted before the call, so requests that fail are included.
        stats.calls += 1;
        auto reply = job.chat->chat(request.provider, request.model, messages, attempt == 1 ? 0.8f : 0.4f, budget);
        if (!reply) {
            const providers::LlmError& e = reply.error();
            if (e.stops_work()) return std::unexpected(BatchFailure{e.message, true, e.message});
            // An oversized request would be just as large the next time, so it is given up at once
            // without stopping the work, which lets the caller halve the batch.
            if (e.too_large || attempt == 3) return std::unexpected(BatchFailure{e.message, false, e.message});
            continue;
        }
        stats.usage.promptTokens += reply->usage.promptTokens;
        stats.usage.cachedTokens += reply->usage.cachedTokens;
        stats.usage.completionTokens += reply->usage.completionTokens;
        // Usage is added before the answer is judged, because a cut-off or unreadable answer has
        // used tokens as well.
        ran_on = reply->truncated;
        if (reply->truncated) continue;
        if (auto scenes = read_answer(job, reply->content)) return std::move(*scenes);
    }
    // Reached only when the third answer came back but was unusable, as a third failed request
    // returns above. The flag therefore describes that last answer.
    return std::unexpected(BatchFailure{
        fmt::format("The director could not plan scenes {}-{}", positions.front() + 1, positions.back() + 1), false,
        fmt::format("{}'s answers {} \u2014 try again, or pick another model in Settings.", service,
                    ran_on ? "kept running past their length limit" : "were not the plan the director asks for")});
}

std::expected<RunResult, std::string> direct_sequence_batches(const DirectionJob& job,
                                                              std::vector<std::string> on_screen,
                                                              const SceneRange& range, size_t batch) {
    // Both ends of the range are inclusive, and its start must not lie after its end. Results are
    // stored by position minus the start of the range.
    const DirectRequest& request = *job.request;
    // A batch size of zero would keep the loops below from advancing.
    const size_t b = std::max<size_t>(batch, 1);
    const size_t count = range.to - range.from + 1;
    RunResult run;
    run.scenes.resize(count);
    std::vector<bool> failed(count, false);
    // Kept for the second pass, which may return to the first scenes after on_screen has moved on.
    const std::vector<std::string> starting = on_screen;
    auto slot = [&](size_t position) -> DirectedScene& { return run.scenes[position - range.from]; };

    // Batches as start and size, in script order. The range 0 to 9 with a batch of 4 gives (0,4),
    // (4,4) and (8,2).
    std::deque<std::pair<size_t, size_t>> pending;
    for (size_t start = range.from; start <= range.to; start += b)
        pending.emplace_back(start, std::min(b, range.to - start + 1));

    // First pass.
    while (!pending.empty()) {
        auto [start, size] = pending.front();
        pending.pop_front();
        if (job.cancelled.load()) return std::unexpected(std::string("cancelled"));
        std::vector<size_t> positions(size);
        for (size_t k = 0; k < size; ++k) positions[k] = start + k;
        // The preview shows up to two scenes after the batch and may reach past the end of this
        // range.
        BatchContext context{range.card, on_screen, numbered_previews(request.scenes, start + size, 2)};
        auto planned = direct_batch_request(job, positions, context, run.stats);
        if (!planned) {
            if (planned.error().stop) return std::unexpected(std::move(planned.error().text));
            // Keeps the first reason only, even if the halves of that batch succeed later.
            if (run.why.empty()) run.why = planned.error().why;
            if (size > 1) {
                size_t half = size / 2;
                // The second half is pushed first so that the first half comes out next. After
                // (4,4) fails, the queue starts with (4,2) and (6,2), and script order is kept for
                // the on-screen lines.
                pending.emplace_front(start + half, size - half);
                pending.emplace_front(start, half);
            } else {
                // A single scene cannot be split further, so it is marked and left to the second
                // pass.
                failed[start - range.from] = true;
            }
            continue;
        }
        // The model may return too few or too many scenes. Missing ones become empty scenes, which
        // the second pass picks up, and surplus ones are dropped.
        fit(*planned, size);
        std::vector<std::pair<size_t, const DirectedScene*>> done;
        for (size_t k = 0; k < size; ++k) {
            slot(start + k) = std::move((*planned)[k]);
            failed[start + k - range.from] = false;
            // The pointers stay valid because run.scenes got its full size at the start and is not
            // resized again.
            done.emplace_back(start + k, &slot(start + k));
        }
        // A batch that gave no lines keeps the earlier ones, so the next batch still has something
        // to continue from.
        if (auto lines = recent_shot_lines(done); !lines.empty()) on_screen = std::move(lines);
    }

    // Second pass over the scenes still without shots.
    std::vector<size_t> empty;
    // Takes in both the scenes whose request failed and those that came back without shots.
    for (size_t p = range.from; p <= range.to; ++p)
        if (slot(p).shots.empty()) empty.push_back(p);
    for (size_t at = 0; at < empty.size(); at += b) {
        if (job.cancelled.load()) return std::unexpected(std::string("cancelled"));
        // These positions need not be neighbours; batch_message then lists the scene numbers one
        // by one.
        std::vector<size_t> positions(empty.begin() + static_cast<std::ptrdiff_t>(at),
                                      empty.begin() + static_cast<std::ptrdiff_t>(std::min(at + b, empty.size())));
        run.stats.retried += static_cast<uint32_t>(positions.size());
        std::vector<std::pair<size_t, const DirectedScene*>> planned_before;
        // Gathers the scenes with shots before the first position of this batch, including those
        // filled in by earlier rounds of this pass.
        for (size_t p = range.from; p < positions.front(); ++p)
            if (!slot(p).shots.empty()) planned_before.emplace_back(p, &slot(p));
        auto before = recent_shot_lines(planned_before);
        // With nothing planned before it in this range, the batch continues from the lines the
        // range began with.
        if (before.empty()) before = starting;
        BatchContext context{range.card, std::move(before), numbered_previews(request.scenes, positions.back() + 1, 2)};
        auto planned = direct_batch_request(job, positions, context, run.stats);
        if (!planned) {
            if (planned.error().stop) return std::unexpected(std::move(planned.error().text));
            if (run.why.empty()) run.why = planned.error().why;
            // There is no halving in this pass; the whole batch is marked and the loop goes on to
            // the next one.
            for (size_t p : positions) failed[p - range.from] = true;
            continue;
        }
        // The answer is not resized here, so the second bound guards against one that is shorter
        // than the request.
        for (size_t k = 0; k < positions.size() && k < planned->size(); ++k) {
            slot(positions[k]) = std::move((*planned)[k]);
            failed[positions[k] - range.from] = false;
        }
    }

    std::vector<std::pair<size_t, const DirectedScene*>> all;
    for (size_t p = range.from; p <= range.to; ++p) {
        all.emplace_back(p, &slot(p));
        // A failure mark alone is not enough: the scene must also have no shots to be reported as
        // failed.
        if (failed[p - range.from] && slot(p).shots.empty()) run.failed.push_back(p);
    }
    // Taken from the whole range in script order, so scenes filled in by the second pass count as
    // well.
    run.lines = recent_shot_lines(all);
    return run;
}

RangeQueue::RangeQueue(size_t count) {
    for (size_t i = 0; i < count; ++i) positions_.push_back(i);
}

// Hands out each position once, lowest first, under the lock, so several workers can share one
// queue.
std::optional<size_t> RangeQueue::take() {
    std::lock_guard lock(m_);
    if (positions_.empty()) return std::nullopt;
    size_t front = positions_.front();
    positions_.pop_front();
    return front;
}

// Takes ranges until the queue is empty. The queue must not hold more positions than there are
// ranges, because each position is used as an index.
std::expected<std::vector<std::pair<size_t, RunResult>>, std::string> planning_worker(
    const DirectionJob& job, RangeQueue& queue, const std::vector<SceneRange>& ranges, size_t batch) {
    std::vector<std::pair<size_t, RunResult>> done;
    while (auto position = queue.take()) {
        // Only the first range continues from what the request says was on screen. Later ranges
        // start with no lines, so no range has to wait for the one before it.
        std::vector<std::string> on_screen = *position == 0 ? job.request->before : std::vector<std::string>();
        auto run = direct_sequence_batches(job, std::move(on_screen), ranges[*position], batch);
        // An error drops the ranges this worker has already finished.
        if (!run) return std::unexpected(std::move(run).error());
        // The position goes with the result because one worker may get ranges that are not
        // adjacent.
        done.emplace_back(*position, std::move(*run));
    }
    return done;
}

// ---- texts --------------------------------------------------------------------

std::string numbered_words(std::string_view narration, const std::vector<uint64_t>& word_ms) {
    const auto words = split_words(narration);
    // Times are used only when there is exactly one per word; otherwise the words are numbered
    // without them.
    const bool marks = word_ms.size() == words.size();
    std::string out;
    uint64_t second = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        // A mark appears when a word starts in a later whole second than the last mark. Starts of
        // 0, 400, 1200 and 3100 ms give "[0]a [1]b (1s) [2]c (3s) [3]d", and second 0 is not
        // marked.
        if (marks && word_ms[i] / 1000 > second) {
            second = word_ms[i] / 1000;
            out += fmt::format("({}s) ", second);
        }
        out += fmt::format("[{}]{} ", i, words[i]);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string scene_line(size_t position, const DirectSceneInput& scene) {
    const uint32_t max = scene.maxShots == 0 ? 1 : scene.maxShots;
    // Zero counts as one shot, and a minimum above the maximum is lowered to it, so 5 and 3 read
    // as "3" while 2 and 3 read as "2-3".
    const uint32_t min = scene.minShots == 0 ? 1 : std::min(scene.minShots, max);
    std::string shots = min == max ? fmt::format("{}", max) : fmt::format("{}-{}", min, max);
    std::string editor = scene.note ? fmt::format(", editor: {}", *scene.note) : "";
    return fmt::format("{}. [{:.1f}s, needs {} shots{}] {}", position + 1,
                       static_cast<double>(scene.durationMs) / 1000.0, shots, editor,
                       numbered_words(scene.narration, scene.wordMs));
}

std::string batch_message(const DirectRequest& request, const BibleIds& bible, const std::vector<size_t>& positions,
                          const BatchContext& context) {
    // Each optional section carries its own blank line at the end, so a missing one leaves no gap
    // in the message.
    std::string where = context.where ? fill("Where we are in the story: {}\n\n", {*context.where}) : "";
    std::string before =
        context.before.empty()
            ? ""
            : fill("Just before these scenes, already on screen (continue from it; do not repeat it):\n{}\n\n",
                   {lines_text(context.before)});
    std::string after = context.after.empty() ? ""
                                              : fill("Coming up next \u2014 context only, do NOT plan these:\n{}\n\n",
                                                     {lines_text(context.after)});
    // Positions count from zero but the model sees them from one: 3, 4, 5 read "Scenes 4-6", while
    // 3 and 7 read "Scenes 4, 8".
    bool consecutive = true;
    for (size_t k = 1; k < positions.size(); ++k)
        if (positions[k] != positions[k - 1] + 1) consecutive = false;
    std::string span;
    if (consecutive) {
        span = fmt::format("Scenes {}-{}", positions.front() + 1, positions.back() + 1);
    } else {
        std::vector<std::string> numbers;
        for (size_t p : positions) numbers.push_back(fmt::format("{}", p + 1));
        span = "Scenes " + join(numbers, ", ");
    }
    std::vector<std::string> lines;
    lines.reserve(positions.size());
    for (size_t p : positions) lines.push_back(scene_line(p, request.scenes[p]));
    const std::string count = fmt::format("{}", positions.size());

    const auto& palette = request.palette;
    // The answer format offers the card fields only when the palette allows them, and the same
    // holds for the graphics, the story ids and the host below.
    std::string card = palette_has(palette, "motion-graphic")
                           ? ", \"template\": string, \"icon\"?: string, \"emphasis\"?: string, \"backdrop\"?: "
                             "string, \"entrance\"?: string, \"items\"?: [string], \"kicker\"?: string, \"sub\"?: "
                             "string"
                           : "";
    std::string graphics;
    for (std::string_view kind : {"chart", "map", "timeline", "figures"})
        if (palette_has(palette, kind)) graphics += fill(", \"{}\"?: object", {kind});
    const bool locations = !bible.locations.empty(), characters = !bible.characters.empty();
    std::string_view ids = locations && characters ? ", \"loc\"?: string, \"cast\"?: [string]"
                           : locations             ? ", \"loc\"?: string"
                           : characters            ? ", \"cast\"?: [string]"
                                                   : "";
    std::string_view host = request.host ? ", \"host\": {\"on\": boolean, \"place\"?: string, \"beats\"?: [{\"s\": "
                                           "number, \"pose\"?: string, \"mood\"?: string}]}"
                                         : "";
    // The JSON braces stand single here, which fmt::format would reject. The values must follow
    // the order of the placeholders; the host comes last because it belongs to the scene, where
    // read_answer looks for it, not to a shot.
    return fill(
        "{}{}{}{}, each with the time it runs for and the shots it needs:\n{}\n\nFor EACH of these {} scenes, in "
        "the same order, return its shots.\n\nReturn ONLY JSON with exactly {} scenes in order:\n{\"scenes\": "
        "[{\"shots\": [{\"from\": number, \"footage\": string, \"visual\": string{}{}{}}]{}}]}",
        {where, before, after, span, join(lines, "\n"), count, count, card, graphics, ids, host});
}

std::vector<std::string> numbered_previews(const std::vector<DirectSceneInput>& scenes, size_t first, size_t count) {
    std::vector<std::string> out;
    // A start past the last scene gives an empty list, so callers need no check at the end of the
    // script.
    for (size_t p = first; p < scenes.size() && out.size() < count; ++p) {
        auto words = split_words(scenes[p].narration);
        // Noted before the cut, since the word count afterwards no longer tells whether anything
        // was left out.
        bool more = words.size() > 40;
        if (more) words.resize(40);
        out.push_back(fmt::format("{}. {}{}", p + 1, join(words, " "), more ? " ..." : ""));
    }
    return out;
}

std::vector<std::string> recent_shot_lines(const std::vector<std::pair<size_t, const DirectedScene*>>& scenes) {
    std::vector<std::string> out;
    for (const auto& [position, scene] : scenes)
        for (const auto& shot : scene->shots) {
            auto words = split_words(shot.visual);
            // Long descriptions are cut to 20 words to keep the context in the next message short.
            if (words.size() > 20) words.resize(20);
            std::string loc = shot.loc ? fmt::format(" @{}", *shot.loc) : "";
            out.push_back(fmt::format("- scene {} [{}{}] {}", position + 1, shot.footage, loc, join(words, " ")));
        }
    // Keeps the last three shots, not scenes, so the caller must pass the scenes in script order.
    if (out.size() > 3) out.erase(out.begin(), out.end() - 3);
    return out;
}

}  // namespace lumarro::direction
