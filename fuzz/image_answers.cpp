// The picture services' answers as their readers meet them: Runware's and
// Together's answers, a Replicate prediction, ai33's polled task and model
// catalogue and refusals, the Lumarro Image Server's polled job and refusals.
// Each gives a picture's address or a sentence (or, for a job still running,
// nothing).
#include <cstdint>
#include <string>

#include "fuzz_support.hpp"
#include "json/value.hpp"
#include "providers/images/image_server.hpp"
#include "providers/images/models.hpp"
#include "providers/images/providers.hpp"

using namespace lumarro;

namespace {

void check_picture(const Result<std::string>& picture) {
    if (!picture) fuzz::check(!picture.error().empty(), "an answer without a picture has a sentence");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view body = fuzz::as_text(data, size);
    check_picture(images::runware_picture(body));
    check_picture(images::together_picture(body));
    for (long status : {400L, 401L, 500L}) {
        fuzz::check(!images::ai33_error_text(status, body).empty(), "an ai33 refusal has a sentence");
        fuzz::check(!images::image_server_error_text(status, body).empty(), "a server refusal has a sentence");
    }

    auto parsed = json::parse(body);
    if (!parsed) return 0;
    check_picture(images::replicate_output(*parsed, body));
    if (auto picture = images::ai33_task_picture(*parsed)) check_picture(*picture);
    if (auto picture = images::image_server_job_picture(*parsed)) check_picture(*picture);
    if (parsed->is_array()) {
        auto models = images::parse_ai33_image_models(*parsed);
        (void)images::ai33_model_options(models);
    }
    return 0;
}
