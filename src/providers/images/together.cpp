// Together AI: one image-generation request, repeated after busy and failing
// answers (408, 429, 5xx) with growing waits, the service's own wait hints
// and a small jitter, within 300 s of waiting in all.
#include <fmt/format.h>
#include <chrono>

#include "providers/endpoints.hpp"
#include "providers/http.hpp"
#include "providers/images/providers.hpp"
#include "providers/ratelimit.hpp"
#include "providers/service_text.hpp"

namespace lumarro::images {

namespace {

constexpr int kTogetherTimeoutSecs = 120;
using providers::Seconds;

bool retried_status(long status) { return status == 408 || status == 429 || (status >= 500 && status <= 599); }

// Up to a second of jitter from the wall clock, so parallel jobs do not retry in step.
Seconds jitter() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    // A clock set before 1970 would give a negative remainder, and the jitter would then shorten
    // the wait.
    if (since.count() < 0) return Seconds(0);
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() % 1'000'000'000;
    return std::chrono::milliseconds(nanos % 1000);
}

}  // namespace

nlohmann::json together_body(const ImageJob& job) {
    PictureSize size = picture_size(job.aspect_ratio);
    nlohmann::json body = {
        {"model", job.model}, {"prompt", job.prompt}, {"width", size.width}, {"height", size.height}, {"n", 1}};
    // Both tests are case-sensitive. A name that ends in "FLUX.2-pro" gets no "steps" at all, one
    // that contains "Lightning" gets 5 and the others get 28.
    if (!job.model.ends_with("FLUX.2-pro")) body["steps"] = job.model.find("Lightning") != std::string::npos ? 5 : 28;
    return body;
}

// Returns text in the form answer_bytes takes: a web address or a data URL. When the answer holds
// both, the address wins.
Result<std::string> together_picture(std::string_view body) {
    auto parsed = json::parse(body);
    if (!parsed) return fail(unusable_picture_answer("together", parsed.error(), body));
    const json::Value* data = parsed->is_object() ? parsed->find("data") : nullptr;
    // The emptiness test has to come before front(), which is undefined on an empty array. An
    // answer that fails one of these tests ends in the error at the bottom.
    if (data && data->is_array() && !data->as_array().empty() && data->as_array().front().is_object()) {
        const json::Value& first = data->as_array().front();
        const json::Value* url = first.find("url");
        if (url && url->is_string()) return url->as_string();
        const json::Value* b64 = first.find("b64_json");
        // The prefix says PNG whatever the bytes are; answer_bytes skips what stands before the
        // comma, and check_picture tells the format from the bytes themselves.
        if (b64 && b64->is_string()) return "data:image/png;base64," + b64->as_string();
    }
    return fail(unusable_picture_answer("together", "no image in the answer", body));
}

Result<std::string> together_generate(const ImageJob& job) {
    http::Client client = LUM_TRY(http::http_client(kTogetherTimeoutSecs));
    Seconds backoff{2};
    // Kept outside the loop, so the waits of all tries count against one budget.
    Seconds waited{0};
    for (;;) {
        // Checked at the start of each turn, so a job stopped during a wait sends no further
        // request.
        if (job.stopped()) return fail("cancelled");
        http::Request request =
            http::Request::post(fmt::format("{}/v1/images/generations", endpoints::base("together")));
        http::with_bearer(request, job.setting);
        http::with_json_body(request, sorted_body(together_body(job)));
        request.cancelled = job.cancelled;
        request.answer_cap = http::kBase64PictureAnswerCap;  // "b64_json" holds the picture
        auto answer = client.send(request);
        // A failed send is not repeated, whether it broke before or after the head of the answer;
        // only a status accepted by retried_status leads to another try.
        if (!answer) {
            if (answer.error().after_head) return fail(broken_picture_answer("together", answer.error(), request));
            return fail(providers::request_failure_text("together", answer.error()));
        }
        if (answer->success()) return together_picture(answer->body);
        if (!retried_status(answer->status)) {
            if (answer->body.find("third_party_data_sharing_blocked") != std::string::npos)
                return fail(
                    "Together refused this model: it needs third-party data sharing turned on. Enable it in "
                    "your Together account's privacy settings, then try again.");
            return fail(refused_picture_request("together", answer->status, answer->body));
        }
        providers::Headers headers;
        for (const auto& h : answer->headers) headers.emplace_back(h.name, h.value);
        std::optional<Seconds> hint = providers::retry_wait_hint(headers, answer->body);
        // The longer of the backoff and the service's hint counts, with 5 s standing in for a
        // missing hint. Without hints the waits are thus 5, 5, 8, 16 and then 30 s, each plus
        // jitter and before the cap below.
        Seconds wait = std::max(backoff, hint.value_or(Seconds(5))) + jitter();
        // The cap comes after the jitter, so the sum cannot exceed it.
        wait = std::min(wait, providers::kMaxSingleWait);
        if (!providers::wait_before_retry(wait, waited))
            return fail(providers::retry_exhausted_message("together", static_cast<uint16_t>(answer->status), hint,
                                                           static_cast<uint64_t>(waited.count())));
        backoff = std::min(backoff * 2, Seconds(30));
    }
}

}  // namespace lumarro::images
