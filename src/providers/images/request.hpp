#pragma once
// The request for one AI picture, as the interface sends it to
// image_generate and image_prompt_preview under the key `req`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "json/read.hpp"

namespace lumarro::images {

// A picture the service should follow. Without a label it is a style sample:
// it shows how the picture should look, not who is in it.
struct ReferenceImage {
    std::string path;
    std::optional<std::string> label;
};
Result<ReferenceImage> read_json(const json::Value& v, json::Tag<ReferenceImage>);

struct ImageGenRequest {
    std::string project_id;
    std::string scene_id;  // media id: names the stored file and the older files it replaces
    std::string provider;
    std::string model;  // blank: the service's default model
    std::string scene_description;
    std::string image_style;
    std::optional<std::string> style_prompt;  // a custom style's look
    std::string aspect_ratio;
    std::vector<ReferenceImage> reference_images;
    std::optional<uint64_t> seed;
    std::optional<std::string> raw_prompt;  // replaces the built prompt unless blank
    std::optional<std::string> job_tag;
};
Result<ImageGenRequest> read_json(const json::Value& v, json::Tag<ImageGenRequest>);

// True when the text holds something other than white space.
bool has_text(std::string_view text);

}  // namespace lumarro::images
