#include "platform/vips.hpp"

#include <vips/vips8>

#include <mutex>

namespace lumarro::platform {

Status ensure_vips() {
    static std::once_flag once;
    static std::string error;
    std::call_once(once, [] {
        if (VIPS_INIT("lumarro") != 0) {
            error = vips_error_buffer();
            vips_error_clear();
            return;
        }
        vips_cache_set_max(0);
    });
    if (!error.empty()) return fail("could not start the image library: " + error);
    return {};
}

}  // namespace lumarro::platform
