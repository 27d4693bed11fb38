#include "commands/fonts.hpp"

#include "platform/known_folders.hpp"

namespace fs = std::filesystem;

namespace lumarro {

std::optional<fs::path> fonts_dir(Host& host) {
    std::vector<fs::path> candidates;
    if (auto r = host.resource_dir()) candidates.push_back(*r / "fonts");
    if (auto e = platform::executable_dir()) candidates.push_back(*e / "fonts");
    std::error_code ec;
    // In a development checkout the working folder is the source tree itself.
    if (auto cwd = fs::current_path(ec); !ec) candidates.push_back(cwd / "fonts");
    for (const auto& c : candidates) {
        if (fs::is_directory(c, ec)) return c;
    }
    return std::nullopt;
}

}  // namespace lumarro
