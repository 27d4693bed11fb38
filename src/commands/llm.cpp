/*
 * Reads the page's requests for direction and writing and hands them to the direction code, whose
 * answers or errors go back to the page. Handlers that talk to a model ask director_chat_client
 * for the client at each call. That is normally the provider's client, but a
 * ScopedDirectorChatClient can put another in its place for the whole process while it lives. One
 * mutex guards the replacement.
 */
#include "commands/llm.hpp"

#include <mutex>

#include "direction/bible_merge.hpp"
#include "direction/director.hpp"
#include "direction/heading_writer.hpp"
#include "direction/hook_writer.hpp"
#include "direction/key_plan.hpp"
#include "direction/request.hpp"
#include "direction/screen_text.hpp"
#include "direction/shot_revision.hpp"
#include "direction/visual_prompts.hpp"
#include "direction/whiteboard.hpp"

namespace lumarro::commands {

namespace {

std::mutex g_client_m;
// Empty means no replacement is in place, and the provider's client is used.
std::shared_ptr<providers::ChatClient> g_client;

}  // namespace

std::shared_ptr<providers::ChatClient> director_chat_client() {
    std::lock_guard lock(g_client_m);
    // The caller gets its own share of the client, so a replacement ending during a request does
    // not destroy the client in use.
    return g_client ? g_client : providers::provider_chat_client();
}

ScopedDirectorChatClient::ScopedDirectorChatClient(std::shared_ptr<providers::ChatClient> client) {
    std::lock_guard lock(g_client_m);
    // The earlier client is remembered so that scopes can nest: with A then B in place, ending B
    // brings A back and ending A brings back the empty state. They must end in reverse order; if A
    // ended first, B would later put A back for good.
    previous_ = std::exchange(g_client, std::move(client));
}

ScopedDirectorChatClient::~ScopedDirectorChatClient() {
    std::lock_guard lock(g_client_m);
    g_client = std::move(previous_);
}

Result<json::Out> llm_direct_scenes(CommandContext& c) {
    auto request = LUM_TRY(c.arg<direction::DirectRequest>("req"));
    // Shared ownership is passed on here, unlike in the handlers below, which lend the client by
    // reference for one call.
    return direction::direct_scenes(std::move(request), director_chat_client());
}

Result<json::Out> llm_director_plan(CommandContext& c) {
    auto query = LUM_TRY(c.arg<direction::DirectorPlanQuery>("query"));
    // The plan is worked out from the query alone; no chat client is handed over.
    auto plan = LUM_TRY(direction::director_plan(query));
    return direction::to_json(plan);
}

Result<json::Out> llm_key_plan(CommandContext& c) {
    auto provider = LUM_TRY(c.arg<std::string>("provider"));
    auto model = LUM_TRY(c.arg_opt<std::string>("model"));
    auto probe_now = LUM_TRY(c.arg<bool>("probeNow"));
    return direction::key_plan(provider, model, probe_now);
}

Result<json::Out> llm_revise_shots(CommandContext& c) {
    auto request = LUM_TRY(c.arg<direction::ReviseRequest>("req"));
    // The temporary shared pointer lives until the whole expression ends, so the reference stays
    // valid throughout the call. The same holds for the writers below.
    return direction::revise_shots(request, *director_chat_client());
}

Result<json::Out> llm_story_bible(CommandContext& c) {
    auto request = LUM_TRY(c.arg<direction::BibleRequest>("req"));
    return direction::story_bible(request, *director_chat_client());
}

Result<json::Out> llm_generate_visuals(CommandContext& c) {
    auto request = LUM_TRY(c.arg<direction::GenerateVisualsRequest>("req"));
    return direction::generate_visuals(request, *director_chat_client());
}

Result<json::Out> llm_screen_text(CommandContext& c) {
    auto request = LUM_TRY(c.arg<direction::ScreenTextRequest>("req"));
    return direction::convert_screen_text(request, *director_chat_client());
}

Result<json::Out> llm_whiteboard_brief(CommandContext& c) {
    auto request = LUM_TRY(c.arg<direction::WhiteboardBriefRequest>("req"));
    auto brief = LUM_TRY(direction::whiteboard_brief(request, *director_chat_client()));
    return json::Out(std::move(brief));
}

Result<json::Out> llm_whiteboard_plan(CommandContext& c) {
    auto request = LUM_TRY(c.arg<direction::WhiteboardPlanRequest>("req"));
    return direction::whiteboard_plan(request, *director_chat_client());
}

Result<json::Out> llm_write_heading(CommandContext& c) {
    auto request = LUM_TRY(c.arg<direction::HeadingRequest>("req"));
    return direction::write_heading(request, *director_chat_client());
}

Result<json::Out> llm_write_hook(CommandContext& c) {
    auto request = LUM_TRY(c.arg<direction::HookRequest>("req"));
    return direction::write_hook(request, *director_chat_client());
}

}  // namespace lumarro::commands
