/*
 * Reads the path argument, runs the library's script reader through run_blocking and answers its
 * result as JSON.
 */
#include "commands/script.hpp"

#include "core/runtime.hpp"
#include "library/script_file.hpp"

namespace lumarro::commands {

Result<json::Out> script_read(CommandContext& c) {
    auto path = LUM_TRY(c.arg<std::string>("path"));
    return json::Out(LUM_TRY(run_blocking([&] { return lumarro::script_read(path); })));
}

}  // namespace lumarro::commands
