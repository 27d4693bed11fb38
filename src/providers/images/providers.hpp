#pragma once
// The image services: one named row per service id with the credential-store
// entry its setting is read from and the operation that turns a finished
// prompt into one picture. An operation answers where the picture can be had:
// an "http://" or "https://" address, or a "data:image/png;base64,..." URL of
// the picture's bytes; or the one sentence the user sees.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "json/value.hpp"
#include "providers/http.hpp"
#include "providers/images/models.hpp"

namespace lumarro::images {

// What an image service is asked for; each operation uses what its service takes.
struct ImageJob {
    std::optional<uint64_t> seed = std::nullopt;
    std::string setting = {};  // the API key, or the address of a self-hosted service
    std::string model = {};
    std::string prompt = {};
    std::string aspect_ratio = {};             // "16:9" or "9:16"
    std::vector<std::string> references = {};  // JPEG data URLs, already limited to the model's count
    // True once the job's caller gave up (its job tag was cancelled): open
    // transfers stop and no further request is sent.
    std::function<bool()> cancelled = {};

    bool stopped() const { return cancelled && cancelled(); }
};

using ImageOperation = Result<std::string> (*)(const ImageJob&);

struct ImageProvider {
    std::string_view id;                // compared exactly
    std::string_view setting_name;      // credential-store entry of the key or address
    ImageOperation generate = nullptr;  // nullptr: not part of this build yet
};

std::span<const ImageProvider> image_providers();
const ImageProvider* find_image_provider(std::string_view id);

// One picture from the service; "unknown image provider: {}" for an id
// outside the table, before anything is sent.
Result<std::string> generate_image(std::string_view provider, const ImageJob& job);

// The picture size for an aspect ratio: "16:9" gives the landscape pair as
// given, any other text the pair swapped.
struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
};
inline constexpr PictureSize kDefaultLandscape{1344, 768};
PictureSize picture_size(std::string_view aspect_ratio, PictureSize landscape = kDefaultLandscape);

// A request body with its keys in ascending byte order, nested objects too.
json::Out sorted_body(const nlohmann::json& body);

// The operations of the table.
Result<std::string> runware_generate(const ImageJob& job);
Result<std::string> replicate_generate(const ImageJob& job);
Result<std::string> together_generate(const ImageJob& job);
Result<std::string> modal_generate(const ImageJob& job);
Result<std::string> ai33_generate(const ImageJob& job);
Result<std::string> lumarro_generate(const ImageJob& job);

// What the operations send, for their tests.

// Runware's task id: a version-4-shaped UUID made from nanoseconds since 1970.
std::string runware_task_uuid(unsigned __int128 nanos);
// Runware's body: an array with the one inference task.
nlohmann::json runware_task(const ImageJob& job, std::string_view task_uuid);
nlohmann::json together_body(const ImageJob& job);
// The step count at the end of a Modal model id ("flux-schnell-8"); 4 unless 1 to 50.
uint32_t modal_steps(std::string_view model);

// "w:h" as w / h when both are numbers above 0.
std::optional<double> aspect_ratio_value(std::string_view text);
// The model's own aspect ratio nearest the given one (the given text when it
// is listed, or without a model).
std::string ai33_aspect_ratio(std::string_view given, const Ai33ImageModel* model);
// The fields of an ai33 task submission, fitted to the model's record.
struct Ai33Submission {
    std::string prompt;
    std::string model_id;
    std::string parameters;  // JSON text, keys in byte order
};
Ai33Submission ai33_submission(const ImageJob& job, const std::vector<Ai33ImageModel>& models);

// The Lumarro Image Server's job body.
nlohmann::json image_server_job(const ImageJob& job);

// The sentences of a service's answer that the app cannot use, what it sent
// going to the log: one that holds no picture (`detail` says what was wrong
// with `body`), and one that broke off after its head (over its size cap,
// or cut short). A cancelled transfer answers "cancelled".
std::string unusable_picture_answer(std::string_view provider, std::string_view detail, std::string_view body);

// The sentence of a picture request the service turned down with `status`
// (providers::refused_request_text, with what a user can do about a picture).
std::string refused_picture_request(std::string_view provider, long status, std::string_view body);
std::string broken_picture_answer(std::string_view provider, const http::Error& error, const http::Request& request);

// The readers of the services' answers: the picture's address (or data URL),
// or the sentence of an answer that holds none; nothing while a polled job
// is still running. A Replicate prediction comes with the body it was read
// from, which the log quotes when it holds no picture.
Result<std::string> runware_picture(std::string_view body);
Result<std::string> together_picture(std::string_view body);
Result<std::string> replicate_output(const json::Value& prediction, std::string_view body);
std::optional<Result<std::string>> ai33_task_picture(const json::Value& state);
std::optional<Result<std::string>> image_server_job_picture(const json::Value& state);

}  // namespace lumarro::images
