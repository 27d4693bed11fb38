#include "settings/settings.hpp"

#include <fmt/format.h>
#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>

#include "core/utf8.hpp"
#include "json/value.hpp"
#include "platform/atomic_file.hpp"

namespace fs = std::filesystem;

namespace lumarro {

namespace {

std::mutex g_data_dir_mutex;
std::optional<fs::path> g_data_dir;  // guarded by g_data_dir_mutex

// One writer at a time: each write reads, changes and replaces the whole file.
std::mutex g_settings_mutex;

fs::path temp_dir() {
    std::error_code ec;
    fs::path t = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : t;
}

// The encoded form of a settings object.
Result<std::string> encode(const nlohmann::json& obj) {
    try {
        return obj.dump(2);
    } catch (const std::exception& e) {
        return fail(fmt::format("failed to encode settings: {}", e.what()));
    }
}

}  // namespace

fs::path app_data_dir() {
    std::lock_guard lock(g_data_dir_mutex);
    return g_data_dir ? *g_data_dir : temp_dir();
}

void record_app_data_dir(fs::path dir) {
    std::lock_guard lock(g_data_dir_mutex);
    if (!g_data_dir) g_data_dir = std::move(dir);
}

void forget_app_data_dir() {
    std::lock_guard lock(g_data_dir_mutex);
    g_data_dir.reset();
}

fs::path settings_path() { return app_data_dir() / "settings.json"; }

Result<std::string> read_text_file(const fs::path& path) {
    auto bytes = platform::read_file_bytes(path);
    if (!bytes) return fail(bytes.error().message());
    if (!is_utf8(*bytes)) return fail("stream did not contain valid UTF-8");
    return std::move(*bytes);
}

std::optional<std::string> settings_get(std::string_view key) {
    auto text = read_text_file(settings_path());
    if (!text) return std::nullopt;
    nlohmann::json v = nlohmann::json::parse(*text, nullptr, false);
    if (v.is_discarded() || !v.is_object()) return std::nullopt;
    auto it = v.find(std::string(key));
    if (it == v.end() || !it->is_string()) return std::nullopt;
    std::string_view trimmed = trim_unicode(it->get_ref<const std::string&>());
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

Status settings_set(std::string_view key, std::string_view value) {
    std::lock_guard lock(g_settings_mutex);
    fs::path path = settings_path();
    auto save_error = [](const std::error_code& ec) {
        return fail(fmt::format("failed to save settings: {}", ec.message()));
    };

    nlohmann::json obj = nlohmann::json::object();
    auto bytes = platform::read_file_bytes(path);
    if (bytes) {
        // Too deep a file counts as unreadable: writing it back would recurse once per level.
        bool readable = is_utf8(*bytes) && !json::too_deep_at(*bytes);
        nlohmann::json old = readable ? nlohmann::json::parse(*bytes, nullptr, false) : nlohmann::json();
        if (!old.is_discarded() && old.is_object()) {
            obj = std::move(old);
        } else {
            // Keep what cannot be read before it is replaced, so nothing the
            // user had there is lost without a trace.
            auto kept = platform::replace_file(fs::path(path.native() + ".bad"), *bytes);
            if (!kept) return save_error(kept.error().code);
        }
    } else if (bytes.error() != std::errc::no_such_file_or_directory) {
        // A file that is there but cannot be read is not rewritten from
        // nothing: that would drop every other setting.
        return save_error(bytes.error());
    }

    obj[std::string(key)] = std::string(value);
    std::string text = LUM_TRY(encode(obj));
    auto written = platform::replace_file(path, text);
    if (!written) return save_error(written.error().code);
    return {};
}

uint64_t now_unix_secs() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return secs < 0 ? 0 : static_cast<uint64_t>(secs);
}

}  // namespace lumarro
