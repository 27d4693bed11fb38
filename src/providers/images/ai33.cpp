// ai33 picture tasks: the request is fitted to what the model accepts
// (aspect ratio, option, defaults, prompt length), submitted as a multipart
// form through the shared send step, and the task is checked every 3 s for up
// to 600 s, tolerating four failed checks in a row.
#include <fmt/format.h>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/clock.hpp"
#include "core/utf8.hpp"
#include "providers/endpoints.hpp"
#include "providers/http.hpp"
#include "providers/images/models.hpp"
#include "providers/images/providers.hpp"
#include "providers/speech/task_poll.hpp"

namespace lumarro::images {

namespace {

constexpr int kSubmitTimeoutSecs = 60;
constexpr auto kTaskLimit = std::chrono::seconds(600);
constexpr auto kCheckInterval = std::chrono::seconds(3);
constexpr uint32_t kMissesAllowed = 4;

// After trimming, the whole text must be one number, so "16px" and blank text give nothing.
// from_chars accepts no leading plus sign, hence one is dropped first.
std::optional<double> positive_number(std::string_view text) {
    text = trim_unicode(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    double d = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    // Written as !(d > 0) rather than d <= 0 so that NaN, which from_chars can read, is turned
    // away too.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !(d > 0)) return std::nullopt;
    return d;
}

const Ai33ImageModel* find_model(const std::vector<Ai33ImageModel>& models, std::string_view id) {
    for (const auto& m : models)
        if (m.model_id == id) return &m;
    return nullptr;
}

std::string ai33_text(const json::Value& object, std::string_view key) {
    const json::Value* v = object.is_object() ? object.find(key) : nullptr;
    return v && v->is_string() ? v->as_string() : std::string();
}

}  // namespace

// Width over height, so "16:9" gives about 1.78. The split is at the first colon: "1:2:3" fails
// because "2:3" is no number, and "auto" fails for want of a colon.
std::optional<double> aspect_ratio_value(std::string_view text) {
    size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto w = positive_number(text.substr(0, colon));
    auto h = positive_number(text.substr(colon + 1));
    if (!w || !h) return std::nullopt;
    return *w / *h;
}

// An exact match wins before any arithmetic, which is how a listed "auto" gets through. Otherwise
// the nearest listed ratio is taken. With no model record, an unreadable ratio or nothing to
// compare with, the given text goes on unchanged.
std::string ai33_aspect_ratio(std::string_view given, const Ai33ImageModel* model) {
    if (!model) return std::string(given);
    for (const auto& r : model->aspect_ratios)
        if (r == given) return r;
    auto q = aspect_ratio_value(given);
    if (!q) return std::string(given);
    const std::string* best = nullptr;
    double best_distance = 0;
    for (const auto& r : model->aspect_ratios) {
        if (r == "auto") continue;
        auto value = aspect_ratio_value(r);
        if (!value) continue;
        // Logarithms measure proportion, so matching wide and tall shapes are equally far: from
        // 1:1, both 2:1 and 1:2 lie 0.69 away, where plain subtraction would give 1 and 0.5. On
        // such a tie the strict < below keeps the ratio listed first.
        double distance = std::fabs(std::log(*value) - std::log(*q));
        if (!best || distance < best_distance) {
            best = &r;
            best_distance = distance;
        }
    }
    return best ? *best : std::string(given);
}

Ai33Submission ai33_submission(const ImageJob& job, const std::vector<Ai33ImageModel>& models) {
    Ai33Submission out;
    std::string_view model = job.model;
    std::optional<std::string> option;
    // The model may carry an option after its first @: "m@4k" gives the id "m" and the option
    // "4k". With nothing after the @, the whole text stays the id.
    if (size_t at = model.find('@'); at != std::string_view::npos && at + 1 < model.size()) {
        option = std::string(model.substr(at + 1));
        model = model.substr(0, at);
    }
    out.model_id = std::string(model);
    const Ai33ImageModel* record = find_model(models, model);
    nlohmann::json parameters = {{"aspect_ratio", ai33_aspect_ratio(job.aspect_ratio, record)}};
    // Aspect ratio and option go in before the defaults; the contains check below then lets a
    // default fill only a key that is still free.
    if (option) parameters[record && record->option ? record->option->first : std::string("resolution")] = *option;
    if (record)
        for (const auto& [key, value] : record->defaults)
            if (!parameters.contains(key)) parameters[key] = value;
    out.parameters = parameters.dump();
    out.prompt = http::first_chars(job.prompt, record ? record->max_prompt_length : 2000);
    return out;
}

Result<std::string> ai33_generate(const ImageJob& job) {
    std::vector<Ai33ImageModel> models;
    // A failed fetch does not stop the job. The list stays empty, no record is found, and the
    // submission falls back to the ratio as given, an option named "resolution", no defaults and a
    // 2000-character prompt.
    if (auto fetched = fetch_ai33_image_models(job.setting)) models = std::move(*fetched);
    Ai33Submission submission = ai33_submission(job, models);
    const std::string base = endpoints::base("ai33");
    // Builds a fresh client and request on each call and only copies from submission, so it can be
    // called again for another attempt.
    auto make = [&]() -> Result<http::Exchange> {
        http::Client client = LUM_TRY(http::http_client(kSubmitTimeoutSecs));
        http::Request request = http::Request::post(fmt::format("{}/v1i/task/generate-image", base));
        http::with_secret_header(request, "xi-api-key", job.setting);
        std::vector<http::MultipartPart> fields;
        for (const auto& [name, data] : {std::pair<const char*, std::string>{"prompt", submission.prompt},
                                         {"model_id", submission.model_id},
                                         {"generations_count", "1"},
                                         {"model_parameters", submission.parameters}}) {
            http::MultipartPart part;
            part.name = name;
            part.data = data;
            fields.push_back(std::move(part));
        }
        http::with_multipart(request, std::move(fields));
        request.cancelled = job.cancelled;
        return http::Exchange{std::move(client), std::move(request)};
    };
    http::Response answer = LUM_TRY(http::send_with_retry("ai33", make));
    if (!answer.success()) return fail(ai33_error_text(answer.status, answer.body));
    auto parsed = json::parse(answer.body);
    if (!parsed) return fail(unusable_picture_answer("ai33", parsed.error(), answer.body));
    // A successful HTTP status is not enough: the body must be an object whose "success" is the
    // boolean true. Passing this test also means parsed is an object for the find call below.
    const json::Value* success = parsed->is_object() ? parsed->find("success") : nullptr;
    if (!success || !success->is_bool() || !success->as_bool()) {
        std::string message = ai33_text(*parsed, "message");
        return fail(fmt::format("ai33: {}", message.empty() ? "request rejected" : message));
    }
    const json::Value* task = parsed->find("task_id");
    if (!task || !task->is_string()) return fail("ai33 returned no task_id");
    const std::string task_id = task->as_string();

    const auto started = clock().now();
    const std::string url = fmt::format("{}/v1/task/{}", base, http::encode_path_segment(task_id));
    speech::PollAuth auth{speech::PollAuth::Kind::XiApiKey, job.setting};
    uint32_t misses = 0;
    for (;;) {
        // Tested before the pause, so a round begun at 599 s still makes its check at about 602 s.
        if (clock().now() - started >= kTaskLimit)
            return fail(
                fmt::format("ai33: image was still generating after {}s (task {}). It may yet finish and use "
                            "credits — check your AI33 history before retrying",
                            kTaskLimit.count(), task_id));
        clock().sleep_for(kCheckInterval);
        if (job.stopped()) return fail("cancelled");
        auto state = speech::poll_task_once("ai33", url, auth, &ai33_error_text, job.cancelled);
        if (!state) {
            // A fatal error ends the job at once. Others are counted, and the fifth in a row gives
            // up with "after 5 tries".
            if (state.error().fatal) return fail(state.error().text);
            ++misses;
            if (misses > kMissesAllowed)
                return fail(fmt::format("{} (after {} tries, task {})", state.error().text, misses, task_id));
            std::fprintf(stderr, "%s\n",
                         fmt::format("ai33 image poll miss {}: {}", misses, state.error().text).c_str());
            clock().sleep_for(http::retry_backoff_delay(misses));
            continue;
        }
        // One good answer clears the count, so scattered misses do not add up to a failure.
        misses = 0;
        if (auto picture = ai33_task_picture(*state)) return std::move(*picture);
    }
}

// Empty means keep checking; an unknown or missing status counts as that too, which leaves the
// time limit to end the wait. A filled value ends the loop, whether it holds a picture URL or a
// failure.
std::optional<Result<std::string>> ai33_task_picture(const json::Value& state) {
    std::string status = ai33_text(state, "status");
    if (status == "failed" || status == "error") {
        std::string message = ai33_text(state, "error_message");
        return fail(fmt::format("ai33: {}", message.empty() ? "image generation failed" : message));
    }
    if (status != "done") return std::nullopt;
    const json::Value* metadata = state.find("metadata");
    const json::Value* images = metadata && metadata->is_object() ? metadata->find("result_images") : nullptr;
    if (images && images->is_array() && !images->as_array().empty()) {
        const json::Value& first = images->as_array().front();
        const json::Value* image_url = first.is_object() ? first.find("imageUrl") : nullptr;
        if (image_url && image_url->is_string()) return image_url->as_string();
    }
    // Returning empty here instead would keep the loop asking about a finished task until the time
    // limit.
    return fail("ai33 finished the task without an image");
}

}  // namespace lumarro::images
