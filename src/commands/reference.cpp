/*
 * Copies reference pictures into a project and removes them again, each project being named by its
 * id.
 */
#include "commands/reference.hpp"

#include "core/runtime.hpp"
#include "library/visual_files.hpp"

namespace lumarro::commands {

Result<json::Out> reference_import(CommandContext& c) {
    auto project = LUM_TRY(c.arg<std::string>("projectId"));
    auto src = LUM_TRY(c.arg<std::string>("srcPath"));
    auto name = LUM_TRY(c.arg<std::string>("name"));
    return json::Out(LUM_TRY(run_blocking([&] { return lumarro::reference_import(project, src, name); })));
}

Result<json::Out> reference_remove(CommandContext& c) {
    auto project = LUM_TRY(c.arg<std::string>("projectId"));
    auto path = LUM_TRY(c.arg<std::string>("path"));
    // Removal runs directly on the calling thread, while the import above goes through
    // run_blocking; a failure is passed to the page.
    LUM_CHECK(lumarro::reference_remove(project, path));
    return nullptr;
}

}  // namespace lumarro::commands
