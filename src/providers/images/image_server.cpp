/*
 * Draws pictures on a self-hosted image server through its job queue, and tests whether that
 * server can be used. lumarro_generate submits a job, waits while the queue is full, then polls
 * until image_server_job_picture yields a picture or a failure. A failure reported inside a job is
 * rebuilt in the shape of an HTTP error body, so image_server_error_text words both kinds.
 * lumarro_image_check shares the address, key and request helpers, but reports nearly every
 * problem as a status to display rather than as an error.
 */
#include "providers/images/image_server.hpp"

#include <fmt/format.h>
#include <chrono>

#include "core/clock.hpp"
#include "core/utf8.hpp"
#include "keychain/keys.hpp"
#include "providers/http.hpp"
#include "providers/images/providers.hpp"
#include "providers/service_text.hpp"

namespace lumarro::images {

namespace {

constexpr int kJobTimeoutSecs = 60;
constexpr int kCheckTimeoutSecs = 8;
constexpr int kQueueFullRetries = 6;
constexpr auto kImageServerPoll = std::chrono::milliseconds(700);
// Counted across many short requests, each with its own timeout. The message sent when it runs out
// says 15 minutes in plain text, so the two must change together.
constexpr auto kJobLimit = std::chrono::seconds(900);

// Any other model text, blank included, is no error and gets the default size. The result is only
// a starting point, which picture_size combines with the aspect ratio.
PictureSize preset_size(std::string_view model) {
    if (model == "fast") return {1024, 576};
    if (model == "full-hd") return {1920, 1088};
    return kDefaultLandscape;
}

// Accepts null and returns null, so lookups can be chained through several levels and checked once
// at the end.
const json::Value* member(const json::Value* object, std::string_view key) {
    return object && object->is_object() ? object->find(key) : nullptr;
}

std::optional<std::string> text_member(const json::Value* object, std::string_view key) {
    const json::Value* v = member(object, key);
    if (v && v->is_string()) return v->as_string();
    return std::nullopt;
}

http::Request server_request(std::string method, std::string url, const std::optional<std::string>& key,
                             const std::function<bool()>& cancelled) {
    http::Request request = http::Request::make(std::move(method), std::move(url));
    if (key) http::with_bearer(request, *key);
    request.cancelled = cancelled;
    return request;
}

}  // namespace

// Gives "host:8000/" both a scheme and a closing "/v1". Slashes are stripped first; otherwise
// "host/v1/" would not be seen to end in "/v1" and would get a second one.
std::string image_server_base_url(std::string_view address) {
    std::string base(trim_unicode(address));
    while (base.ends_with('/')) base.pop_back();
    if (!base.starts_with("http://") && !base.starts_with("https://")) base = "http://" + base;
    if (!base.ends_with("/v1")) base += "/v1";
    return base;
}

// A missing key and a blank one are treated alike: the request then carries no bearer header.
std::optional<std::string> image_server_key() {
    auto key = keychain::read_secret("LUMARRO_IMAGE_API_KEY");
    if (!key || trim_unicode(*key).empty()) return std::nullopt;
    return *key;
}

// The order of the tests matters. 401 is settled by status alone, then the server's own code is
// preferred, and a bare 500 is caught only after the more specific codes, so a 500 with
// "out_of_memory" keeps its own advice. A body that is not JSON leaves the code empty, and the
// status decides.
std::string image_server_error_text(long status, std::string_view body) {
    auto parsed = json::parse(body);
    const json::Value* error = parsed ? member(&*parsed, "error") : nullptr;
    std::string code = text_member(error, "code").value_or("");
    std::string detail;
    if (auto message = text_member(error, "message"); message && !trim_unicode(*message).empty())
        detail = fmt::format(" ({})", trim_unicode(*message));
    if (status == 401)
        return "Lumarro Image Server: wrong or missing API key — copy it again from the server window into Settings.";
    if (code == "timeout")
        return "Lumarro Image Server took too long on this image — on a CPU-only machine, pick the Fast size.";
    if (code == "cancelled") return "The image was cancelled on the Lumarro Image Server.";
    if (code == "queue_full") return "Lumarro Image Server is busy with a full queue — try again in a moment.";
    if (code == "out_of_memory")
        return fmt::format(
            "Lumarro Image Server ran out of GPU memory — pick a smaller size, or close GPU-heavy apps{}.", detail);
    if (code == "no_model_installed")
        return "Lumarro Image Server has no model installed yet — run install.bat on that machine.";
    if (code == "generation_failed" || code == "engine_crashed" || status == 500)
        return fmt::format(
            "Lumarro Image Server failed on this image{} — it restarts itself; try again, and check "
            "logs/engine.log if it keeps happening.",
            detail);
    return refused_picture_request("lumarro", status, body);
}

std::string image_server_unreachable_text(std::string_view base, std::string_view error) {
    return fmt::format("Can't reach the Lumarro Image Server at {} — is runserver.bat running on that machine? ({})",
                       http::displayable_url(base), error);
}

nlohmann::json image_server_job(const ImageJob& job) {
    PictureSize size = picture_size(job.aspect_ratio, preset_size(job.model));
    nlohmann::json body = {{"prompt", job.prompt},
                           {"size", fmt::format("{}x{}", size.width, size.height)},
                           {"response_format", "url"},
                           {"output_format", "png"}};
    // The key is left out when no seed was given, rather than sent as null.
    if (job.seed) body["seed"] = *job.seed;
    if (!job.references.empty()) {
        // Only the first four references are sent, in their given order; six become four.
        size_t n = std::min<size_t>(job.references.size(), 4);
        body["images"] =
            std::vector<std::string>(job.references.begin(), job.references.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return body;
}

// Empty means the job is still under way. An unknown or missing status counts as that too, so the
// caller's time limit is what ends such a wait.
std::optional<Result<std::string>> image_server_job_picture(const json::Value& state) {
    std::string status = text_member(&state, "status").value_or("");
    if (status == "succeeded") {
        const json::Value* data = member(member(&state, "result"), "data");
        const json::Value* first =
            data && data->is_array() && !data->as_array().empty() ? &data->as_array().front() : nullptr;
        // A URL is preferred, but embedded data is accepted as well and wrapped as a data URL, so
        // callers get one string either way. Its "image/png" matches the output format asked for
        // in image_server_job.
        if (auto url = text_member(first, "url")) return *url;
        if (auto b64 = text_member(first, "b64_json")) return "data:image/png;base64," + *b64;
        return fail("Lumarro Image Server finished the job but sent no image");
    }
    if (status == "failed" || status == "cancelled") {
        const json::Value* error = member(&state, "error");
        std::string code = text_member(error, "code").value_or("generation_failed");
        nlohmann::json body = {{"error", {{"code", code}, {"message", text_member(error, "message").value_or("")}}}};
        // Passing 500 makes a code that has no sentence of its own end in the "failed on this
        // image" text instead of the general refusal.
        return fail(image_server_error_text(code == "cancelled" ? 499 : 500, body.dump()));
    }
    return std::nullopt;
}

Result<std::string> lumarro_generate(const ImageJob& job) {
    const std::string base = image_server_base_url(job.setting);
    const std::optional<std::string> key = image_server_key();
    http::Client client = LUM_TRY(http::http_client(kJobTimeoutSecs));
    // Tells two transport failures apart: after_head means the server began to answer and the
    // answer broke off, anything else that it could not be reached. It must run before the answer
    // is read, since a failed outcome holds no response.
    auto sent = [&](const http::Outcome<http::Response>& answer, const http::Request& request) -> Status {
        if (answer) return {};
        if (answer.error().after_head) return fail(broken_picture_answer("lumarro", answer.error(), request));
        return fail(image_server_unreachable_text(base, answer.error().text));
    };

    // Doubles up to a cap of 30 s, so the six retries wait 2, 4, 8, 16, 30 and 30 s, 90 s in all.
    // A seventh 429 is reported as an error. Other failures are not retried.
    std::chrono::seconds wait{2};
    json::Value created;
    for (int retries = 0;; ++retries) {
        if (job.stopped()) return fail("cancelled");
        http::Request submit = server_request("POST", base + "/jobs", key, job.cancelled);
        http::with_json_body(submit, sorted_body(image_server_job(job)));
        auto answer = client.send(submit);
        LUM_CHECK(sent(answer, submit));
        if (answer->status == 429 && retries < kQueueFullRetries) {
            clock().sleep_for(wait);
            wait = std::min(wait * 2, std::chrono::seconds(30));
            continue;
        }
        if (!answer->success()) return fail(image_server_error_text(answer->status, answer->body));
        auto parsed = json::parse(answer->body);
        if (!parsed) return fail(unusable_picture_answer("lumarro", parsed.error(), answer->body));
        created = std::move(*parsed);
        break;
    }
    auto id = text_member(&created, "id");
    if (!id) return fail("Lumarro Image Server sent a job without an id");
    // Time spent waiting for room in the queue is not counted against the job limit.
    const auto started = clock().now();
    const std::string job_url = fmt::format("{}/jobs/{}", base, http::encode_path_segment(*id));
    for (;;) {
        if (job.stopped()) return fail("cancelled");
        http::Request poll = server_request("GET", job_url, key, job.cancelled);
        poll.answer_cap = http::kBase64PictureAnswerCap;  // a finished job may hold the picture as "b64_json"
        auto answer = client.send(poll);
        LUM_CHECK(sent(answer, poll));
        if (!answer->success()) return fail(image_server_error_text(answer->status, answer->body));
        auto state = json::parse(answer->body);
        if (!state) return fail(unusable_picture_answer("lumarro", state.error(), answer->body));
        // Looked at before the time limit, so a picture that arrives late is still taken.
        if (auto picture = image_server_job_picture(*state)) return std::move(*picture);
        // Before giving up, the server is asked to drop the job so it does not go on drawing for
        // nobody. The outcome is ignored because the same error follows either way, and the empty
        // callback keeps the job's own cancel test out of this request.
        if (clock().now() - started > kJobLimit) {
            (void)client.send(server_request("POST", job_url + "/cancel", key, {}));
            return fail("Lumarro Image Server took more than 15 minutes on this image — is it running on the CPU?");
        }
        clock().sleep_for(kImageServerPoll);
    }
}

json::Out to_json(const ImageServerStatus& status) {
    json::Out o = json::Out::object();
    o["ok"] = status.ok;
    o["headline"] = status.headline;
    // Unset texts are written as null, so the reader finds the same four keys each time.
    o["detail"] = status.detail ? json::Out(*status.detail) : json::Out(nullptr);
    o["warning"] = status.warning ? json::Out(*status.warning) : json::Out(nullptr);
    return o;
}

// Only a missing address comes back as an error; from there on, even a client that cannot be
// created becomes a status with a headline.
Result<ImageServerStatus> lumarro_image_check() {
    auto address = keychain::read_secret("LUMARRO_IMAGE_URL");
    if (!address) return fail("Add the server URL first.");
    std::optional<std::string> key = image_server_key();
    std::string base = image_server_base_url(*address);
    auto client = http::http_client(kCheckTimeoutSecs);
    if (!client) return ImageServerStatus{.headline = "Couldn't test the server", .detail = client.error()};
    auto answer = client->send(server_request("GET", base + "/health", key, {}));
    if (!answer && !answer.error().after_head)
        return ImageServerStatus{
            .headline = "Server not running",
            .detail = fmt::format("Nothing answered at {}. Start runserver.bat on that machine. ({})",
                                  http::displayable_url(base), answer.error().text)};
    // An answer that broke off after its head gets this far with status 0 and an empty body. It
    // skips both status tests, fails to parse as JSON, and is reported as not being an image
    // server.
    long status = answer ? answer->status : 0;
    std::string body = answer ? answer->body : std::string();
    if (answer && status == 401)
        return ImageServerStatus{.headline = "Wrong API key", .detail = "Copy the key from the server window again."};
    if (answer && !answer->success()) {
        // The start of the body goes to the log only; the person sees the status number and advice
        // chosen by it.
        providers::log_service_detail(
            "lumarro", fmt::format("the health check was answered {}: {}", status, http::first_chars(body, 200)));
        return ImageServerStatus{
            .headline = fmt::format("The server answered {}", status),
            .detail = status >= 500 ? "The server is having trouble — restart runserver.bat on that machine, and "
                                      "check logs/engine.log if it keeps happening."
                                    : "That address may not be a Lumarro Image Server, or the server is out of date "
                                      "— check the address in Settings, and update the server."};
    }
    auto health = json::parse(body);
    if (!health)
        return ImageServerStatus{.headline = "That URL isn't a Lumarro Image Server",
                                 .detail = http::displayable_url(base)};
    // Valid JSON of another shape is not refused here: the lookups give null, the state stays
    // empty and the last return reports it.
    const json::Value* root = &*health;
    const json::Value* engine = member(root, "engine");
    std::vector<std::string> info;
    const json::Value* gpus = member(member(root, "hardware"), "gpus");
    if (gpus && gpus->is_array() && !gpus->as_array().empty())
        if (auto name = text_member(&gpus->as_array().front(), "name")) info.push_back(*name);
    if (auto model = text_member(root, "default_model"))
        info.push_back(*model);
    else if (auto engine_model = text_member(engine, "model"))
        info.push_back(*engine_model);
    std::optional<std::string> info_line;
    // Joins whatever was found, so "GPU A" and "model B" become "GPU A · model B", one part stands
    // alone, and none leaves the line unset.
    for (const auto& part : info) info_line = info_line ? *info_line + " · " + part : part;

    std::optional<std::string> warning;
    const json::Value* api = member(root, "api_version");
    // At most one warning is given, and running on the CPU comes before an API mismatch. A version
    // that is absent or not an unsigned number raises none.
    if (auto reason = text_member(engine, "cpu_fallback_reason"); reason && !reason->empty())
        warning = fmt::format("Running on the CPU ({}) — each image takes minutes.", *reason);
    else if (api && api->kind() == json::Kind::Uint && api->as_uint() != 1)
        warning = "This server speaks a newer API than this app knows — update Lumarro if images fail.";

    std::string state = text_member(root, "status").value_or("");
    // Ready, loading and idle all count as working, because an idle server loads its model on the
    // first image. They carry the info line and any warning.
    if (state == "ready") return ImageServerStatus{true, "Connected — ready", info_line, warning};
    if (state == "loading") return ImageServerStatus{true, "Connected — loading the model…", info_line, warning};
    if (state == "idle")
        return ImageServerStatus{true, "Connected — the model loads on the first image (a few seconds)", info_line,
                                 warning};
    // From here on the server cannot draw, so the detail line gives a remedy or the engine's last
    // error in place of the hardware, and the warning is dropped.
    if (state == "no_model")
        return ImageServerStatus{false, "No model installed", "Run install.bat on the server machine.", std::nullopt};
    if (state == "error")
        return ImageServerStatus{false, "The server reports an error", text_member(engine, "last_error"), std::nullopt};
    return ImageServerStatus{false, fmt::format("Unexpected status \"{}\"", state), info_line, std::nullopt};
}

}  // namespace lumarro::images
