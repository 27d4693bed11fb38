#include "commands/ollama.hpp"

#include "providers/ollama.hpp"

namespace lumarro {

void register_llm_commands(Dispatcher& d) {
    d.set_handler("ollama_list_models", [](CommandContext&) -> Result<json::Out> {
        auto models = LUM_TRY(providers::ollama_list_models(providers::ollama_base_url()));
        return providers::model_options_value(models);
    });
}

}  // namespace lumarro
