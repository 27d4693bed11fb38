#pragma once
// The model options that every model list hands to the interface, and the
// local Ollama server: its base address (from OLLAMA_URL, else the loopback
// default) and the list of models it has pulled, read from "/api/tags".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "json/value.hpp"

namespace lumarro::providers {

// One selectable model of a service.
struct ModelOption {
    std::string id;
    std::string label;
    std::string description;
    std::optional<uint32_t> maxRefs;  // reference pictures the model accepts
    std::optional<float> costPer1k;   // price per thousand, as the catalogue states it

    bool operator==(const ModelOption&) const = default;
};

// {"id","label","description"[,"maxRefs"][,"costPer1k"]}; the cost in the
// shortest form that reads back as the same 32-bit float ("30.0", "0.1"),
// null when it is not finite.
json::Out to_json(const ModelOption& option);
json::Out model_options_value(const std::vector<ModelOption>& options);
// The list as compact JSON text.
std::string model_options_json(const std::vector<ModelOption>& options);

// The base address from a configured value (trailing "/" removed), or the
// default of the endpoints table (the loopback address on port 11434) when
// none is configured.
std::string ollama_base_url_from(const std::optional<std::string>& configured);
// The base address from OLLAMA_URL (credential store, then environment).
std::string ollama_base_url();

// One entry of the server's "models" array as a model option, or none when it
// has no usable name.
std::optional<ModelOption> ollama_model_option(const json::Value& entry);

// The model options of an "/api/tags" answer body, sorted by label; the
// sentence of an unreadable answer or of a server with nothing pulled.
Result<std::vector<ModelOption>> ollama_models_from_tags(std::string_view body);

// Asks the Ollama server at `base_url` for its models.
Result<std::vector<ModelOption>> ollama_list_models(const std::string& base_url);

}  // namespace lumarro::providers
