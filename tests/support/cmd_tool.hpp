#pragma once
// Runs the lumarro-cmd tool as its own process with a private home, data and
// state folder, as a user would from a shell. Header-only: the tool's path
// (LUMARRO_CMD_PATH) is known to the test executable only.

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/call.hpp"

namespace lumarro::testing {

struct ToolRun {
    int status;
    std::string out;  // standard output and error together
};

// Quotes one argument for the shell line of run_tool.
inline std::string shell_quote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// `args` is appended to the command line as it is (the caller quotes).
inline ToolRun run_tool(const TempDir& home, const std::string& args) {
    std::string cmd = "HOME=" + shell_quote(home.path().string()) +
                      " XDG_DATA_HOME=" + shell_quote((home / "data").string()) +
                      " XDG_STATE_HOME=" + shell_quote((home / "state").string()) + " '" LUMARRO_CMD_PATH "' " + args +
                      " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = pclose(p);
    return {WEXITSTATUS(st), out};
}

}  // namespace lumarro::testing
