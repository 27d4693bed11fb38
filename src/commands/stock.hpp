#pragma once
// The stock_* commands: the free stock sources usable for a kind, a search
// across them, and the download of a picked hit into a project. Search and
// pick are cancellable through their job tag (a flag of their table rows).

#include "commands/command_context.hpp"

namespace lumarro::commands {

Result<json::Out> stock_pick(CommandContext& c);
Result<json::Out> stock_search(CommandContext& c);
Result<json::Out> stock_sources(CommandContext& c);

}  // namespace lumarro::commands
