#pragma once
// Polling a speech task until its audio is ready, shared by the services that
// work by tasks (ai33, genaipro). Waits run on the process clock, so tests
// pass minutes of polling in virtual time.

#include <chrono>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "core/result.hpp"
#include "json/value.hpp"

namespace lumarro::speech {

// How a poll authenticates.
struct PollAuth {
    enum class Kind { XiApiKey, Bearer };
    Kind kind;
    std::string secret;
};

// What an answer rule makes of one status answer.
struct TaskFinished {
    std::string audio_url;
};
struct TaskFailed {
    std::string message;
};
struct TaskRunning {};
using TaskState = std::variant<TaskFinished, TaskFailed, TaskRunning>;
using TaskRule = std::function<TaskState(const json::Value&)>;

// One poll's failure: fatal ones end the polling at once, the others count as misses.
struct PollFailure {
    std::string text;
    bool fatal = false;
};

// The sentence of a refused status answer: by default
// providers::refused_request_text.
using PollStatusText = std::function<std::string(long status, std::string_view body)>;

// One GET of the status address with a 30 s client; `cancelled` is polled
// while the request runs.
std::expected<json::Value, PollFailure> poll_task_once(std::string_view label, const std::string& url,
                                                       const PollAuth& auth, const PollStatusText& status_text = {},
                                                       std::function<bool()> cancelled = {});

// Polls every 2 s while the task runs, backs off 2, 4, 8, 16 s after a miss
// and gives up at the fifth miss in a row or when `budget` has passed since
// the first poll. Answers the audio address. `task_id` names the task in the
// sentence of a spent budget.
Result<std::string> poll_task(std::string_view label, const std::string& url, std::string_view task_id,
                              const PollAuth& auth, std::chrono::seconds budget, const TaskRule& rule);

}  // namespace lumarro::speech

namespace lumarro::speech {

// The answer rules of the two task services.
TaskState ai33_task_state(const json::Value& answer);
TaskState genaipro_task_state(const json::Value& answer);

// genaipro's engine and model id from the model text "engine:model".
struct GenaiproModel {
    bool max = false;  // the "max" engine; else "labs"
    std::string id;
};
GenaiproModel genaipro_model(std::string_view model);

}  // namespace lumarro::speech
