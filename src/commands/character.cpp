/*
 * Reads and saves character sheets as text at a path the page names.
 */
#include "commands/character.hpp"

#include "core/runtime.hpp"
#include "library/character_file.hpp"

namespace lumarro::commands {

Result<json::Out> character_file_read(CommandContext& c) {
    auto path = LUM_TRY(c.arg<std::string>("path"));
    // A refused path ends the call here, before the read is started.
    LUM_CHECK(check_character_path(path));
    // The `lumarro::` prefix is needed: inside this namespace the bare name would find this
    // handler instead.
    return json::Out(LUM_TRY(run_blocking([&] { return lumarro::character_file_read(path); })));
}

Result<json::Out> character_file_save(CommandContext& c) {
    auto path = LUM_TRY(c.arg<std::string>("path"));
    auto text = LUM_TRY(c.arg<std::string>("text"));
    LUM_CHECK(run_blocking([&] { return lumarro::character_file_save(path, text); }));
    return nullptr;
}

}  // namespace lumarro::commands
