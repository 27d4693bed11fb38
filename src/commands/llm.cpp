#include "commands/llm.hpp"

#include <mutex>

#include "direction/director.hpp"
#include "direction/request.hpp"

namespace lumarro::commands {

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

}  // namespace lumarro::commands
