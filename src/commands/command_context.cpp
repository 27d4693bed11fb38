/*
 * Finds a command's arguments in its payload and words the errors for those that are missing or
 * unusable. The typed readers in the header go through lookup, while job_tag searches the same
 * JSON without reporting errors.
 */
#include "commands/command_context.hpp"

#include <fmt/format.h>

namespace lumarro {

std::string CommandContext::invalid_args(std::string_view key, std::string_view reason) const {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, name_, reason);
}

Result<const json::Value*> CommandContext::lookup(std::string_view key, bool required) const {
    // A bytes payload has no named arguments, so even an optional one fails here rather than
    // counting as absent.
    if (std::holds_alternative<RawBody>(payload_)) {
        return fail(invalid_args(
            key,
            fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", name_, key)));
    }
    const json::Value& args = std::get<json::Value>(payload_);
    const json::Value* v = args.find(key);
    if (!v) {
        if (!required) return nullptr;
        return fail(invalid_args(key, fmt::format("command {} missing required key {}", name_, key)));
    }
    // A key given twice is refused, optional or not: {"path":"a","path":"b"} fails instead of one
    // value silently winning.
    if (args.count(key) > 1) return fail(invalid_args(key, json::duplicate_field(key)));
    return v;
}

std::optional<std::string> CommandContext::job_tag() const {
    const json::Value* args = std::get_if<json::Value>(&payload_);
    // Once `req` is present only its own tag counts: {"req":{},"jobTag":"a"} yields nothing.
    const json::Value* req = args && args->is_object() ? args->find("req") : nullptr;
    // Commands whose arguments are not wrapped in `req` carry the tag beside them.
    const json::Value* holder = req ? req : args;
    const json::Value* tag = holder && holder->is_object() ? holder->find("jobTag") : nullptr;
    if (!tag || !tag->is_string()) return std::nullopt;
    return tag->as_string();
}

}  // namespace lumarro
