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

Result<json::Out> key_status(const std::vector<std::string>& keys) {
    json::Out list = json::Out::array();
    for (const auto& name : keys) {
        KeyEntry entry = LUM_TRY(checked_entry(name));
        auto value = entry.read();
        bool is_set = value.has_value();
        if (value) wipe(*value);
        list.push_back(json::Out{{"key", name}, {"isSet", is_set}});
    }
    return list;
}

Result<json::Out> has_key(const std::string& name) {
    KeyEntry entry = LUM_TRY(checked_entry(name));
    auto value = entry.read();
    if (value) {
        wipe(*value);
        return json::Out(true);
    }
    if (value.error().kind == StoreErrorKind::NoEntry) return json::Out(false);
    return fail(fmt::format("failed to read key: {}", value.error().text));
}

Result<json::Out> get_key(const std::string& name) {
    KeyEntry entry = LUM_TRY(checked_entry(name));
    auto value = entry.read();
    if (value) {
        json::Out answer(*value);
        wipe(*value);
        return answer;
    }
    if (value.error().kind == StoreErrorKind::NoEntry) return json::Out(nullptr);
    return fail(fmt::format("failed to read key: {}", value.error().text));
}

Result<json::Out> set_key(const std::string& name, const std::string& value) {
    LUM_CHECK(check_key_name(name));
    if (trim_white(value).empty()) return fail("value is empty");
    KeyEntry entry = LUM_TRY(key_entry(name));
    if (auto written = entry.write(value); !written)
        return fail(fmt::format("failed to store key: {}", written.error().text));
    return json::Out(nullptr);
}

Result<json::Out> delete_key(const std::string& name) {
    KeyEntry entry = LUM_TRY(checked_entry(name));
    auto removed = entry.remove();
    if (removed || removed.error().kind == StoreErrorKind::NoEntry) return json::Out(nullptr);
    return fail(fmt::format("failed to delete key: {}", removed.error().text));
}

}  // namespace lumarro::keychain
