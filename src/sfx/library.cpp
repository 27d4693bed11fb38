#include "sfx/library.hpp"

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
        if (fs::is_regular_file(c / "CREDITS.txt", ec)) return c;
    }
    return std::nullopt;
}

}  // namespace lumarro
