#pragma once
// Start-up and run loop of the application.

#include <string>

#include "core/result.hpp"
#include "platform/embedded_assets.hpp"
#include "platform/host.hpp"

namespace lumarro {

// The compiled-in application context.
struct AppContext {
    std::string product;
    std::string identifier;
    std::string version;
};

AppContext build_context();

// Builds the context on a thread with an 8 MiB stack and waits for it;
// panics when the thread cannot be created.
AppContext build_context_on_large_stack();

// Starts logging in the host's log folder: standard output and the log file.
Status start_logging(Host& host, const AppContext& context, bool to_stdout);

// The program's main: start-up in order, then the window's event loop until
// the application ends. `ui` is the interface bundle the window serves. The
// argument "--automation" (given by WebKit's WebDriver) allows automated
// control of the window. Ends the process with the loop's exit code when the
// loop ends (tasks still running are not waited for); panics on fatal
// failures.
int run_app(int argc, char** argv, const platform::AssetTable& ui);

}  // namespace lumarro
