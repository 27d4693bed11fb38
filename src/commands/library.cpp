/*
 * Reports on the project library and changes its root folder, inside run_blocking. Either way the
 * answer is library data as JSON, or the error that stopped the work.
 */
#include "commands/library.hpp"

#include "core/runtime.hpp"
#include "library/library_root.hpp"

namespace lumarro::commands {

Result<json::Out> library_info(CommandContext&) {
    return to_json(LUM_TRY(run_blocking([]() -> Result<LibraryInfo> { return collect_library_info(); })));
}

Result<json::Out> library_set_root(CommandContext& c) {
    // An absent or null path is passed on as no path, whereas `moveExisting` must be given.
    auto path = LUM_TRY(c.arg_opt<std::string>("path"));
    bool move = LUM_TRY(c.arg<bool>("moveExisting"));
    Host& host = c.host();
    return to_json(LUM_TRY(run_blocking([&]() { return lumarro::library_set_root(host, path, move); })));
}

}  // namespace lumarro::commands
