// Installs the handlers of every command family built into this program.
#include "app/app_info.hpp"
#include "app/dispatcher.hpp"
#include "commands/fonts.hpp"
#include "commands/graphic.hpp"
#include "commands/scenesync.hpp"
#include "providers/cancel.hpp"
#include "commands/project.hpp"
#include "commands/avatar.hpp"
#include "commands/script.hpp"
#include "commands/shell.hpp"
#include "commands/support.hpp"
#include "commands/visuals.hpp"
#include "thumbs/thumbs.hpp"
#include "commands/render_check.hpp"
#include "commands/render.hpp"
#include "keychain/commands.hpp"
#include "commands/llm.hpp"
#include "commands/stock.hpp"
#include "commands/capcut.hpp"
#include "commands/voiceover.hpp"
#include "commands/tts.hpp"
#include "commands/whisper.hpp"

namespace lumarro {

// Passes one dispatcher through the families in turn. Its constructor has already filled in the
// table's own handlers, and set_handler is its only public way to change them: a later set for the
// same name replaces the earlier one, so the order of calls matters wherever two families set the
// same command. Run this before the first dispatch, because pool threads read the handlers without
// a lock.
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
    register_tts_commands(d);
}

}  // namespace lumarro
