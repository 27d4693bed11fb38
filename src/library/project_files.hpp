#pragma once
// The two files of a project folder, "project.json" and "summary.json",
// written as one unit: after a failure nothing is replaced, and after a kill
// at any moment the next reader finds both from the same save.

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace lumarro {

// Replaces both files of the project folder `dir` with the encoded document
// and summary. Errors: "failed to write {}: {}" (a file could not be
// written; nothing was replaced), "failed to save {}: {}" (a file could not be
// put in place; nothing was replaced).
Status save_project_files(const std::filesystem::path& dir, std::string_view project, std::string_view summary);

// Completes a save of the folder that a killed process left half done. Call
// before reading either file; cheap when there is nothing to complete.
void settle_project_files(const std::filesystem::path& dir);

}  // namespace lumarro
