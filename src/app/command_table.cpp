// The command table: every command of the interface with its kind, its
// handler and its flags.
#include "app/command_table.hpp"

#include <algorithm>

#include "commands/ai33.hpp"
#include "commands/app.hpp"
#include "commands/audio.hpp"
#include "commands/avatar.hpp"
#include "commands/capcut.hpp"
#include "commands/character.hpp"
#include "commands/fonts.hpp"
#include "commands/gpu.hpp"
#include "commands/graphic.hpp"
#include "commands/image.hpp"
#include "commands/keychain.hpp"
#include "commands/library.hpp"
#include "commands/llm.hpp"
#include "commands/log.hpp"
#include "commands/lumarro.hpp"
#include "commands/media.hpp"
#include "commands/music.hpp"
#include "commands/ollama.hpp"
#include "commands/project.hpp"
#include "commands/reference.hpp"
#include "commands/render.hpp"
#include "commands/script.hpp"
#include "commands/sfx.hpp"
#include "commands/stock.hpp"
#include "commands/support.hpp"
#include "commands/sync.hpp"
#include "commands/tts.hpp"
#include "commands/update.hpp"
#include "commands/video.hpp"
#include "commands/vision.hpp"
#include "commands/visuals.hpp"
#include "commands/whisper.hpp"
#include "commands/zeri.hpp"

namespace lumarro {

namespace {

// Sorted by name (byte order), so a lookup is one binary search.
constexpr std::array<CommandEntry, kCommandCount> kCommands{{
    {"ai33_clone_create", CommandKind::Async, &commands::ai33_clone_create, kLongHeld},
    {"ai33_clone_delete", CommandKind::Async, &commands::ai33_clone_delete, kLongHeld},
    {"allow_music_file", CommandKind::Async, &commands::allow_music_file},
    {"app_info", CommandKind::Sync, &commands::app_info},
    {"audio_envelope", CommandKind::Async, &commands::audio_envelope, kCancellableByJobTag},
    {"audio_import", CommandKind::Async, &commands::audio_import},
    {"audio_probe", CommandKind::Async, &commands::audio_probe},
    {"audio_silences", CommandKind::Async, &commands::audio_silences},
    {"audio_slice", CommandKind::Async, &commands::audio_slice},
    {"audio_waveform", CommandKind::Async, &commands::audio_waveform},
    {"avatar_voice", CommandKind::Async, &commands::avatar_voice},
    {"capcut_export", CommandKind::Async, &commands::capcut_export},
    {"capcut_status", CommandKind::Async, &commands::capcut_status},
    {"character_file_read", CommandKind::Async, &commands::character_file_read},
    {"character_file_save", CommandKind::Async, &commands::character_file_save},
    {"gpu_set_preference", CommandKind::Async, &commands::gpu_set_preference},
    {"gpu_status", CommandKind::Async, &commands::gpu_status},
    {"graphic_discard", CommandKind::Async, &commands::graphic_discard},
    {"graphic_finish", CommandKind::Async, &commands::graphic_finish},
    {"graphic_frame", CommandKind::Async, &commands::graphic_frame},
    {"graphic_sound", CommandKind::Async, &commands::graphic_sound},
    {"image_generate", CommandKind::Async, &commands::image_generate, kCancellableByJobTag},
    {"image_list_models", CommandKind::Async, &commands::image_list_models},
    {"image_prompt_preview", CommandKind::Async, &commands::image_prompt_preview},
    {"keychain_delete", CommandKind::Async, &commands::keychain_delete},
    {"keychain_get", CommandKind::Async, &commands::keychain_get},
    {"keychain_has", CommandKind::Async, &commands::keychain_has},
    {"keychain_set", CommandKind::Async, &commands::keychain_set},
    {"keychain_status", CommandKind::Async, &commands::keychain_status},
    {"library_info", CommandKind::Async, &commands::library_info},
    {"library_set_root", CommandKind::Async, &commands::library_set_root},
    {"list_fonts", CommandKind::Async, &commands::list_fonts},
    {"list_music", CommandKind::Sync, &commands::list_music},
    {"llm_direct_scenes", CommandKind::Async, &commands::llm_direct_scenes},
    {"llm_director_plan", CommandKind::Async, &commands::llm_director_plan},
    {"llm_generate_visuals", CommandKind::Async, &commands::llm_generate_visuals},
    {"llm_key_plan", CommandKind::Async, &commands::llm_key_plan},
    {"llm_revise_shots", CommandKind::Async, &commands::llm_revise_shots},
    {"llm_screen_text", CommandKind::Async, &commands::llm_screen_text},
    {"llm_story_bible", CommandKind::Async, &commands::llm_story_bible},
    {"llm_whiteboard_brief", CommandKind::Async, &commands::llm_whiteboard_brief},
    {"llm_whiteboard_plan", CommandKind::Async, &commands::llm_whiteboard_plan},
    {"llm_write_heading", CommandKind::Async, &commands::llm_write_heading},
    {"llm_write_hook", CommandKind::Async, &commands::llm_write_hook},
    {"log_frontend", CommandKind::Sync, &commands::log_frontend},
    {"log_frontend_error", CommandKind::Sync, &commands::log_frontend_error},
    {"lumarro_image_check", CommandKind::Async, &commands::lumarro_image_check},
    {"media_import", CommandKind::Async, &commands::media_import},
    {"ollama_list_models", CommandKind::Async, &commands::ollama_list_models},
    {"project_delete", CommandKind::Async, &commands::project_delete},
    {"project_dir_path", CommandKind::Async, &commands::project_dir_path},
    {"project_list", CommandKind::Async, &commands::project_list},
    {"project_load", CommandKind::Async, &commands::project_load, kHandsBackHeap | kAnswersJsonText},
    {"project_render_path", CommandKind::Async, &commands::project_render_path},
    {"project_save", CommandKind::Async, &commands::project_save},
    {"reference_import", CommandKind::Async, &commands::reference_import},
    {"reference_remove", CommandKind::Async, &commands::reference_remove},
    {"render_cancel", CommandKind::Sync, &commands::render_cancel},
    {"render_check", CommandKind::Async, &commands::render_check},
    {"render_missing_files", CommandKind::Async, &commands::render_missing_files},
    {"render_scratch_mp4", CommandKind::Sync, &commands::render_scratch_mp4},
    {"render_subtitles", CommandKind::Async, &commands::render_subtitles},
    {"render_video", CommandKind::Async, &commands::render_video},
    {"script_read", CommandKind::Async, &commands::script_read},
    {"sfx_library_dir", CommandKind::Sync, &commands::sfx_library_dir},
    {"stock_pick", CommandKind::Async, &commands::stock_pick, kCancellableByJobTag},
    {"stock_search", CommandKind::Async, &commands::stock_search, kCancellableByJobTag},
    {"stock_sources", CommandKind::Sync, &commands::stock_sources},
    {"support_info", CommandKind::Async, &commands::support_info},
    {"support_log_dir", CommandKind::Sync, &commands::support_log_dir},
    {"sync_folder_media", CommandKind::Async, &commands::sync_folder_media},
    {"sync_read_cues", CommandKind::Async, &commands::sync_read_cues},
    {"sync_write_sheet", CommandKind::Async, &commands::sync_write_sheet},
    {"tts_list_voices", CommandKind::Async, &commands::tts_list_voices, kLongHeld},
    {"tts_provider_models", CommandKind::Async, &commands::tts_provider_models},
    {"tts_provider_settings", CommandKind::Async, &commands::tts_provider_settings},
    {"tts_provider_voices", CommandKind::Async, &commands::tts_provider_voices, kLongHeld},
    {"tts_synthesize", CommandKind::Async, &commands::tts_synthesize},
    {"update_check", CommandKind::Async, &commands::update_check},
    {"update_download", CommandKind::Async, &commands::update_download},
    {"update_install", CommandKind::Sync, &commands::update_install},
    {"video_frame", CommandKind::Async, &commands::video_frame},
    {"vision_find_things", CommandKind::Async, &commands::vision_find_things},
    {"visual_import", CommandKind::Async, &commands::visual_import},
    {"visual_thumb", CommandKind::Async, &commands::visual_thumb},
    {"visuals_cancel", CommandKind::Sync, &commands::visuals_cancel},
    {"whisper_align", CommandKind::Async, &commands::whisper_align},
    {"whisper_transcribe", CommandKind::Async, &commands::whisper_transcribe},
    {"zeri_clone_delete", CommandKind::Async, &commands::zeri_clone_delete, kLongHeld},
    {"zeri_clone_download", CommandKind::Async, &commands::zeri_clone_download, kLongHeld | kCancellableByJobTag},
    {"zeri_clone_download_presets", CommandKind::Async, &commands::zeri_clone_download_presets,
     kLongHeld | kCancellableByJobTag},
    {"zeri_clone_load", CommandKind::Async, &commands::zeri_clone_load, kLongHeld | kCancellableByJobTag},
    {"zeri_clone_save", CommandKind::Async, &commands::zeri_clone_save, kLongHeld | kCancellableByJobTag},
    {"zeri_clone_status", CommandKind::Async, &commands::zeri_clone_status, kLongHeld},
}};

// Compares neighbouring rows with a strict less-than, so a name entered twice fails the check just
// as a row out of order does. std::string_view compares byte by byte, with no locale, and a
// shorter name sorts before a longer one that starts with it: "log_frontend" comes before
// "log_frontend_error". An underscore (0x5F) sorts before a lowercase letter, so "visual_thumb"
// belongs before "visuals_cancel" ('s' is 0x73).
constexpr bool table_sorted() {
    // Starts at 1 because row i is checked against row i - 1; starting at 0 would make the index
    // wrap around. Order between neighbours is enough, since less-than carries over from one pair
    // to the next.
    for (size_t i = 1; i < kCommands.size(); ++i)
        if (!(kCommands[i - 1].name < kCommands[i].name)) return false;
    // Fewer rows than kCommandCount do not get this far: the array fills the rest with empty
    // names, and an empty name sorts before the real one ahead of it.
    return true;
}
// Stops the build when a row is put in the wrong place. Without it, a misplaced row could be
// passed over by the binary search in find_command: its command would be answered as not found
// although it stands in the table, and Dispatcher::set_handler would panic on its name. A new
// command therefore needs its row at the sorted place and kCommandCount raised by one.
static_assert(table_sorted(), "the command table must stay sorted by name");

}  // namespace

// Hands out the one constant array by reference, so nothing is copied and the reference stays good
// for the whole run. A row's position is also its key in the dispatcher: the constructor copies
// the non-null handlers into handlers_ at the same index, and set_handler later replaces only that
// copy, so the table keeps its own pointers. Kind and flags are still read from here on every
// dispatch, whichever handler is installed.
const std::array<CommandEntry, kCommandCount>& command_table() { return kCommands; }

// Matches the whole name exactly, with case counting, and answers a position rather than a row
// because callers use the same number for the table and for Dispatcher::handlers_. An unknown name
// is an ordinary result here, and the caller decides what it means: dispatch() answers false,
// kind_of() answers nothing and set_handler() panics.
std::optional<size_t> find_command(std::string_view name) {
    // Finds the first row whose name is not less than the one asked for, in at most seven
    // comparisons for 94 rows. The lambda takes the row first and the name second, the order in
    // which std::lower_bound passes them. It has to compare names the same way table_sorted does,
    // or the search would run over an order that the build never checked.
    auto it = std::lower_bound(kCommands.begin(), kCommands.end(), name,
                               [](const CommandEntry& e, std::string_view n) { return e.name < n; });
    // The end test comes first because a name after the last row, such as "zzz", leaves no row to
    // look at. The name test is needed because lower_bound also stops at a mere neighbour: "log"
    // lands on "log_frontend", and an empty name lands on the first row. Both are answered with
    // nothing.
    if (it == kCommands.end() || it->name != name) return std::nullopt;
    // The distance from the first row is the index: "ai33_clone_create" gives 0 and "app_info"
    // gives 3. The end was ruled out above, so the result is below kCommandCount and fits
    // handlers_ as well.
    return static_cast<size_t>(it - kCommands.begin());
}

}  // namespace lumarro
