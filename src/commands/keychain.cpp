#include "commands/keychain.hpp"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "app/dispatcher.hpp"
#include "core/runtime.hpp"
#include "keychain/keys.hpp"

namespace lumarro {

namespace {

using keychain::StoreErrorKind;

Result<keychain::KeyEntry> checked_entry(std::string_view name) {
    LUM_CHECK(keychain::check_key_name(name));
    return keychain::key_entry(name);
}

Result<json::Out> keychain_status(const std::vector<std::string>& keys) {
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

Result<json::Out> keychain_has(const std::string& name) {
    keychain::KeyEntry entry = LUM_TRY(checked_entry(name));
    auto value = entry.read();
    if (value) {
        keychain::wipe(*value);
        return json::Out(true);
    }
    if (value.error().kind == StoreErrorKind::NoEntry) return json::Out(false);
    return fail(fmt::format("failed to read key: {}", value.error().text));
}

Result<json::Out> keychain_get(const std::string& name) {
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

Result<json::Out> keychain_set(const std::string& name, const std::string& value) {
    LUM_CHECK(keychain::check_key_name(name));
    if (keychain::trim_white(value).empty()) return fail("value is empty");
    keychain::KeyEntry entry = LUM_TRY(keychain::key_entry(name));
    if (auto written = entry.write(value); !written)
        return fail(fmt::format("failed to store key: {}", written.error().text));
    return json::Out(nullptr);
}

Result<json::Out> keychain_delete(const std::string& name) {
    keychain::KeyEntry entry = LUM_TRY(checked_entry(name));
    auto removed = entry.remove();
    if (removed || removed.error().kind == StoreErrorKind::NoEntry) return json::Out(nullptr);
    return fail(fmt::format("failed to delete key: {}", removed.error().text));
}

}  // namespace

void register_keychain_commands(Dispatcher& d) {
    d.set_handler("keychain_status", [](CommandContext& c) -> Result<json::Out> {
        auto keys = LUM_TRY(c.arg<std::vector<std::string>>("keys"));
        if (keys.empty()) return json::Out::array();
        return run_blocking([&]() { return keychain_status(keys); });
    });
    d.set_handler("keychain_has", [](CommandContext& c) -> Result<json::Out> {
        auto key = LUM_TRY(c.arg<std::string>("key"));
        return run_blocking([&]() { return keychain_has(key); });
    });
    d.set_handler("keychain_get", [](CommandContext& c) -> Result<json::Out> {
        auto key = LUM_TRY(c.arg<std::string>("key"));
        return run_blocking([&]() { return keychain_get(key); });
    });
    d.set_handler("keychain_set", [](CommandContext& c) -> Result<json::Out> {
        auto key = LUM_TRY(c.arg<std::string>("key"));
        auto value = LUM_TRY(c.arg<std::string>("value"));
        auto answer = run_blocking([&]() { return keychain_set(key, value); });
        keychain::wipe(value);
        return answer;
    });
    d.set_handler("keychain_delete", [](CommandContext& c) -> Result<json::Out> {
        auto key = LUM_TRY(c.arg<std::string>("key"));
        return run_blocking([&]() { return keychain_delete(key); });
    });
}

}  // namespace lumarro
