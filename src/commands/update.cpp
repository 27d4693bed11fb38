/*
 * Offers the update as separate calls: a check, a download that answers a path as text, and an
 * install that takes a path.
 */
#include "commands/update.hpp"

#include "core/utf8.hpp"
#include "updater/check.hpp"
#include "updater/installer.hpp"

namespace lumarro::commands {

Result<json::Out> update_check(CommandContext&) { return updater::to_json(LUM_TRY(updater::check_for_update())); }

Result<json::Out> update_download(CommandContext& c) {
    const std::string url = LUM_TRY(c.arg<std::string>("url"));
    const std::string version = LUM_TRY(c.arg<std::string>("version"));
    return json::Out(path_text(LUM_TRY(updater::download_update(c.host(), url, version))));
}

Result<json::Out> update_install(CommandContext& c) {
    const std::string path = LUM_TRY(c.arg<std::string>("path"));
    // The install also gets the render state; a failure returns its error, and null is the answer
    // only on success.
    LUM_CHECK(updater::install_update(c.host(), c.render_state(), path));
    return json::Out(nullptr);
}

}  // namespace lumarro::commands
