// Runware: one synchronous image-inference task; the model's row of the
// Runware table decides steps, negative prompt, reference pictures, size and
// seed. The answer names the finished picture's address.
#include <fmt/format.h>
#include <chrono>

#include "providers/endpoints.hpp"
#include "providers/http.hpp"
#include "providers/images/models.hpp"
#include "providers/images/providers.hpp"
#include "providers/service_text.hpp"

namespace lumarro::images {

namespace {

constexpr int kRunwareTimeoutSecs = 180;
// Longer prompts are cut to this many characters, not refused, so whatever stands at the end is
// lost first.
constexpr size_t kPromptCap = 3000;
constexpr uint32_t kUnknownModelSteps = 20;
// 2^31 - 1. A larger seed is lowered to this value, so 3000000000 and 4000000000 ask for the same
// seed.
constexpr uint64_t kMaxSeed = 2147483647;
constexpr std::string_view kNegativePrompt =
    "text, words, letters, writing, captions, labels, watermark, signature, logo";

}  // namespace

// Cuts the count into bit fields and sets the version digit 4 and the variant digit 8 between
// them. The last group repeats the low 48 bits with the lowest two cleared: 7 gives
// "00000007-0000-4000-8000-000000000004". The id is not random; it differs only as far as the time
// does.
std::string runware_task_uuid(unsigned __int128 n) {
    auto part = [&](unsigned shift, unsigned bits) {
        return static_cast<uint64_t>((n >> shift) & ((static_cast<unsigned __int128>(1) << bits) - 1));
    };
    uint64_t last = part(0, 48) & ~static_cast<uint64_t>(3);
    return fmt::format("{:08x}-{:04x}-4{:03x}-8{:03x}-{:012x}", part(0, 32), part(32, 16), part(48, 12), part(60, 16),
                       last);
}

// A model without a row is still sent: with 20 steps, the negative prompt, the default size and
// the seed, but without reference pictures.
nlohmann::json runware_task(const ImageJob& job, std::string_view task_uuid) {
    const RunwareModel* row = runware_model_row(job.model);
    RunwareSteps rule = row ? row->steps_rule : RunwareSteps::StepsAndNegative;
    // A row with width 0 sets no size of its own and takes the default. The pair is the landscape
    // form; picture_size swaps it where needed.
    PictureSize landscape = row && row->width ? PictureSize{row->width, row->height} : kDefaultLandscape;
    PictureSize size = picture_size(job.aspect_ratio, landscape);
    nlohmann::json task = {
        {"taskType", "imageInference"}, {"taskUUID", task_uuid},
        {"model", job.model},           {"positivePrompt", http::first_chars(job.prompt, kPromptCap)},
        {"width", size.width},          {"height", size.height},
        {"numberResults", 1},           {"outputFormat", "PNG"},
        {"outputType", "URL"}};
    // Fields the model's rule excludes are left out of the task altogether, not sent as empty or
    // zero.
    if (rule != RunwareSteps::Neither) task["steps"] = row ? row->steps : kUnknownModelSteps;
    if (rule == RunwareSteps::StepsAndNegative) task["negativePrompt"] = kNegativePrompt;
    // The row's limit is applied here even if the caller has already cut the list; the first
    // pictures are the ones kept.
    size_t refs = row ? std::min<size_t>(row->max_refs, job.references.size()) : 0;
    if (refs > 0)
        task["inputs"] = {
            {"referenceImages", std::vector<std::string>(job.references.begin(),
                                                         job.references.begin() + static_cast<std::ptrdiff_t>(refs))}};
    // A seed is dropped silently when the model's row does not take one.
    if (job.seed && (!row || row->seed)) task["seed"] = std::min(*job.seed, kMaxSeed);
    return nlohmann::json::array({task});
}

Result<std::string> runware_generate(const ImageJob& job) {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    // A clock set before 1970 gives a negative count, which would turn into a huge number in the
    // unsigned type; 0 is used instead.
    unsigned __int128 nanos =
        since.count() < 0
            ? 0
            : static_cast<unsigned __int128>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
    http::Client client = LUM_TRY(http::http_client(kRunwareTimeoutSecs));
    http::Request request = http::Request::post(fmt::format("{}/v1", endpoints::base("runware")));
    http::with_bearer(request, job.setting);
    http::with_json_body(request, sorted_body(runware_task(job, runware_task_uuid(nanos))));
    request.cancelled = job.cancelled;
    auto answer = client.send(request);
    if (!answer) {
        // An error after the head means that an answer had begun, which gets a different sentence
        // from a request that got none.
        if (answer.error().after_head) return fail(broken_picture_answer("runware", answer.error(), request));
        return fail(providers::request_failure_text("runware", answer.error()));
    }
    // The status is tested before the body is read, so runware_picture sees only the bodies of
    // successful answers.
    if (!answer->success()) return fail(refused_picture_request("runware", answer->status, answer->body));
    return runware_picture(answer->body);
}

// Looks for the address first, then for the service's own message, and reports the answer as
// unusable if it has neither. An address wins even when errors stand beside it.
Result<std::string> runware_picture(std::string_view body) {
    auto parsed = json::parse(body);
    if (!parsed) return fail(unusable_picture_answer("runware", parsed.error(), body));
    // Reads a text field from the first item of a top-level list. A missing list, an empty one or
    // a value of another type all give nullopt, so odd answers reach the last return.
    auto first_of = [&](std::string_view list, std::string_view key) -> std::optional<std::string> {
        const json::Value* items = parsed->is_object() ? parsed->find(list) : nullptr;
        if (!items || !items->is_array() || items->as_array().empty()) return std::nullopt;
        const json::Value& first = items->as_array().front();
        const json::Value* v = first.is_object() ? first.find(key) : nullptr;
        if (!v || !v->is_string()) return std::nullopt;
        return v->as_string();
    };
    if (auto url = first_of("data", "imageURL")) return *url;
    // {"errors":[{"message":"bad size"}]} becomes "runware: bad size".
    if (auto message = first_of("errors", "message")) return fail(fmt::format("runware: {}", *message));
    return fail(unusable_picture_answer("runware", "no image URL in the answer", body));
}

}  // namespace lumarro::images
