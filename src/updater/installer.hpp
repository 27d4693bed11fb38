#pragma once
// Fetching and starting the installer that the last update check offered.
// The download streams into "<name>.part" in the workspace's "updates"
// folder, reports "update://progress" {downloaded, total}, gives up when the
// connection stalls, and keeps the file only when it is complete, is a
// program, and has the SHA-256 digest the check announced. Installing checks
// the digest again, starts the file as a program of its own and ends the
// application; it is refused while a render runs.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "platform/host.hpp"
#include "render/render_state.hpp"

namespace lumarro::updater {

// The largest installer accepted.
inline constexpr uint64_t kInstallerCap = 1024ull * 1024 * 1024;
// At most one progress event per this many bytes, plus the final one.
inline constexpr uint64_t kProgressStep = 256 * 1024;

// "Lumarro-{version}-setup.run", keeping only ASCII letters, digits, "-" and
// "." of the version.
std::string installer_file_name(std::string_view version);

// The SHA-256 digest of a file as 64 lower-case hex digits.
Result<std::string> file_sha256(const std::filesystem::path& file);

struct DownloadLimits {
    std::chrono::seconds connect{20};
    // The longest wait for the answer and for each next piece of the body.
    std::chrono::seconds stall{60};
    uint64_t cap = kInstallerCap;
};

// Downloads the offered installer for `version` and answers its path; an
// installer already there with the right digest is answered at once.
Result<std::filesystem::path> download_update(Host& host, const std::string& url, std::string_view version,
                                              const DownloadLimits& limits = {});

// Starts the downloaded installer with "/P" "/R" and asks the application to end.
Status install_update(Host& host, RenderState& render, const std::string& path);

}  // namespace lumarro::updater
