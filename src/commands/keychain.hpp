#pragma once
// The keychain_* commands: the page's access to the API keys in the system's
// credential store. Values are wiped from memory once answered.

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> keychain_delete(CommandContext& c);
Result<json::Out> keychain_get(CommandContext& c);
Result<json::Out> keychain_has(CommandContext& c);
Result<json::Out> keychain_set(CommandContext& c);
Result<json::Out> keychain_status(CommandContext& c);

}  // namespace lumarro::commands
