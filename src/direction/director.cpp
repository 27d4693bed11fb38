/*
 * Gives every scene of a request a slot and fills the slots from batches or runs, whatever order
 * they finish in. direct_scenes prepares the notes, puts the request into a shared DirectionJob
 * and picks plain_mode or planning_mode; both collect into an Answer, which answer_json turns into
 * the reply. A failed batch leaves its scenes marked, while an error that stops the work ends the
 * command and drops what was planned so far. Answer is touched by the command's own thread alone:
 * workers hand their results over through the locked queue in Workers.
 */
#include "direction/director.hpp"

#include <fmt/format.h>
#include <condition_variable>
#include <mutex>
#include <variant>

#include "core/panic.hpp"
#include "core/runtime.hpp"
#include "core/utf8.hpp"
#include "direction/key_tier.hpp"
#include "direction/scene_notes.hpp"
#include "direction/story_bible.hpp"
#include "direction/template_text.hpp"

namespace lumarro::direction {

namespace {

constexpr size_t kPlainBatch = 5;
constexpr size_t kMaxWorkers = 3;

// The results gathered so far. slots and failed have one entry per scene of the request and share
// the same positions.
struct Answer {
    std::vector<DirectedScene> slots;
    DirectStats stats;
    std::vector<bool> failed;
    std::optional<std::string> first_failure;

    explicit Answer(size_t scenes) : slots(scenes), failed(scenes, false) {}

    // Places a run by the position of its range, so runs may be taken in any order. The scenes in
    // run.scenes count from range.from, but run.failed holds positions in the whole request. The
    // first failure seen is kept; with several workers that is the first to arrive, not the one
    // earliest in the narration.
    void take_run(const SceneRange& range, RunResult& run) {
        for (size_t k = 0; k < run.scenes.size(); ++k) slots[range.from + k] = std::move(run.scenes[k]);
        for (size_t p : run.failed) failed[p] = true;
        if (!run.failed.empty() && !first_failure)
            first_failure = !run.why.empty() ? run.why
                                             : fmt::format("The director could not plan scenes {}-{}",
                                                           run.failed.front() + 1, run.failed.back() + 1);
        stats.add(run.stats);
    }
};

json::Out stats_json(const DirectStats& s) {
    json::Out o = json::Out::object();
    o["calls"] = s.calls;
    o["usage"] = {{"promptTokens", s.usage.promptTokens},
                  {"cachedTokens", s.usage.cachedTokens},
                  {"completionTokens", s.usage.completionTokens}};
    o["batch"] = s.batch;
    o["parallel"] = s.parallel;
    o["retried"] = s.retried;
    o["tier"] = s.tier;
    return o;
}

// A scene is listed as failed only if it was marked and has no shots. When no scene has shots and
// none was marked, the reply is still a normal answer.
Result<json::Out> answer_json(const Answer& a) {
    json::Out scenes = json::Out::array();
    std::vector<size_t> failed;
    bool any_planned = false;
    for (size_t i = 0; i < a.slots.size(); ++i) {
        scenes.push_back(to_json(a.slots[i]));
        if (!a.slots[i].shots.empty()) any_planned = true;
        if (a.failed[i] && a.slots[i].shots.empty()) failed.push_back(i);
    }
    // Nothing planned at all because every batch failed is a failure, not
    // an answer of empty scenes.
    if (!any_planned && !failed.empty())
        return fail(fill("The director could not plan any scene: {}", {a.first_failure.value_or("")}));
    json::Out o = json::Out::object();
    o["scenes"] = std::move(scenes);
    o["stats"] = stats_json(a.stats);
    if (!failed.empty()) o["failed"] = failed;
    // Why those scenes were left out, for the user to read beside the gap.
    if (!failed.empty() && a.first_failure) o["failure"] = *a.first_failure;
    return o;
}

// Works through a queue of (start, size) batches without story context. Twelve scenes give (0,5),
// (5,5) and (10,2).
Result<json::Out> plain_mode(DirectionJob& job, Answer& answer) {
    const auto& request = *job.request;
    answer.stats.batch = kPlainBatch;
    answer.stats.parallel = 1;
    std::deque<std::pair<size_t, size_t>> queue;
    for (size_t start = 0; start < request.scenes.size(); start += kPlainBatch)
        queue.emplace_back(start, std::min(kPlainBatch, request.scenes.size() - start));
    while (!queue.empty()) {
        auto [start, size] = queue.front();
        queue.pop_front();
        std::vector<size_t> positions(size);
        for (size_t k = 0; k < size; ++k) positions[k] = start + k;
        auto planned = direct_batch_request(job, positions, BatchContext{}, answer.stats);
        if (!planned) {
            // This return discards the slots already filled; failures without the stop flag go on
            // to the splitting below.
            if (planned.error().stop) return fail(std::move(planned.error().text));
            // Kept even if the smaller batches then succeed; answer_json shows it only when some
            // scene ends up failed.
            if (!answer.first_failure) answer.first_failure = planned.error().why;
            if (size > 1) {
                size_t half = size / 2;
                // The second half is pushed first so that the first half ends up in front and the
                // scenes stay in order. A failing (0,5) becomes (0,2) and then (2,3). Sizes shrink
                // until a single scene fails by itself, so the loop ends.
                queue.emplace_front(start + half, size - half);
                queue.emplace_front(start, half);
            } else {
                answer.failed[start] = true;
            }
            continue;
        }
        // Makes the reply as long as the batch: surplus scenes are cut, and missing ones become
        // empty scenes, so the loop below cannot read past the end.
        planned->resize(size);
        for (size_t k = 0; k < size; ++k) {
            answer.slots[start + k] = std::move((*planned)[k]);
            answer.failed[start + k] = false;
        }
    }
    answer.stats.tier = std::string(tier_text(key_tier(request.provider, request.model).tier));
    return answer_json(answer);
}

// What one worker task answered.
struct WorkerDone {
    std::variant<std::vector<std::pair<size_t, RunResult>>, std::string> result;
    bool panicked = false;
};

// The meeting point of the command and its workers; shared, so that workers
// that are still running after the command has answered stay valid.
struct Workers {
    std::mutex m;
    std::condition_variable cv;
    std::deque<WorkerDone> done;
};

// Starts up to three workers that share one queue of ranges, then collects one WorkerDone from
// each. Everything a worker uses is held by shared pointers copied into its task, because an early
// return here leaves the other workers running.
Result<json::Out> parallel_runs(const std::shared_ptr<DirectionJob>& job, const std::vector<SceneRange>& ranges_in,
                                size_t batch, Answer& answer) {
    auto ranges = std::make_shared<const std::vector<SceneRange>>(ranges_in);
    auto queue = std::make_shared<RangeQueue>(ranges->size());
    auto workers = std::make_shared<Workers>();
    const size_t count = std::min(ranges->size(), kMaxWorkers);
    for (size_t w = 0; w < count; ++w) {
        task_pool().post([job, ranges, queue, workers, batch] {
            WorkerDone done;
            try {
                auto r = planning_worker(*job, *queue, *ranges, batch);
                // Each worker answers with pairs of a range's position and its run, or with the
                // text of the error that ended it.
                if (r)
                    done.result = std::move(*r);
                else
                    done.result = std::move(r).error();
            } catch (...) {
                // A worker has to post a result even after an exception: the command waits for
                // exactly `count` of them and would otherwise wait forever.
                std::string what = report_panic(std::current_exception(), "director");
                done.result = fmt::format("task panicked with message {}", json_quote_for_panic(what));
                done.panicked = true;
            }
            std::lock_guard lock(workers->m);
            workers->done.push_back(std::move(done));
            workers->cv.notify_all();
        });
    }
    for (size_t joined = 0; joined < count; ++joined) {
        WorkerDone done;
        {
            std::unique_lock lock(workers->m);
            // The condition is tested under the lock, so a result posted before the wait begins is
            // not missed.
            workers->cv.wait(lock, [&] { return !workers->done.empty(); });
            done = std::move(workers->done.front());
            workers->done.pop_front();
        }
        if (auto* text = std::get_if<std::string>(&done.result)) {
            // The workers still running stop before their next request.
            job->cancelled.store(true);
            if (done.panicked) return fail(fill("the director stopped unexpectedly: {}", {*text}));
            return fail(std::move(*text));
        }
        for (auto& [position, run] : std::get<0>(done.result)) answer.take_run((*ranges)[position], run);
    }
    return answer_json(answer);
}

// Sizes the batches from the key's tier and limits and the estimated length of the prompt, then
// directs the ranges in parallel or one after another. A paid key with a single range takes the
// serial path, since there is nothing to share out.
Result<json::Out> planning_mode(const std::shared_ptr<DirectionJob>& job, Answer& answer) {
    const auto& request = *job->request;
    const TierReading reading = key_tier(request.provider, request.model);
    const uint32_t fixed = fixed_prompt_tokens(job->rules.size());
    const uint32_t per_scene = per_scene_tokens(request.scenes);
    const uint32_t reasoning = providers::is_reasoning_model(request.model) ? 1024 : 0;
    std::optional<uint32_t> tpm = reading.limits ? reading.limits->tpm : std::nullopt;
    const auto batch = static_cast<size_t>(batch_size_for_key(reading.tier, tpm, fixed, per_scene, reasoning));
    const size_t parallel = reading.tier == KeyTier::Paid ? kMaxWorkers : 1;
    const auto ranges = scene_ranges(request.sequences, request.scenes.size());

    answer.stats.batch = static_cast<uint32_t>(batch);
    answer.stats.parallel = static_cast<uint32_t>(std::min(parallel, ranges.size()));
    answer.stats.tier = std::string(tier_text(reading.tier));

    if (reading.tier == KeyTier::Paid && ranges.size() > 1) return parallel_runs(job, ranges, batch, answer);

    // In the serial path each range starts from the lines the previous one left, and the first
    // from request.before. Moving run->lines out ahead of take_run is fine because take_run does
    // not read them.
    std::vector<std::string> on_screen = request.before;
    for (const auto& range : ranges) {
        auto run = direct_sequence_batches(*job, std::move(on_screen), range, batch);
        if (!run) return fail(std::move(run).error());
        on_screen = std::move(run->lines);
        answer.take_run(range, *run);
    }
    return answer_json(answer);
}

}  // namespace

// Card positions count from 0 and `to` is inclusive. For 10 scenes, cards 0-3 and 4-9 are
// accepted; 0-3 and 5-9 leave a gap, so all cards are dropped for one range 0-9. The fallback
// computes scenes - 1, so there must be at least one scene. A blank card text becomes no card, but
// its range stays.
std::vector<SceneRange> scene_ranges(const std::vector<SequenceCard>& cards, size_t scenes) {
    std::vector<SceneRange> out;
    uint64_t expected = 0;
    bool valid = !cards.empty();
    for (const auto& card : cards) {
        if (card.from != expected || card.to < card.from || card.to >= scenes) {
            valid = false;
            break;
        }
        std::string_view text = trim_unicode(card.card);
        out.push_back({text.empty() ? std::nullopt : std::optional<std::string>(text), card.from, card.to});
        expected = card.to + 1;
    }
    if (!valid || expected != scenes) return {SceneRange{std::nullopt, 0, scenes - 1}};
    return out;
}

// Estimates one token per four bytes, rounded up, plus a flat 250: 1001 bytes give 251 + 250 =
// 501.
uint32_t fixed_prompt_tokens(size_t rules_bytes) {
    auto l = static_cast<uint32_t>(rules_bytes);
    return l / 4 + (l % 4 != 0 ? 1 : 0) + 250;
}

// For each scene adds a quarter of its bytes, rounded up, two per word and 20, then averages and
// adds 60. One scene of 50 bytes and 9 words gives 13 + 18 + 20 = 51, so 111. The list must not be
// empty, because the sum is divided by its length; direct_scenes returns earlier in that case.
uint32_t per_scene_tokens(const std::vector<DirectSceneInput>& scenes) {
    uint32_t sum = 0;
    for (const auto& s : scenes) {
        auto b = static_cast<uint32_t>(s.narration.size());
        auto w = static_cast<uint32_t>(providers::split_words(s.narration).size());
        sum += b / 4 + (b % 4 != 0 ? 1 : 0) + 2 * w + 20;
    }
    return sum / static_cast<uint32_t>(scenes.size()) + 60;
}

Result<json::Out> direct_scenes(DirectRequest request, std::shared_ptr<providers::ChatClient> chat) {
    if (request.scenes.empty()) {
        Answer empty(0);
        return answer_json(empty);
    }
    if (request.palette.empty()) return fail("The director has no footage types to choose from.");
    // The notes are rewritten while the request can still be changed; the job holds it as const.
    // The bible ids and the context flag are also read before the request is moved away.
    rewrite_scene_notes(request.scenes, request.palette);
    BibleIds bible = bible_id_lists(request.bible);
    const bool planning = request.context;
    auto job = std::make_shared<DirectionJob>(std::make_shared<const DirectRequest>(std::move(request)),
                                              std::move(bible), std::move(chat));
    Answer answer(job->request->scenes.size());
    if (planning) return planning_mode(job, answer);
    return plain_mode(*job, answer);
}

}  // namespace lumarro::direction
