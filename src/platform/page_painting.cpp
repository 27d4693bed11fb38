/*
 * Sets one environment variable to 1, unless it is already set or the given folder has an entry
 * whose name starts with "renderD".
 */
#include "platform/page_painting.hpp"

#include <cstdlib>
#include <string>
#include <system_error>

namespace lumarro::platform {

namespace {
constexpr const char* kCpuPainting = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
}  // namespace

bool has_render_node(const std::filesystem::path& dri) {
    std::error_code ec;
    // A missing or unreadable folder sets ec, which ends the loop and gives false.
    for (std::filesystem::directory_iterator it(dri, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with("renderD")) return true;
    return false;
}

void paint_on_processor_without_gpu(const std::filesystem::path& dri) {
    if (std::getenv(kCpuPainting) != nullptr || has_render_node(dri)) return;
    ::setenv(kCpuPainting, "1", 0);
}

}  // namespace lumarro::platform
