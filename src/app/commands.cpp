// Installs the handlers of every command family built into this program.
#include "app/app_info.hpp"
#include "app/dispatcher.hpp"
#include "commands/render_check.hpp"

namespace lumarro {

void register_all_commands(Dispatcher& d) {
    register_app_commands(d);
    register_render_check_commands(d);
}

}  // namespace lumarro
