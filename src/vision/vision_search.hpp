#pragma once
// Finding things in the project's pictures: a vision-capable model is asked
// where the things that a picture's narration (or its description) names
// stand, and where people and faces are. A provider with a stored key is
// chosen, every picture is shrunk to a small JPEG, the pictures go in
// batches (one chat request each), and the boxes of the answer become
// fractions of the picture. Only pictures inside the project library are
// read.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "json/read.hpp"
#include "json/value.hpp"

namespace lumarro::vision {

struct VisionItem {
    std::string id;
    std::string path;
    std::string line;
    std::string prompt;
};

struct VisionRequest {
    std::vector<VisionItem> items;
    std::optional<std::string> prefer;
    std::optional<std::string> model;
};

Result<VisionItem> read_json(const json::Value& v, json::Tag<VisionItem>);
Result<VisionRequest> read_json(const json::Value& v, json::Tag<VisionRequest>);

// One vision provider: its default and accepted models, its key, how many
// pictures one request carries and whether boxes come left-first
// ([x1, y1, x2, y2]) rather than top-first ([ymin, xmin, ymax, xmax]).
struct VisionProvider {
    std::string_view name;
    std::string_view default_model;
    std::vector<std::string_view> models;
    std::string_view key_name;
    size_t per_request = 1;
    bool left_first = false;
};

// gemini, groq, openai, deepseek: the order of the fallback search.
const std::vector<VisionProvider>& vision_providers();

// The instruction sent ahead of the pictures.
std::string vision_instruction(bool left_first);

// A thing of the answer: its label and its four numbers, each 0..1000.
struct RawThing {
    std::string label;
    std::array<double, 4> box{};
};
// The things filed under each picture number; nothing for an answer that
// does not read.
std::map<uint64_t, std::vector<RawThing>> read_vision_answer(std::string_view text);

// The box as fractions [left, top, right, bottom] of a W × H picture; none
// when it is thinner than 0.005 either way.
std::optional<std::array<float, 4>> vision_box(const std::array<double, 4>& b, uint64_t width, uint64_t height,
                                               bool left_first);

// The whole search: {"provider", "model", "results", "missed", "promptTokens"}.
Result<json::Out> find_things(const VisionRequest& request);

}  // namespace lumarro::vision
