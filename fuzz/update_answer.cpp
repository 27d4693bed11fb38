// The update service's answer as the update check reads it, under every
// status: an installer is offered for automatic install only with a digest
// and an address that ends in the installer's ending.
#include <cstdint>
#include <string>

#include "core/ascii.hpp"
#include "fuzz_support.hpp"
#include "updater/check.hpp"

using namespace lumarro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view body = fuzz::as_text(data, size);
    for (long status : {200L, 429L, 500L}) {
        auto info = updater::read_update_answer(status, body);
        if (!info) {
            fuzz::check(!info.error().empty(), "a refused answer has a sentence");
            continue;
        }
        if (info->auto_install) {
            fuzz::check(info->available && info->download_url && info->sha256, "an installer comes with its digest");
            fuzz::check(updater::is_installer_url(*info->download_url), "an installer's address is an installer's");
            fuzz::check(info->sha256->size() == 64 && ascii_lower(*info->sha256) == *info->sha256,
                        "the digest is 64 lower-case hex digits");
        }
        (void)updater::to_json(*info).dump();
    }
    (void)updater::is_installer_url(body);
    return 0;
}
