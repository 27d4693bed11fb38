// The user's own Modal deployment: the prompt, size and step count go to the
// deployment's address, which answers with the picture's bytes.
#include <fmt/format.h>

#include "core/utf8.hpp"
#include "providers/http.hpp"
#include "providers/images/providers.hpp"
#include "providers/images/store.hpp"
#include "providers/service_text.hpp"

namespace lumarro::images {

namespace {

// The longest one picture may take, in seconds; the whole generation happens inside this single
// request.
constexpr int kModalTimeoutSecs = 300;
constexpr uint32_t kDefaultSteps = 4;

}  // namespace

// Reads the step count from what follows the last "-" of the model id, or from the whole id when
// it has none: "flux-schnell-8" gives 8. Whatever is not a whole number from 1 to 50 gives the
// default, so "flux-schnell" and "flux-schnell-60" both give 4.
uint32_t modal_steps(std::string_view model) {
    std::string_view last = model.substr(model.rfind('-') == std::string_view::npos ? 0 : model.rfind('-') + 1);
    if (last.starts_with('+')) last.remove_prefix(1);
    // At most ten characters reach the loop, so n stays below 10^10 and the 64-bit sum cannot
    // overflow.
    if (last.empty() || last.size() > 10) return kDefaultSteps;
    uint64_t n = 0;
    for (char c : last) {
        if (c < '0' || c > '9') return kDefaultSteps;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    return n >= 1 && n <= 50 ? static_cast<uint32_t>(n) : kDefaultSteps;
}

Result<std::string> modal_generate(const ImageJob& job) {
    std::string endpoint(trim_unicode(job.setting));
    if (!endpoint.starts_with("http://") && !endpoint.starts_with("https://"))
        return fail(
            "MODAL_ENDPOINT_URL is not a web address: enter the full https:// address of your deployment, "
            "as `modal deploy` prints it, in Settings.");
    PictureSize size = picture_size(job.aspect_ratio);
    nlohmann::json body = {{"prompt", job.prompt},
                           {"width", size.width},
                           {"height", size.height},
                           {"num_inference_steps", modal_steps(job.model)}};
    http::Client client = LUM_TRY(http::http_client(kModalTimeoutSecs));
    http::Request request = http::Request::post(endpoint);
    http::with_json_body(request, sorted_body(body));
    request.cancelled = job.cancelled;
    request.answer_cap = http::kMediaAnswerCap;  // the picture's own bytes
    auto answer = client.send(request);
    if (!answer) {
        if (answer.error().after_head) return fail(broken_picture_answer("modal", answer.error(), request));
        return fail(providers::request_failure_text("modal", answer.error()));
    }
    // Tested ahead of the general refusal below, which would otherwise take the 404 and lose the
    // hint about the address.
    if (answer->status == 404) return fail("modal: endpoint not found — re-check the URL from `modal deploy`");
    if (!answer->success()) return fail(refused_picture_request("modal", answer->status, answer->body));
    // A success status with no bytes would otherwise become a data URL without a picture.
    if (answer->body.empty()) return fail("modal: endpoint returned no image");
    // The answer is the raw picture and not JSON, so the whole body is encoded.
    return "data:image/png;base64," + encode_base64(answer->body);
}

}  // namespace lumarro::images
