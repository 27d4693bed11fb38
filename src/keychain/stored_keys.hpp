#pragma once
// The stored provider keys as the settings page reads and changes them: is a
// key set, its value, storing, deleting and the set/unset status of a list.
// Names are checked against the key list first; values read are wiped once
// answered.

#include <string>
#include <vector>

#include "core/result.hpp"
#include "json/value.hpp"

namespace lumarro::keychain {

Result<json::Out> key_status(const std::vector<std::string>& keys);
Result<json::Out> has_key(const std::string& name);
Result<json::Out> get_key(const std::string& name);
Result<json::Out> set_key(const std::string& name, const std::string& value);
Result<json::Out> delete_key(const std::string& name);

}  // namespace lumarro::keychain
