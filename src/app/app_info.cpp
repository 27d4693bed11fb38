#include "app/app_info.hpp"

#include "app/dispatcher.hpp"

namespace lumarro {

void register_app_commands(Dispatcher& d) {
    d.set_handler("app_info", [](CommandContext&) -> Result<json::Out> {
        json::Out o = json::Out::object();
        o["name"] = kProductName;
        o["version"] = kVersion;
        o["platform"] = kPlatform;
        return o;
    });
}

}  // namespace lumarro
