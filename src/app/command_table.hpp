#pragma once
// The table of the interface's commands: one row per command with its name,
// whether it answers at once or runs as a task, its handler (none for
// commands not built yet) and its flags. Sorted by name, so a lookup is one
// binary search.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "commands/command_context.hpp"

namespace lumarro {

enum class CommandKind { Sync, Async };

// Properties of a command the dispatcher acts on.
enum CommandFlags : uint32_t {
    kNoFlags = 0,
    // The call carries a job tag in `req.jobTag`: it answers "cancelled" as
    // soon as that tag (or a leading part of it) is cancelled, and its
    // handler sees CommandContext::cancelled() turn true.
    kCancellableByJobTag = 1u << 0,
    // The handler runs on the blocking pool instead of the task pool: it
    // waits on a service for minutes (a model load, a download, a paged
    // catalogue), which must never take the task pool's threads.
    kLongHeld = 1u << 1,
    // The answer is a whole stored document, held twice as a tree of small
    // allocations while it is read and written out (hundreds of MiB for a
    // damaged or huge one): once it is sent and the trees are freed, the
    // free pages of every heap are handed back rather than kept for the
    // session.
    kHandsBackHeap = 1u << 2,
    // The handler answers a string that holds the answer's JSON text, sent
    // as it is: a stored document keeps a number beyond the double range as
    // it was written (1e309), where nlohmann's writer would write null.
    kAnswersJsonText = 1u << 3,
};

struct CommandEntry {
    std::string_view name;
    CommandKind kind;
    CommandFn handler = nullptr;  // nullptr: not available in this build
    uint32_t flags = kNoFlags;
};

inline constexpr size_t kCommandCount = 94;

// The commands of the interface, sorted by name.
const std::array<CommandEntry, kCommandCount>& command_table();

// The row index of a command, or nothing for a name outside the table.
std::optional<size_t> find_command(std::string_view name);

}  // namespace lumarro
