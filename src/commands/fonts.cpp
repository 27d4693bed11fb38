/*
 * Answers with the fonts a scan finds, as a JSON array in the scan's order; a failed scan fails
 * the command.
 */
#include "commands/fonts.hpp"

#include "core/runtime.hpp"
#include "fonts/font_scan.hpp"

namespace lumarro::commands {

Result<json::Out> list_fonts(CommandContext& c) {
    auto fonts = LUM_TRY(run_blocking([&] { return scan_fonts(c.host()); }));
    json::Out out = json::Out::array();
    for (const auto& f : fonts) out.push_back(to_json(f));
    return out;
}

}  // namespace lumarro::commands
