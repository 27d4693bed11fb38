/*
 * Probes up to three folders in order of preference and settles on the first that holds the marker
 * file; the text form builds on the same search and turns a miss into an error.
 */
#include "sfx/library.hpp"

#include "core/utf8.hpp"
#include "platform/known_folders.hpp"

namespace fs = std::filesystem;

namespace lumarro {

std::optional<fs::path> sfx_library_path(Host& host) {
    std::vector<fs::path> candidates;
    if (auto r = host.resource_dir()) candidates.push_back(*r / "resources" / "sfx");
    if (auto e = platform::executable_dir()) candidates.push_back(*e / "resources" / "sfx");
    std::error_code ec;
    // In a development checkout the working folder is the source tree itself.
    if (auto cwd = fs::current_path(ec); !ec) candidates.push_back(cwd / "resources" / "sfx");
    for (const auto& c : candidates) {
        // With the error-code overload a missing candidate does not throw; the next one is tried.
        if (fs::is_regular_file(c / "CREDITS.txt", ec)) return c;
    }
    return std::nullopt;
}

Result<std::string> sfx_library_dir(Host& host) {
    auto dir = sfx_library_path(host);
    if (!dir) return fail("the sound-effect library is missing from this install");
    return path_text(*dir);
}

}  // namespace lumarro
