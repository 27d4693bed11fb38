#pragma once
// The llm_* commands: the scene director, its plans and its writers.

#include <memory>

#include "commands/command_context.hpp"
#include "providers/llm_chat.hpp"

namespace lumarro::commands {

// llm_direct_scenes: argument `req`, a direction request; answers every
// scene's shots with the statistics of the work.
Result<json::Out> llm_direct_scenes(CommandContext& c);

// llm_story_bible: argument `req`; the story bible with the requests and tokens it took.
Result<json::Out> llm_story_bible(CommandContext& c);
// llm_director_plan: argument `query`; the estimate of a direction run.
Result<json::Out> llm_director_plan(CommandContext& c);
// llm_key_plan: arguments `provider`, `model`, `probeNow`; the key's tier and limits.
Result<json::Out> llm_key_plan(CommandContext& c);
// llm_revise_shots: argument `req`; a new visual for each repeated shot.
Result<json::Out> llm_revise_shots(CommandContext& c);

// The writers, each with one argument `req`: a visual per narration line,
// screen text converted, the whiteboard brief and board plans, heading
// choices and the opening hook.
Result<json::Out> llm_generate_visuals(CommandContext& c);
Result<json::Out> llm_screen_text(CommandContext& c);
Result<json::Out> llm_whiteboard_brief(CommandContext& c);
Result<json::Out> llm_whiteboard_plan(CommandContext& c);
Result<json::Out> llm_write_heading(CommandContext& c);
Result<json::Out> llm_write_hook(CommandContext& c);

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
