/*
 * Saves a project's two JSON files together through platform::replace_files, and finishes a save
 * that was cut short.
 */
#include "library/project_files.hpp"

#include <fmt/format.h>

#include "core/log.hpp"
#include "core/utf8.hpp"
#include "platform/atomic_file.hpp"

namespace fs = std::filesystem;

namespace lumarro {

namespace {
constexpr std::string_view kProjectFilesLog = "lumarro_lib::library::project_files";
}

Status save_project_files(const fs::path& dir, std::string_view project, std::string_view summary) {
    const platform::FileReplacement files[] = {{"project.json", project}, {"summary.json", summary}};
    auto written = platform::replace_files(dir, files);
    if (!written) {
        // The stage picks the wording; both forms take the file that failed and then the system's
        // reason, in that order.
        const char* form =
            written.error().stage == platform::WriteError::Write ? "failed to write {}: {}" : "failed to save {}: {}";
        return fail(fmt::format(fmt::runtime(form), path_text(written.error().file), written.error().code.message()));
    }
    return {};
}

// Returns nothing: a failure is only logged, and the caller goes on to read whatever is there.
void settle_project_files(const fs::path& dir) {
    if (auto done = platform::finish_pending_replace(dir); !done)
        log::error(kProjectFilesLog, "could not finish an interrupted save in {}: {}", path_text(dir),
                   done.error().message());
}

}  // namespace lumarro
