/*
 * Copies a file into a project and answers with the library's description of it.
 */
#include "commands/media.hpp"

#include "core/runtime.hpp"
#include "library/visual_files.hpp"

namespace lumarro::commands {

Result<json::Out> media_import(CommandContext& c) {
    auto project = LUM_TRY(c.arg<std::string>("projectId"));
    auto src = LUM_TRY(c.arg<std::string>("srcPath"));
    // Without `lumarro::` the name would mean this handler itself.
    return to_json(LUM_TRY(run_blocking([&] { return lumarro::media_import(project, src); })));
}

}  // namespace lumarro::commands
