/*
 * Answers the support report and the log folder, both starting from the host's app_log_dir.
 */
#include "commands/support.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <optional>

#include "core/identity.hpp"
#include "core/runtime.hpp"
#include "core/utf8.hpp"
#include "support/report.hpp"

namespace fs = std::filesystem;

namespace lumarro::commands {

Result<json::Out> support_info(CommandContext& c) {
    std::optional<fs::path> dir;
    // A failed lookup is no error here: dir stays empty and the report is still asked for, whereas
    // support_log_dir fails with the reason.
    if (auto logs = c.host().app_log_dir()) dir = *logs;
    auto report = LUM_TRY(run_blocking([&]() -> Result<std::string> { return support_report(kVersion, dir); }));
    return json::Out(report);
}

Result<json::Out> support_log_dir(CommandContext& c) {
    auto logs = c.host().app_log_dir();
    if (!logs) return fail(fmt::format("could not find the log folder: {}", logs.error()));
    return json::Out(path_text(*logs));
}

}  // namespace lumarro::commands
