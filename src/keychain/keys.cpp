/*
 * Turns a key name into a usable value. key_entry binds a name to the current store, and
 * read_secret, after checking the name, puts a failed read into a sentence. provider_key builds on
 * read_secret, adds the environment for a few names and trims what it gets.
 */
#include "keychain/keys.hpp"

#include <glib.h>

#include <fmt/format.h>
#include <algorithm>
#include <cstdlib>

namespace lumarro::keychain {

std::string_view trim_white(std::string_view text) {
    // Texts here are valid UTF-8 (they come from JSON or were checked).
    while (!text.empty()) {
        gunichar c = g_utf8_get_char_validated(text.data(), static_cast<gssize>(text.size()));
        // GLib answers -1 for an invalid sequence and -2 for a cut-off one; neither is a character
        // to classify, so trimming stops there.
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || !g_unichar_isspace(c)) break;
        text.remove_prefix(static_cast<size_t>(g_utf8_next_char(text.data()) - text.data()));
    }
    while (!text.empty()) {
        const char* end = text.data() + text.size();
        // Steps back one whole character: a final U+3000 takes three bytes, so end - last is 3.
        const char* last = g_utf8_find_prev_char(text.data(), end);
        if (!last) break;
        gunichar c = g_utf8_get_char_validated(last, end - last);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || !g_unichar_isspace(c)) break;
        text.remove_suffix(static_cast<size_t>(end - last));
    }
    return text;
}

Status check_key_name(std::string_view name) {
    if (std::find(kProviderKeyNames.begin(), kProviderKeyNames.end(), name) == kProviderKeyNames.end())
        return fail(fmt::format("unknown key: {}", name));
    return {};
}

Result<KeyEntry> key_entry(std::string_view name) {
    auto store = current_store();
    if (!store) return fail("keychain init failed: no credential store is available");
    // The entry shares ownership, so its store outlives a replacement of the current one.
    return KeyEntry{std::move(store), std::string(name)};
}

Result<std::string> read_secret(std::string_view name) {
    LUM_CHECK(check_key_name(name));
    KeyEntry entry = LUM_TRY(key_entry(name));
    auto value = entry.read();
    if (value) return std::move(*value);
    if (value.error().kind == StoreErrorKind::NoEntry)
        return fail(fmt::format("{} is not set \u2014 add it in Settings", name));
    return fail(fmt::format("failed to read {}: {}", name, value.error().text));
}

std::optional<std::string> provider_key(std::string_view name) {
    std::optional<std::string> raw;
    // Any failure leads to the fallback, an unreachable store as much as a missing entry.
    if (auto stored = read_secret(name)) {
        raw = std::move(*stored);
    } else if (std::find(kEnvironmentKeyNames.begin(), kEnvironmentKeyNames.end(), name) !=
               kEnvironmentKeyNames.end()) {
        const char* env = std::getenv(std::string(name).c_str());
        // trim_white expects UTF-8, so other bytes count as unset.
        if (env && g_utf8_validate(env, -1, nullptr)) raw = env;
    }
    if (!raw) return std::nullopt;
    // Copied before the wipe, because trim_white returns a view into raw.
    std::string value(trim_white(*raw));
    wipe(*raw);
    if (value.empty()) return std::nullopt;
    return value;
}

}  // namespace lumarro::keychain
