/*
 * Each command reads its arguments and then runs the sync function of the same name through
 * run_blocking; the first failure ends the command with its error.
 */
#include "commands/sync.hpp"

#include <map>

#include "core/runtime.hpp"
#include "scenesync/sync_files.hpp"

namespace lumarro::commands {

Result<json::Out> sync_folder_media(CommandContext& c) {
    auto dir = LUM_TRY(c.arg<std::string>("dir"));
    auto files = LUM_TRY(run_blocking([&] { return lumarro::sync_folder_media(dir); }));
    // Starting from an array means a folder without media answers an empty list rather than null.
    json::Out out = json::Out::array();
    for (const auto& f : files) out.push_back(to_json(f));
    return out;
}

Result<json::Out> sync_read_cues(CommandContext& c) {
    auto path = LUM_TRY(c.arg<std::string>("path"));
    return json::Out(LUM_TRY(run_blocking([&] { return lumarro::sync_read_cues(path); })));
}

Result<json::Out> sync_write_sheet(CommandContext& c) {
    auto dir = LUM_TRY(c.arg<std::string>("dir"));
    auto folder = LUM_TRY(c.arg<std::string>("folder"));
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument in two.
    auto files = LUM_TRY((c.arg<std::map<std::string, std::string>>("files")));
    return json::Out(LUM_TRY(run_blocking([&] { return lumarro::sync_write_sheet(dir, folder, files); })));
}

}  // namespace lumarro::commands
