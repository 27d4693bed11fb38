#include "commands/llm.hpp"

#include <mutex>

#include "direction/director.hpp"
#include "direction/request.hpp"
#include "providers/ollama.hpp"

namespace lumarro {

namespace commands {

namespace {

std::mutex g_client_m;
std::shared_ptr<providers::ChatClient> g_client;

}  // namespace

std::shared_ptr<providers::ChatClient> director_chat_client() {
    std::lock_guard lock(g_client_m);
    return g_client ? g_client : providers::provider_chat_client();
}

ScopedDirectorChatClient::ScopedDirectorChatClient(std::shared_ptr<providers::ChatClient> client) {
    std::lock_guard lock(g_client_m);
    previous_ = std::exchange(g_client, std::move(client));
}

ScopedDirectorChatClient::~ScopedDirectorChatClient() {
    std::lock_guard lock(g_client_m);
    g_client = std::move(previous_);
}

Result<json::Out> llm_direct_scenes(CommandContext& c) {
    auto request = LUM_TRY(c.arg<direction::DirectRequest>("req"));
    return direction::direct_scenes(std::move(request), director_chat_client());
}

}  // namespace commands

void register_llm_commands(Dispatcher& d) {
    d.set_handler("ollama_list_models", [](CommandContext&) -> Result<json::Out> {
        auto models = LUM_TRY(providers::ollama_list_models(providers::ollama_base_url()));
        return providers::model_options_value(models);
    });
    d.set_handler("llm_direct_scenes", &commands::llm_direct_scenes);
}

}  // namespace lumarro
