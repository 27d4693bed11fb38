#pragma once
// The setup hook: runs once when the application's event loop is ready,
// before the first command is served.

#include <filesystem>

#include "core/result.hpp"
#include "platform/host.hpp"

namespace lumarro {

Status app_setup(Host& host);

// Removes what killed runs left in the workspace and in the projects of the
// library (library/leftovers.hpp), and records this run. It lists every
// project folder, so the application runs it on the blocking pool once
// start-up is done; `started` is when the run started, and nothing changed
// since then is swept.
void sweep_leftovers(std::filesystem::file_time_type started);

// Takes this run's record away as the window closes (a clean end).
void end_run_record();

}  // namespace lumarro
