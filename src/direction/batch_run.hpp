#pragma once
// The director's batches: one chat request plans a handful of scenes, with
// the rules prompt as the system message and a batch message that lists the
// scenes with their numbered words, length, shot counts and editor notes,
// followed by the JSON shape of the answer. A run directs one range of
// scenes batch by batch, telling the model what was just on screen and what
// comes next, splits a batch that fails in two, and plans the scenes left
// without shots once more. Planning workers take ranges from a shared queue.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "direction/request.hpp"
#include "direction/shot_reader.hpp"
#include "direction/story_bible.hpp"
#include "providers/llm_chat.hpp"

namespace lumarro::direction {

// What the model is told around a batch.
struct BatchContext {
    std::optional<std::string> where;  // the range's card
    std::vector<std::string> before;   // lines on screen just before the batch
    std::vector<std::string> after;    // what comes next, not to be planned
};

// The statistics of one command run (all sums wrap at 32 bits).
struct DirectStats {
    uint32_t calls = 0;  // chat requests sent, every attempt counted
    providers::LlmUsage usage;
    uint32_t batch = 0;
    uint32_t parallel = 0;
    uint32_t retried = 0;  // scenes planned again in second passes
    std::string tier;

    // Adds the counters of another record.
    void add(const DirectStats& other);
};

// One run of consecutive scenes (0-based, `to` inclusive).
struct SceneRange {
    std::optional<std::string> card;
    size_t from = 0;
    size_t to = 0;
};

// Everything the batches of one command run share, read-only, with the
// flag that tells workers still running that the command has ended.
struct DirectionJob {
    std::shared_ptr<const DirectRequest> request;
    BibleIds bible;
    std::shared_ptr<providers::ChatClient> chat;
    std::string rules;  // the system message, the same for every batch
    std::atomic<bool> cancelled{false};

    DirectionJob(std::shared_ptr<const DirectRequest> r, BibleIds ids, std::shared_ptr<providers::ChatClient> c);
};

// A batch that planned nothing: the sentence, and whether the whole command
// must stop (a spent key or a failure that no retry can mend).
struct BatchFailure {
    std::string text;
    bool stop = false;
    // Why, as the user reads it: the service's own failure, or what was wrong
    // with its answers, naming the service and what to do.
    std::string why;
};

using BatchResult = std::expected<std::vector<DirectedScene>, BatchFailure>;

// Plans the scenes at these positions; answers one scene per element of the
// model's "scenes" list. An answer that is cut off, not JSON, without a
// non-empty "scenes" list or without a single readable shot uses up one of
// three attempts.
BatchResult direct_batch_request(const DirectionJob& job, const std::vector<size_t>& positions,
                                 const BatchContext& context, DirectStats& stats);

// The planned scenes of a range, in scene order, the lines left on screen at
// its end, the run's counters and the scenes whose batches failed and that
// stayed without shots.
struct RunResult {
    std::vector<DirectedScene> scenes;
    std::vector<std::string> lines;
    DirectStats stats;
    std::vector<size_t> failed;
    std::string why;  // why the first failed batch failed (BatchFailure::why)
};

// Directs one range in batches of `batch` scenes; the failure text of a
// batch that must stop the command ends the run.
std::expected<RunResult, std::string> direct_sequence_batches(const DirectionJob& job,
                                                              std::vector<std::string> on_screen,
                                                              const SceneRange& range, size_t batch);

// The shared first-in-first-out queue of range positions.
class RangeQueue {
public:
    explicit RangeQueue(size_t count);
    std::optional<size_t> take();

private:
    std::mutex m_;
    std::deque<size_t> positions_;
};

// A worker of planning mode: directs ranges from the queue until it is empty
// (the range at position 0 starting from the request's `before`, the others
// from nothing on screen); answers the (position, result) pairs in the order
// it ran them, or the first failure text.
std::expected<std::vector<std::pair<size_t, RunResult>>, std::string> planning_worker(
    const DirectionJob& job, RangeQueue& queue, const std::vector<SceneRange>& ranges, size_t batch);

// "[0]The [1]war [2]began (1s) [3]in ...": the words numbered from 0, with a
// mark where the spoken second advances (only when there is one time per word).
std::string numbered_words(std::string_view narration, const std::vector<uint64_t>& word_ms);
// "4. [6.5s, needs 2-3 shots, editor: ...] [0]The ..." for the scene at a position.
std::string scene_line(size_t position, const DirectSceneInput& scene);
// The user message of a batch.
std::string batch_message(const DirectRequest& request, const BibleIds& bible, const std::vector<size_t>& positions,
                          const BatchContext& context);
// "12. The convoy left ..." for up to `count` scenes from `first` on (40 words at most each).
std::vector<std::string> numbered_previews(const std::vector<DirectSceneInput>& scenes, size_t first, size_t count);
// "- scene 5 [ai-image @L2] A crowded ..." for the last three shots of these scenes.
std::vector<std::string> recent_shot_lines(const std::vector<std::pair<size_t, const DirectedScene*>>& scenes);

}  // namespace lumarro::direction
