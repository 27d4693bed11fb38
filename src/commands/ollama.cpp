/*
 * Asks the Ollama service at the configured base address for its models and answers them as
 * options.
 */
#include "commands/ollama.hpp"

#include "providers/ollama.hpp"

namespace lumarro::commands {

Result<json::Out> ollama_list_models(CommandContext&) {
    auto models = LUM_TRY(providers::ollama_list_models(providers::ollama_base_url()));
    return providers::model_options_value(models);
}

}  // namespace lumarro::commands
