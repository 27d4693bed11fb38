#include "app/dispatcher.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "core/log.hpp"
#include "core/panic.hpp"
#include "core/runtime.hpp"

namespace lumarro {

namespace {

// Sorted by name (byte order), so a lookup is one binary search.
constexpr std::array<CommandEntry, 92> kCommands{{
    {"ai33_clone_create", CommandKind::Async},
    {"ai33_clone_delete", CommandKind::Async},
    {"allow_music_file", CommandKind::Sync},
    {"app_info", CommandKind::Sync},
    {"audio_import", CommandKind::Async},
    {"audio_probe", CommandKind::Async},
    {"audio_silences", CommandKind::Async},
    {"audio_slice", CommandKind::Async},
    {"avatar_voice", CommandKind::Async},
    {"capcut_export", CommandKind::Async},
    {"capcut_status", CommandKind::Async},
    {"character_file_read", CommandKind::Async},
    {"character_file_save", CommandKind::Async},
    {"gpu_set_preference", CommandKind::Async},
    {"gpu_status", CommandKind::Async},
    {"graphic_discard", CommandKind::Async},
    {"graphic_finish", CommandKind::Async},
    {"graphic_frame", CommandKind::Async},
    {"graphic_sound", CommandKind::Async},
    {"image_generate", CommandKind::Async},
    {"image_list_models", CommandKind::Async},
    {"image_prompt_preview", CommandKind::Async},
    {"keychain_delete", CommandKind::Async},
    {"keychain_get", CommandKind::Async},
    {"keychain_has", CommandKind::Async},
    {"keychain_set", CommandKind::Async},
    {"keychain_status", CommandKind::Async},
    {"library_info", CommandKind::Async},
    {"library_set_root", CommandKind::Async},
    {"list_fonts", CommandKind::Async},
    {"list_music", CommandKind::Sync},
    {"llm_direct_scenes", CommandKind::Async},
    {"llm_director_plan", CommandKind::Async},
    {"llm_generate_visuals", CommandKind::Async},
    {"llm_key_plan", CommandKind::Async},
    {"llm_revise_shots", CommandKind::Async},
    {"llm_screen_text", CommandKind::Async},
    {"llm_story_bible", CommandKind::Async},
    {"llm_whiteboard_brief", CommandKind::Async},
    {"llm_whiteboard_plan", CommandKind::Async},
    {"llm_write_heading", CommandKind::Async},
    {"llm_write_hook", CommandKind::Async},
    {"log_frontend", CommandKind::Sync},
    {"log_frontend_error", CommandKind::Sync},
    {"lumarro_image_check", CommandKind::Async},
    {"media_import", CommandKind::Async},
    {"ollama_list_models", CommandKind::Async},
    {"project_delete", CommandKind::Async},
    {"project_dir_path", CommandKind::Async},
    {"project_list", CommandKind::Async},
    {"project_load", CommandKind::Async},
    {"project_render_path", CommandKind::Async},
    {"project_save", CommandKind::Async},
    {"reference_import", CommandKind::Async},
    {"reference_remove", CommandKind::Async},
    {"render_cancel", CommandKind::Sync},
    {"render_check", CommandKind::Async},
    {"render_missing_files", CommandKind::Async},
    {"render_scratch_mp4", CommandKind::Sync},
    {"render_subtitles", CommandKind::Async},
    {"render_video", CommandKind::Async},
    {"script_read", CommandKind::Async},
    {"sfx_library_dir", CommandKind::Sync},
    {"stock_pick", CommandKind::Async},
    {"stock_search", CommandKind::Async},
    {"stock_sources", CommandKind::Sync},
    {"support_info", CommandKind::Async},
    {"support_log_dir", CommandKind::Sync},
    {"sync_folder_media", CommandKind::Async},
    {"sync_read_cues", CommandKind::Async},
    {"sync_write_sheet", CommandKind::Async},
    {"tts_list_voices", CommandKind::Async},
    {"tts_provider_models", CommandKind::Async},
    {"tts_provider_settings", CommandKind::Async},
    {"tts_provider_voices", CommandKind::Async},
    {"tts_synthesize", CommandKind::Async},
    {"update_check", CommandKind::Async},
    {"update_download", CommandKind::Async},
    {"update_install", CommandKind::Sync},
    {"video_frame", CommandKind::Async},
    {"vision_find_things", CommandKind::Async},
    {"visual_import", CommandKind::Async},
    {"visual_thumb", CommandKind::Async},
    {"visuals_cancel", CommandKind::Sync},
    {"whisper_align", CommandKind::Async},
    {"whisper_transcribe", CommandKind::Async},
    {"zeri_clone_delete", CommandKind::Async},
    {"zeri_clone_download", CommandKind::Async},
    {"zeri_clone_download_presets", CommandKind::Async},
    {"zeri_clone_load", CommandKind::Async},
    {"zeri_clone_save", CommandKind::Async},
    {"zeri_clone_status", CommandKind::Async},
}};

constexpr bool table_sorted() {
    for (size_t i = 1; i < kCommands.size(); ++i)
        if (!(kCommands[i - 1].name < kCommands[i].name)) return false;
    return true;
}
static_assert(table_sorted(), "the command table must stay sorted by name");

std::optional<size_t> find_command(std::string_view name) {
    auto it = std::lower_bound(kCommands.begin(), kCommands.end(), name,
                               [](const CommandEntry& e, std::string_view n) { return e.name < n; });
    if (it == kCommands.end() || it->name != name) return std::nullopt;
    return static_cast<size_t>(it - kCommands.begin());
}

}  // namespace

const std::array<CommandEntry, 92>& command_table() { return kCommands; }

std::string command_not_found(std::string_view name) { return fmt::format("Command {} not found", name); }

// ---- Responder ---------------------------------------------------------------

struct Responder::Shared {
    Sink sink;
    std::atomic<bool> done{false};
    ~Shared() {
        if (!done.exchange(true) && sink) sink(false, "the command ended without an answer");
    }
};

Responder::Responder(Sink sink) : s_(std::make_shared<Shared>()) { s_->sink = std::move(sink); }

void Responder::resolve(const json::Out& value) const {
    if (!s_ || s_->done.exchange(true)) return;
    s_->sink(true, value.dump(-1, ' ', false, json::Out::error_handler_t::replace));
}

void Responder::reject(std::string message) const {
    if (!s_ || s_->done.exchange(true)) return;
    s_->sink(false, std::move(message));
}

bool Responder::answered() const { return s_ && s_->done.load(); }

// ---- arguments -------------------------------------------------------------

std::string CommandContext::invalid_args(std::string_view key, std::string_view reason) const {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, name_, reason);
}

Result<const json::Value*> CommandContext::lookup(std::string_view key, bool required) const {
    if (std::holds_alternative<RawBody>(payload_)) {
        return fail(invalid_args(
            key, fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", name_, key)));
    }
    const json::Value& args = std::get<json::Value>(payload_);
    const json::Value* v = args.find(key);
    if (!v) {
        if (!required) return nullptr;
        return fail(invalid_args(key, fmt::format("command {} missing required key {}", name_, key)));
    }
    if (args.count(key) > 1) return fail(invalid_args(key, json::duplicate_field(key)));
    return v;
}

// ---- dispatcher --------------------------------------------------------------

Dispatcher::Dispatcher(Host& host, RenderState& render) : host_(host), render_(render) {}

void Dispatcher::set_handler(std::string_view name, Handler handler) {
    auto i = find_command(name);
    if (!i) panic(fmt::format("no command named {} in the command table", name));
    handlers_[*i] = std::move(handler);
}

std::optional<CommandKind> Dispatcher::kind_of(std::string_view name) const {
    auto i = find_command(name);
    if (!i) return std::nullopt;
    return kCommands[*i].kind;
}

void Dispatcher::run(size_t index, Request& request, uint64_t sequence) {
    const Handler& handler = handlers_[index];
    if (!handler) {
        request.responder.reject(
            fmt::format("{} is not available in this build of Lumarro yet", kCommands[index].name));
        return;
    }
    CommandContext ctx(request.name, std::move(request.payload), host_, render_, sequence);
    try {
        auto result = handler(ctx);
        if (result)
            request.responder.resolve(*result);
        else
            request.responder.reject(std::move(result).error());
    } catch (...) {
        std::string what = report_panic(std::current_exception(), request.name);
        request.responder.reject(
            fmt::format("background task failed: task panicked with message {}", json::debug_quote(what)));
    }
}

bool Dispatcher::dispatch(Request request) {
    auto index = find_command(request.name);
    if (!index) return false;
    static std::atomic<uint64_t> calls{0};
    uint64_t sequence = ++calls;
    if (kCommands[*index].kind == CommandKind::Sync) {
        run(*index, request, sequence);
        return true;
    }
    auto shared = std::make_shared<Request>(std::move(request));
    size_t i = *index;
    task_pool().post([this, i, shared, sequence] { run(i, *shared, sequence); });
    return true;
}

void Dispatcher::handle(Request request) {
    Responder responder = request.responder;
    std::string name = request.name;
    if (!dispatch(std::move(request))) responder.reject(command_not_found(name));
}

}  // namespace lumarro
