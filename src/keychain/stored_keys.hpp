#pragma once
// The stored provider keys as the settings page reads and changes them: is a
// key set, its value, storing, deleting and the set/unset status of a list.
// Names are checked against the key list first ("unknown key: {}"); values
// read for a yes/no answer are wiped at once.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace lumarro::keychain {

// Whether each name (in the order given) has a stored value.
Result<std::vector<std::pair<std::string, bool>>> key_status(const std::vector<std::string>& keys);
// "failed to read key: {}" when the store fails.
Result<bool> has_key(const std::string& name);
// The stored value, unchanged (the caller wipes it); none when not set.
// "failed to read key: {}" when the store fails.
Result<std::optional<std::string>> get_key(const std::string& name);
// "value is empty" for a blank value; "failed to store key: {}".
Status set_key(const std::string& name, const std::string& value);
// Deleting a key that is not set is no error; "failed to delete key: {}".
Status delete_key(const std::string& name);

}  // namespace lumarro::keychain
