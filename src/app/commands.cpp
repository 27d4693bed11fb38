// Installs the handlers of every command family built into this program.
#include "app/app_info.hpp"
#include "app/dispatcher.hpp"
#include "fonts/font_scan.hpp"
#include "motion/graphic_job.hpp"
#include "scenesync/sync_files.hpp"
#include "providers/cancel.hpp"
#include "library/project_store.hpp"
#include "library/character_file.hpp"
#include "library/script_file.hpp"
#include "music/music_tracks.hpp"
#include "support/report.hpp"
#include "library/visual_files.hpp"
#include "thumbs/thumbs.hpp"
#include "render/preflight.hpp"
#include "commands/render.hpp"
#include "commands/keychain.hpp"
#include "commands/ollama.hpp"
#include "providers/stock/pick.hpp"
#include "capcut/export.hpp"
#include "voiceover/audio_files.hpp"
#include "voiceover/whisper.hpp"

namespace lumarro {

void register_all_commands(Dispatcher& d) {
    register_app_commands(d);
    register_font_commands(d);
    register_scenesync_commands(d);
    register_cancel_commands(d);
    register_project_commands(d);
    register_thumb_commands(d);
    register_visual_commands(d);
    register_script_commands(d);
    register_avatar_commands(d);
    register_shell_commands(d);
    register_support_commands(d);
    register_render_check_commands(d);
    register_render_commands(d);
    register_keychain_commands(d);
    register_llm_commands(d);
    register_stock_commands(d);
    register_capcut_commands(d);
    register_graphic_commands(d);
    register_voiceover_commands(d);
    register_whisper_commands(d);
}

}  // namespace lumarro
