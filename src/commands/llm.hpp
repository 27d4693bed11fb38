#pragma once
// The llm_* commands: the scene director.

#include <memory>

#include "commands/command_context.hpp"
#include "providers/llm_chat.hpp"

namespace lumarro::commands {

// llm_direct_scenes: argument `req`, a direction request; answers every
// scene's shots with the statistics of the work.
Result<json::Out> llm_direct_scenes(CommandContext& c);

// The chat client the director uses (tests put a scripted one in place).
std::shared_ptr<providers::ChatClient> director_chat_client();
class ScopedDirectorChatClient {
public:
    explicit ScopedDirectorChatClient(std::shared_ptr<providers::ChatClient> client);
    ~ScopedDirectorChatClient();
    ScopedDirectorChatClient(const ScopedDirectorChatClient&) = delete;
    ScopedDirectorChatClient& operator=(const ScopedDirectorChatClient&) = delete;

private:
    std::shared_ptr<providers::ChatClient> previous_;
};

}  // namespace lumarro::commands
