/*
 * Answers app_info from built-in constants; it reads no arguments and has no failing path.
 */
#include "commands/app.hpp"

#include "core/identity.hpp"

namespace lumarro::commands {

Result<json::Out> app_info(CommandContext&) {
    json::Out o = json::Out::object();
    o["name"] = kProductName;
    o["version"] = kVersion;
    o["platform"] = kPlatform;
    return o;
}

}  // namespace lumarro::commands
