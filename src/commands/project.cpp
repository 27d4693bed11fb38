/*
 * Carries the page's project calls to the library inside run_blocking. Saving and deleting also
 * pass the call's sequence number, because blocking jobs need not run in the order the page sent
 * them. Loading answers with text written here, and the other reads answer with values the
 * dispatcher can write.
 */
#include "commands/project.hpp"

#include <vector>

#include "core/runtime.hpp"
#include "library/project_store.hpp"

namespace lumarro::commands {

Result<json::Out> project_delete(CommandContext& c) {
    auto id = LUM_TRY(c.arg<std::string>("id"));
    // The number tells the library which call came first: if a save is call 7 and a delete call 8,
    // the save is recognisably the older even when its job runs last.
    uint64_t seq = c.sequence();
    LUM_CHECK(run_blocking([&]() { return lumarro::project_delete(id, seq); }));
    return nullptr;
}

Result<json::Out> project_dir_path(CommandContext& c) {
    auto id = LUM_TRY(c.arg<std::string>("id"));
    return LUM_TRY(run_blocking([&]() { return lumarro::project_dir_path(id); }));
}

Result<json::Out> project_list(CommandContext&) {
    // The prefix matters: a bare project_list would name this handler, not the library's function.
    auto list = LUM_TRY(run_blocking([]() -> Result<std::vector<json::Value>> { return lumarro::project_list(); }));
    json::Out out = json::Out::array();
    for (const auto& v : list) out.push_back(json::to_json(v));
    return out;
}

Result<json::Out> project_load(CommandContext& c) {
    auto id = LUM_TRY(c.arg<std::string>("id"));
    // Written here rather than by the dispatcher, so that a number stored
    // beyond the double range reaches the page as it is in the file.
    return json::dump_with_infinities(LUM_TRY(run_blocking([&]() { return lumarro::project_load(id); })));
}

Result<json::Out> project_render_path(CommandContext& c) {
    auto id = LUM_TRY(c.arg<std::string>("id"));
    auto name = LUM_TRY(c.arg<std::string>("name"));
    return LUM_TRY(run_blocking([&]() { return lumarro::project_render_path(id, name); }));
}

Result<json::Out> project_save(CommandContext& c) {
    auto id = LUM_TRY(c.arg<std::string>("id"));
    // Project and summary stay untyped JSON, so this handler does not check their fields.
    auto project = LUM_TRY(c.arg<json::Value>("project"));
    auto summary = LUM_TRY(c.arg<json::Value>("summary"));
    uint64_t seq = c.sequence();
    LUM_CHECK(run_blocking([&]() { return lumarro::project_save(id, project, summary, seq); }));
    return nullptr;
}

}  // namespace lumarro::commands
