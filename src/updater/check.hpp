#pragma once
// The update check: the running version and platform go to the maker's web
// service ("update" in the endpoint table), whose answer becomes one
// UpdateInfo. The service decides; no version is compared here. The
// installer that the last check offered (its address and SHA-256 digest) is
// remembered in the application data folder: it is the only file the
// download accepts and the installer must still match it when it is started.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "json/value.hpp"

namespace lumarro::updater {

inline constexpr std::string_view kPlatform = "linux";
// The installer's ending: a self-extracting program.
inline constexpr std::string_view kInstallerEnding = ".run";

// A member of the service's answer read as text: a string unchanged, a
// number as its decimal text; nothing for anything else or a missing member.
std::optional<std::string> read_text(const json::Value* member);
// A member read as a flag: true, the strings "true" and "1", a non-zero whole
// number that fits 64 signed bits; false for everything else.
bool read_flag(const json::Value* member);

// The address, without its query and fragment and lower-cased, ends in the
// installer ending and is an https address (or one on the update service's
// own address, so that a service configured elsewhere can serve its files).
bool is_installer_url(std::string_view url);

struct UpdateInfo {
    std::string current_version;
    std::optional<std::string> latest_version;
    bool available = false;
    bool mandatory = false;
    std::optional<std::string> blocked_reason;
    std::optional<std::string> download_url;
    std::optional<std::string> release_notes;
    std::optional<std::string> file_size;
    // The installer's SHA-256 digest (64 lower-case hex digits) as the
    // service gave it ("sha256"); without one nothing is installed from here.
    std::optional<std::string> sha256;
    bool auto_install = false;
};

json::Out to_json(const UpdateInfo& info);

// Reads the service's answer, whatever its status. "The update server gave an
// answer this version can't read." for JSON without "latest_version".
Result<UpdateInfo> read_update_answer(long status, std::string_view body);

// Asks the service and remembers the installer it offers (or that it offers none).
Result<UpdateInfo> check_for_update();

// The installer the last check offered for download and install.
struct Offer {
    std::string url;
    std::string sha256;
};
std::optional<Offer> last_offer();
// Replaces the remembered offer; nothing forgets it.
void remember_offer(std::optional<Offer> offer);

}  // namespace lumarro::updater
