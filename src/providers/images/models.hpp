#pragma once
// The image models offered for each image service: built-in lists for
// Runware, Replicate, Together, the Modal endpoint and the Lumarro Image
// Server (whose "models" are its size presets), and ai33's list fetched from
// the service and cached for an hour, one entry per resolution, quality or
// creativity a model offers. The first entry of a list is the service's
// default model. The Runware table also carries what a Runware request needs
// (steps, negative prompt, reference limit, picture size, seed).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "json/value.hpp"
#include "providers/ollama.hpp"

namespace lumarro::images {

using providers::ModelOption;

// What a Runware request sends besides the prompt.
enum class RunwareSteps : uint8_t {
    StepsAndNegative,  // `steps` and `negativePrompt`
    StepsOnly,         // `steps`
    Neither,
};

struct RunwareModel {
    std::string_view id;
    std::string_view label;
    std::string_view description;
    RunwareSteps steps_rule = RunwareSteps::StepsAndNegative;
    uint32_t steps = 0;
    uint32_t max_refs = 0;
    // The landscape size; 0 × 0: the default 1344 × 768.
    uint32_t width = 0;
    uint32_t height = 0;
    bool seed = true;
    uint32_t price = 0;  // hundredths of a dollar per 1000 pictures; 0: unknown
};

std::span<const RunwareModel> runware_model_table();
const RunwareModel* runware_model_row(std::string_view id);

// An entry without a reference limit or a price.
ModelOption model_option(std::string_view id, std::string_view label, std::string_view description);

// The built-in list of a service, or none (ai33 and every other id).
std::optional<std::vector<ModelOption>> image_model_catalogue(std::string_view provider);

// One image model of ai33 as its model list describes it.
struct Ai33ImageModel {
    std::string model_id = {};
    std::vector<std::string> aspect_ratios = {};
    // The one parameter whose values are offered as separate entries.
    std::optional<std::pair<std::string, std::vector<std::string>>> option = std::nullopt;
    std::vector<std::pair<std::string, std::string>> defaults = {};
    uint64_t max_prompt_length = 2000;
    std::optional<uint64_t> eta_seconds = std::nullopt;
    std::optional<uint64_t> presented_credits = std::nullopt;
};

std::optional<Ai33ImageModel> parse_ai33_image_model(const json::Value& element);
std::vector<Ai33ImageModel> parse_ai33_image_models(const json::Value& array);
// Resolutions under 1024 pixels are not offered; texts that are not sizes are.
bool keeps_resolution(std::string_view value);
std::string ai33_model_label(std::string_view model_id);
std::string ai33_model_description(const Ai33ImageModel& model,
                                   const std::optional<std::pair<std::string, std::string>>& option);
std::vector<ModelOption> ai33_model_options(const std::vector<Ai33ImageModel>& models);

// The sentence of a refused ai33 answer.
std::string ai33_error_text(long status, std::string_view body);

// ai33's image models, from the process-wide cache when fetched less than an
// hour ago (whatever the key).
Result<std::vector<Ai33ImageModel>> fetch_ai33_image_models(const std::string& key);
// Empties the cache (tests).
void forget_ai33_image_models();

// The list of a service: its built-in list, or ai33's fetched one.
// "unknown image provider: {}" for any other id.
Result<std::vector<ModelOption>> list_image_models(std::string_view provider, const std::string& setting);

}  // namespace lumarro::images
