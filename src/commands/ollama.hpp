#pragma once
// Commands of the language-model family that this module answers: the list of
// models that the local Ollama server has pulled.

#include "app/dispatcher.hpp"

namespace lumarro {

// ollama_list_models.
void register_llm_commands(Dispatcher& d);

}  // namespace lumarro
