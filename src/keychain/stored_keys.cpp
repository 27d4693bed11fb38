/*
 * Reads and changes stored keys for the settings page. Names are checked before an entry is opened
 * in the current store, and the store's error is then turned into a sentence or an ordinary
 * answer. Nothing is cached here, so each call asks the store afresh.
 */
#include "keychain/stored_keys.hpp"

#include <fmt/format.h>

#include "keychain/keys.hpp"

namespace lumarro::keychain {

namespace {

Result<KeyEntry> checked_entry(std::string_view name) {
    LUM_CHECK(check_key_name(name));
    return key_entry(name);
}

}  // namespace

Result<std::vector<std::pair<std::string, bool>>> key_status(const std::vector<std::string>& keys) {
    std::vector<std::pair<std::string, bool>> list;
    for (const auto& name : keys) {
        // One unknown name fails the whole list, with no partial answer.
        KeyEntry entry = LUM_TRY(checked_entry(name));
        auto value = entry.read();
        // A store error also gives false here, whereas has_key reports it.
        bool is_set = value.has_value();
        if (value) wipe(*value);
        list.emplace_back(name, is_set);
    }
    return list;
}

Result<bool> has_key(const std::string& name) {
    KeyEntry entry = LUM_TRY(checked_entry(name));
    auto value = entry.read();
    if (value) {
        wipe(*value);
        return true;
    }
    if (value.error().kind == StoreErrorKind::NoEntry) return false;
    return fail(fmt::format("failed to read key: {}", value.error().text));
}

Result<std::optional<std::string>> get_key(const std::string& name) {
    KeyEntry entry = LUM_TRY(checked_entry(name));
    auto value = entry.read();
    if (value) return std::optional<std::string>(std::move(*value));
    if (value.error().kind == StoreErrorKind::NoEntry) return std::optional<std::string>();
    return fail(fmt::format("failed to read key: {}", value.error().text));
}

Status set_key(const std::string& name, const std::string& value) {
    LUM_CHECK(check_key_name(name));
    // Trimming only tests for blankness: " abc " is stored with both spaces, and provider_key
    // drops them on reading.
    if (trim_white(value).empty()) return fail("value is empty");
    KeyEntry entry = LUM_TRY(key_entry(name));
    if (auto written = entry.write(value); !written)
        return fail(fmt::format("failed to store key: {}", written.error().text));
    return {};
}

Status delete_key(const std::string& name) {
    KeyEntry entry = LUM_TRY(checked_entry(name));
    auto removed = entry.remove();
    // NoEntry counts as done, so deleting the same key twice succeeds both times.
    if (removed || removed.error().kind == StoreErrorKind::NoEntry) return {};
    return fail(fmt::format("failed to delete key: {}", removed.error().text));
}

}  // namespace lumarro::keychain
