// Replicate: a prediction of an official model, created with the answer held
// open until it is done ("Prefer: wait"), then followed at its status address
// until it has succeeded, failed or run out of cycles.
#include <fmt/format.h>
#include <chrono>

#include "core/clock.hpp"
#include "providers/endpoints.hpp"
#include "providers/http.hpp"
#include "providers/images/providers.hpp"
#include "providers/service_text.hpp"

namespace lumarro::images {

namespace {

constexpr int kPollTimeoutSecs = 60;
// Replicate holds a "Prefer: wait" answer open for up to 60 s. The creation
// request waits longer than that, so a prediction that finishes late in the
// hold (and is billed) is still read instead of being given up by a
// time-out of our own.
constexpr int kCreateTimeoutSecs = 90;
constexpr int kPollCycles = 60;
constexpr auto kReplicatePoll = std::chrono::milliseconds(1200);

std::string replicate_text(const json::Value& object, std::string_view key) {
    const json::Value* v = object.is_object() ? object.find(key) : nullptr;
    return v && v->is_string() ? v->as_string() : std::string();
}

// The model id ("owner/name") as address path pieces: each piece between
// slashes escaped, so an id can never step out of the models path.
std::string model_path(std::string_view model) {
    std::string out;
    for (;;) {
        size_t slash = model.find('/');
        out += http::encode_path_segment(model.substr(0, slash));
        if (slash == std::string_view::npos) return out;
        out += '/';
        model.remove_prefix(slash + 1);
    }
}

}  // namespace

Result<std::string> replicate_output(const json::Value& prediction, std::string_view body) {
    const json::Value* output = prediction.is_object() ? prediction.find("output") : nullptr;
    if (output && output->is_string()) return output->as_string();
    if (output && output->is_array()) {
        const auto& items = output->as_array();
        if (!items.empty() && items.front().is_string()) return items.front().as_string();
        return fail(unusable_picture_answer("replicate", "an empty output list", body));
    }
    return fail(unusable_picture_answer("replicate", "no output", body));
}

Result<std::string> replicate_generate(const ImageJob& job) {
    nlohmann::json input = {{"prompt", job.prompt},
                            {"aspect_ratio", job.aspect_ratio},
                            {"output_format", "png"},
                            {"num_inference_steps", 4},
                            {"disable_safety_checker", true}};
    http::Client creator = LUM_TRY(http::http_client(kCreateTimeoutSecs));
    http::Request create = http::Request::post(
        fmt::format("{}/v1/models/{}/predictions", endpoints::base("replicate"), model_path(job.model)));
    http::with_bearer(create, job.setting);
    http::with_header(create, "Prefer", "wait");
    http::with_json_body(create, sorted_body({{"input", input}}));
    create.cancelled = job.cancelled;
    auto created = creator.send(create);
    if (!created) {
        if (created.error().after_head) return fail(broken_picture_answer("replicate", created.error(), create));
        return fail(providers::request_failure_text("replicate", created.error()));
    }
    if (!created->success()) return fail(refused_picture_request("replicate", created->status, created->body));
    auto parsed = json::parse(created->body);
    if (!parsed) return fail(unusable_picture_answer("replicate", parsed.error(), created->body));
    json::Value prediction = std::move(*parsed);
    std::string body = std::move(created->body);

    http::Client poller = LUM_TRY(http::http_client(kPollTimeoutSecs));
    for (int cycle = 0;; ++cycle) {
        if (cycle == kPollCycles) return fail("replicate generation timed out");
        std::string status = replicate_text(prediction, "status");
        if (status == "succeeded") return replicate_output(prediction, body);
        if (status == "failed" || status == "canceled") {
            std::string error = replicate_text(prediction, "error");
            return fail(fmt::format("replicate generation {}: {}", status, error.empty() ? "unknown" : error));
        }
        const json::Value* urls = prediction.is_object() ? prediction.find("urls") : nullptr;
        std::string poll_url = urls ? replicate_text(*urls, "get") : std::string();
        if (poll_url.empty()) return fail(unusable_picture_answer("replicate", "no status address", body));
        // The status address comes from the answer: only web addresses are followed.
        if (!http::is_web_address(poll_url))
            return fail(unusable_picture_answer("replicate", "a status address that is not a web address", body));
        clock().sleep_for(kReplicatePoll);
        if (job.stopped()) return fail("cancelled");
        http::Request poll = http::Request::get(poll_url);
        http::with_bearer(poll, job.setting);
        poll.cancelled = job.cancelled;
        auto answer = poller.send(poll);
        if (!answer) {
            if (answer.error().after_head) return fail(broken_picture_answer("replicate", answer.error(), poll));
            return fail(providers::request_failure_text("replicate", answer.error()));
        }
        auto next = json::parse(answer->body);
        if (!next) return fail(unusable_picture_answer("replicate", next.error(), answer->body));
        prediction = std::move(*next);
        body = std::move(answer->body);
    }
}

}  // namespace lumarro::images
