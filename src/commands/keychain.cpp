/*
 * Passes the page's key requests to the credential store inside run_blocking. Reading and writing
 * a key also clear the handler's local copy of the value, and the status list carries names and
 * flags but no values.
 */
#include "commands/keychain.hpp"

#include <optional>
#include <string>
#include <vector>

#include "core/runtime.hpp"
#include "keychain/keys.hpp"
#include "keychain/stored_keys.hpp"

namespace lumarro::commands {

Result<json::Out> keychain_delete(CommandContext& c) {
    auto key = LUM_TRY(c.arg<std::string>("key"));
    LUM_CHECK(run_blocking([&]() { return keychain::delete_key(key); }));
    return nullptr;
}

Result<json::Out> keychain_get(CommandContext& c) {
    auto key = LUM_TRY(c.arg<std::string>("key"));
    auto value = LUM_TRY(run_blocking([&]() { return keychain::get_key(key); }));
    // A key that is not stored answers null, which the page can tell apart from a failed read.
    if (!value) return nullptr;
    json::Out answer(*value);
    // The wipe must follow the line above; done earlier, the answer would be built from wiped
    // text.
    keychain::wipe(*value);
    return answer;
}

Result<json::Out> keychain_has(CommandContext& c) {
    auto key = LUM_TRY(c.arg<std::string>("key"));
    return json::Out(LUM_TRY(run_blocking([&]() { return keychain::has_key(key); })));
}

Result<json::Out> keychain_set(CommandContext& c) {
    auto key = LUM_TRY(c.arg<std::string>("key"));
    auto value = LUM_TRY(c.arg<std::string>("value"));
    // The outcome is kept unchecked until the value is wiped. Checking it here would return early
    // on failure and leave the text in memory.
    auto stored = run_blocking([&]() { return keychain::set_key(key, value); });
    keychain::wipe(value);
    LUM_CHECK(std::move(stored));
    return nullptr;
}

Result<json::Out> keychain_status(CommandContext& c) {
    auto keys = LUM_TRY(c.arg<std::vector<std::string>>("keys"));
    // An empty list needs no visit to the store.
    if (keys.empty()) return json::Out::array();
    auto status = LUM_TRY(run_blocking([&]() { return keychain::key_status(keys); }));
    json::Out list = json::Out::array();
    for (const auto& [name, is_set] : status) list.push_back(json::Out{{"key", name}, {"isSet", is_set}});
    return list;
}

}  // namespace lumarro::commands
