/*
 * Answers the library folder looked up through the host, or the lookup's error.
 */
#include "commands/sfx.hpp"

#include "sfx/library.hpp"

namespace lumarro::commands {

Result<json::Out> sfx_library_dir(CommandContext& c) { return json::Out(LUM_TRY(lumarro::sfx_library_dir(c.host()))); }

}  // namespace lumarro::commands
