#include "commands/keychain.hpp"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "core/runtime.hpp"
#include "keychain/keys.hpp"

namespace lumarro {

namespace {

using keychain::StoreErrorKind;

Result<keychain::KeyEntry> checked_entry(std::string_view name) {
    LUM_CHECK(keychain::check_key_name(name));
    return keychain::key_entry(name);
}

Result<json::Out> key_status(const std::vector<std::string>& keys) {
    json::Out list = json::Out::array();
    for (const auto& name : keys) {
        keychain::KeyEntry entry = LUM_TRY(checked_entry(name));
        auto value = entry.read();
        bool is_set = value.has_value();
        if (value) keychain::wipe(*value);
        list.push_back(json::Out{{"key", name}, {"isSet", is_set}});
    }
    return list;
}

Result<json::Out> has_key(const std::string& name) {
    keychain::KeyEntry entry = LUM_TRY(checked_entry(name));
    auto value = entry.read();
    if (value) {
        keychain::wipe(*value);
        return json::Out(true);
    }
    if (value.error().kind == StoreErrorKind::NoEntry) return json::Out(false);
    return fail(fmt::format("failed to read key: {}", value.error().text));
}

Result<json::Out> get_key(const std::string& name) {
    keychain::KeyEntry entry = LUM_TRY(checked_entry(name));
    auto value = entry.read();
    if (value) {
        json::Out answer(*value);
        keychain::wipe(*value);
        return answer;
    }
    if (value.error().kind == StoreErrorKind::NoEntry) return json::Out(nullptr);
    return fail(fmt::format("failed to read key: {}", value.error().text));
}

Result<json::Out> set_key(const std::string& name, const std::string& value) {
    LUM_CHECK(keychain::check_key_name(name));
    if (keychain::trim_white(value).empty()) return fail("value is empty");
    keychain::KeyEntry entry = LUM_TRY(keychain::key_entry(name));
    if (auto written = entry.write(value); !written)
        return fail(fmt::format("failed to store key: {}", written.error().text));
    return json::Out(nullptr);
}

Result<json::Out> delete_key(const std::string& name) {
    keychain::KeyEntry entry = LUM_TRY(checked_entry(name));
    auto removed = entry.remove();
    if (removed || removed.error().kind == StoreErrorKind::NoEntry) return json::Out(nullptr);
    return fail(fmt::format("failed to delete key: {}", removed.error().text));
}

}  // namespace

}  // namespace lumarro

namespace lumarro::commands {

Result<json::Out> keychain_delete(CommandContext& c) {
    auto key = LUM_TRY(c.arg<std::string>("key"));
    return run_blocking([&]() { return delete_key(key); });
}

Result<json::Out> keychain_get(CommandContext& c) {
    auto key = LUM_TRY(c.arg<std::string>("key"));
    return run_blocking([&]() { return get_key(key); });
}

Result<json::Out> keychain_has(CommandContext& c) {
    auto key = LUM_TRY(c.arg<std::string>("key"));
    return run_blocking([&]() { return has_key(key); });
}

Result<json::Out> keychain_set(CommandContext& c) {
    auto key = LUM_TRY(c.arg<std::string>("key"));
    auto value = LUM_TRY(c.arg<std::string>("value"));
    auto answer = run_blocking([&]() { return set_key(key, value); });
    keychain::wipe(value);
    return answer;
}

Result<json::Out> keychain_status(CommandContext& c) {
    auto keys = LUM_TRY(c.arg<std::vector<std::string>>("keys"));
    if (keys.empty()) return json::Out::array();
    return run_blocking([&]() { return key_status(keys); });
}

}  // namespace lumarro::commands
