/*
 * Polls the status address of a speech job until an answer rule says that it finished or failed.
 * poll_task_once makes a single request and sorts its failure into fatal or passing; poll_task
 * repeats it, counts the passing failures and hands each readable answer to the rule. The rule
 * alone knows a service's answer format, so the loop here stays the same for each service.
 */
#include "providers/speech/task_poll.hpp"

#include <fmt/format.h>
#include <cstdio>

#include "core/clock.hpp"
#include "providers/http.hpp"
#include "providers/service_text.hpp"

namespace lumarro::speech {

namespace {

// The fifth miss in a row ends the polling, so at most four backoffs are waited through: 2 + 4 + 8
// + 16 = 30 seconds.
constexpr uint32_t kMissesAllowed = 5;
constexpr std::chrono::seconds kRunningWait{2};

// What a poll asks for, and what a user can do when it cannot be read.
constexpr std::string_view kPolled = "the state of the job";
constexpr std::string_view kPollAdvice = "try again in a few minutes.";

// True for the empty string as well, where find_first_not_of also gives npos.
bool blank(std::string_view s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

}  // namespace

std::expected<json::Value, PollFailure> poll_task_once(std::string_view label, const std::string& url,
                                                       const PollAuth& auth, const PollStatusText& status_text,
                                                       std::function<bool()> cancelled) {
    auto client = http::http_client(30);
    if (!client) return std::unexpected(PollFailure{client.error(), true});
    auto request = http::Request::get(url);
    if (auth.kind == PollAuth::Kind::Bearer) {
        http::with_bearer(request, auth.secret);
    } else {
        http::with_secret_header(request, "xi-api-key", auth.secret);
    }
    request.cancelled = std::move(cancelled);
    auto answer = client->send(request);
    if (!answer)
        return std::unexpected(PollFailure{
            providers::failed_exchange_text(label, answer.error(), kPolled, request.answer_cap, kPollAdvice), false});
    if (!answer->success()) {
        // Too many requests (429) and server errors may clear up by themselves, so they count as
        // misses. Another refusal, such as 401 or 404, is fatal.
        bool passing = answer->status == 429 || (answer->status >= 500 && answer->status <= 599);
        // An empty std::function tests false, which selects the default sentence.
        std::string text = status_text
                               ? status_text(answer->status, answer->body)
                               : providers::refused_request_text(label, answer->status, answer->body, kPollAdvice);
        return std::unexpected(PollFailure{std::move(text), !passing});
    }
    auto parsed = json::parse(answer->body);
    if (blank(answer->body) || !parsed) {
        // parsed.error() is read only for a body that is not blank, and then the parse has failed,
        // so the error exists.
        std::string detail = blank(answer->body) ? "an empty answer" : parsed.error();
        return std::unexpected(
            PollFailure{providers::unusable_answer_text(label, kPolled, kPollAdvice, detail, answer->body), false});
    }
    return std::move(*parsed);
}

Result<std::string> poll_task(std::string_view label, const std::string& url, std::string_view task_id,
                              const PollAuth& auth, std::chrono::seconds budget, const TaskRule& rule) {
    const auto start = clock().now();
    uint32_t misses = 0;
    while (true) {
        // Checked before each poll, not during one, so a slow request can end after the budget. A
        // budget of zero returns without a single poll.
        if (clock().now() - start >= budget) {
            return fail(
                fmt::format("{0}: still generating after {1}s (task {2}). It may yet finish on {0}'s side and "
                            "use credits \u2014 check your {0} history before retrying",
                            label, budget.count(), task_id));
        }
        auto answer = poll_task_once(label, url, auth);
        if (!answer) {
            if (answer.error().fatal) return fail(answer.error().text);
            ++misses;
            if (misses >= kMissesAllowed) return fail(fmt::format("{} (after {} tries)", answer.error().text, misses));
            std::fprintf(stderr, "%s\n",
                         fmt::format("{} poll miss {}: {}", label, misses, answer.error().text).c_str());
            http::retry_backoff(misses);
            continue;
        }
        // Only misses in a row count: four misses, one readable answer and four more misses do not
        // end the polling.
        misses = 0;
        TaskState state = rule(*answer);
        if (auto* failed = std::get_if<TaskFailed>(&state)) return fail(fmt::format("{}: {}", label, failed->message));
        if (auto* finished = std::get_if<TaskFinished>(&state)) return std::move(finished->audio_url);
        // Reached only for TaskRunning, as the other two states have returned above.
        clock().sleep_for(kRunningWait);
    }
}

}  // namespace lumarro::speech
