/*
 * Maps a service id to the operation that makes a picture, and holds the helpers for size, request
 * body and error sentences that the operations share. generate_image looks the id up in one
 * constant table and passes the job on unchanged; the operation's result goes straight back to the
 * caller.
 */
#include "providers/images/providers.hpp"

#include <fmt/format.h>

#include "providers/service_text.hpp"

namespace lumarro::images {

namespace {

// The table has static storage, so the span and the row pointers handed out below stay valid for
// the whole run.
constexpr ImageProvider kProviders[] = {
    {.id = "runware", .setting_name = "RUNWARE_API_KEY", .generate = &runware_generate},
    {.id = "replicate", .setting_name = "REPLICATE_API_TOKEN", .generate = &replicate_generate},
    {.id = "together", .setting_name = "TOGETHER_API_KEY", .generate = &together_generate},
    {.id = "modal", .setting_name = "MODAL_ENDPOINT_URL", .generate = &modal_generate},
    {.id = "ai33", .setting_name = "AI33_API_KEY", .generate = &ai33_generate},
    {.id = "lumarro", .setting_name = "LUMARRO_IMAGE_URL", .generate = &lumarro_generate},
};

}  // namespace

std::span<const ImageProvider> image_providers() { return kProviders; }

const ImageProvider* find_image_provider(std::string_view id) {
    for (const auto& row : kProviders)
        if (row.id == id) return &row;
    return nullptr;
}

Result<std::string> generate_image(std::string_view provider, const ImageJob& job) {
    const ImageProvider* row = find_image_provider(provider);
    if (!row) return fail(fmt::format("unknown image provider: {}", provider));
    // Tested before the call, since calling through a null operation would be undefined.
    if (!row->generate)
        return fail(fmt::format("{} pictures are not available in this build of Lumarro yet", provider));
    return row->generate(job);
}

// From 1344 x 768, "9:16" gives 768 x 1344, and so does an empty or unknown ratio.
PictureSize picture_size(std::string_view aspect_ratio, PictureSize landscape) {
    if (aspect_ratio == "16:9") return landscape;
    return {landscape.height, landscape.width};
}

// nlohmann::json keeps object keys in a sorted map, so the order is settled before the conversion;
// an ordered_json would keep insertion order instead.
json::Out sorted_body(const nlohmann::json& body) { return json::Out(body); }

namespace {

constexpr std::string_view kPictureAdvice = "try again, or choose another image service.";

}  // namespace

// The shared text functions take the advice at different places: before the detail here, last in
// the other two. The arguments are all string views, so the compiler would not notice a swap.
std::string unusable_picture_answer(std::string_view provider, std::string_view detail, std::string_view body) {
    return providers::unusable_answer_text(provider, "a picture", kPictureAdvice, detail, body);
}

std::string refused_picture_request(std::string_view provider, long status, std::string_view body) {
    return providers::refused_request_text(provider, status, body, kPictureAdvice);
}

std::string broken_picture_answer(std::string_view provider, const http::Error& error, const http::Request& request) {
    // Cancelling is the caller's own doing, so it gets the bare word, without a service name or
    // advice.
    if (error.kind == http::ErrorKind::Cancelled) return "cancelled";
    return providers::broken_answer_text(provider, error, "an answer", request.answer_cap, kPictureAdvice);
}

}  // namespace lumarro::images
