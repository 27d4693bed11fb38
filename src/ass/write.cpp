/*
 * Passes the write to the platform layer and reduces its error to the system's message text.
 */
#include "ass/write.hpp"

#include "platform/atomic_file.hpp"

namespace lumarro::ass {

Status replace_file(const std::filesystem::path& target, std::string_view bytes) {
    auto written = platform::replace_file(target, bytes);
    if (!written) return fail(written.error().code.message());
    return {};
}

}  // namespace lumarro::ass
