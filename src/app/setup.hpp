#pragma once
// The setup hook: runs once when the application's event loop is ready,
// before the first command is served.

#include "core/result.hpp"
#include "platform/host.hpp"

namespace lumarro {

Status app_setup(Host& host);

// Removes what killed runs left in the workspace and in the projects of the
// library (library/leftovers.hpp). It lists every project folder, so the
// application runs it on the blocking pool once start-up is done.
void sweep_leftovers();

}  // namespace lumarro
