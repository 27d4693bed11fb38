#include "commands/log.hpp"

#include "core/log.hpp"

namespace lumarro::commands {

namespace {

// The page's lines go to the log under the web view's own target.
constexpr std::string_view kLogLog = "webview";

}  // namespace

Result<json::Out> log_frontend(CommandContext& c) {
    auto level = LUM_TRY(c.arg<std::string>("level"));
    auto message = LUM_TRY(c.arg<std::string>("message"));
    log::Level l = level == "error" ? log::Level::Error : level == "warn" ? log::Level::Warn : log::Level::Info;
    if (log::enabled(l)) log::write(l, kLogLog, message);
    return nullptr;
}

Result<json::Out> log_frontend_error(CommandContext& c) {
    auto message = LUM_TRY(c.arg<std::string>("message"));
    log::write(log::Level::Error, kLogLog, message);
    return nullptr;
}

}  // namespace lumarro::commands
