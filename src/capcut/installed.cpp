/*
 * Finds CapCut's drafts folder and works out which CapCut version and platform a new draft should
 * claim. capcut_identity picks the most recently changed readable draft, and
 * identity_from_document lays that draft's values over the defaults, so a missing or mistyped
 * field keeps its default.
 */
#include "capcut/installed.hpp"

#include <cstdlib>
#include <system_error>

#include "core/utf8.hpp"
#include "platform/atomic_file.hpp"

namespace fs = std::filesystem;

namespace lumarro::capcut {

namespace {

void take_text(const Doc& obj, const char* key, std::string& out) {
    auto it = obj.find(key);
    if (it != obj.end() && it->is_string()) out = it->get<std::string>();
}

// Integers that fit a signed 64-bit number; floats and larger values keep the default.
void take_int(const Doc& obj, const char* key, int64_t& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    // Unsigned values are handled first so that one above INT64_MAX, such as 9223372036854775808,
    // is dropped instead of turning negative.
    if (it->is_number_unsigned()) {
        uint64_t v = it->get<uint64_t>();
        if (v <= static_cast<uint64_t>(INT64_MAX)) out = static_cast<int64_t>(v);
    } else if (it->is_number_integer()) {
        out = it->get<int64_t>();
    }
}

}  // namespace

std::optional<fs::path> capcut_drafts_dir() {
    const char* base = std::getenv("LOCALAPPDATA");
    // An unset variable and a folder that does not exist give the same answer, which the export
    // reports as CapCut not being installed.
    if (!base) return std::nullopt;
    fs::path dir = fs::path(base) / "CapCut/User Data/Projects/com.lveditor.draft";
    std::error_code ec;
    if (!fs::is_directory(dir, ec) || ec) return std::nullopt;
    return dir;
}

CapCutIdentity identity_from_document(const Doc& doc) {
    CapCutIdentity id = default_capcut_identity();
    if (!doc.is_object()) return id;
    take_text(doc, "new_version", id.new_version);
    take_int(doc, "version", id.version);
    auto p = doc.find("platform");
    // Without a platform object the version fields already read are kept and the rest stay at
    // their defaults.
    if (p == doc.end() || !p->is_object()) return id;
    take_text(*p, "app_version", id.app_version);
    take_text(*p, "app_source", id.app_source);
    take_text(*p, "os", id.os);
    take_text(*p, "os_version", id.os_version);
    take_text(*p, "device_id", id.device_id);
    take_text(*p, "mac_address", id.mac_address);
    take_int(*p, "app_id", id.app_id);
    return id;
}

CapCutIdentity capcut_identity(const fs::path& drafts_dir) {
    std::error_code ec;
    fs::directory_iterator it(drafts_dir, ec);
    if (ec) return default_capcut_identity();
    std::optional<CapCutIdentity> best;
    fs::file_time_type best_time{};
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        fs::path candidate = it->path() / "draft_content.json";
        std::error_code e;
        if (!fs::is_regular_file(candidate, e) || e) continue;
        auto time = fs::last_write_time(candidate, e);
        if (e) continue;
        // The time is compared before the file is read, so older drafts cost no parsing. A newer
        // draft that cannot be read or parsed leaves the current best in place.
        if (best && best_time >= time) continue;
        auto bytes = platform::read_file_bytes(candidate);
        if (!bytes || !is_utf8(*bytes)) continue;
        auto doc = parse_document(*bytes);
        if (!doc) continue;
        best = identity_from_document(*doc);
        best_time = time;
    }
    return best ? *best : default_capcut_identity();
}

}  // namespace lumarro::capcut
