#pragma once
// Where this build keeps the programs the tests start and the files they read.
// The paths are compiled into one unit that the build generates, so no other
// test unit carries an absolute path of its checkout and a compiler cache can
// hand their objects to another checkout of the project.

#include <filesystem>

namespace lumarro::testing {

// The programs: the command-line tool, the speech companion, the application.
std::filesystem::path cmd_path();
std::filesystem::path sidecar_path();
std::filesystem::path app_path();

// The built interface bundle and the build's generated pictures.
std::filesystem::path ui_dist_dir();
std::filesystem::path assets_dir();

// In the source tree: the test fixtures and the lip-sync training tool's
// folder (its speech recipe makes the held-out voice).
std::filesystem::path fixtures_dir();
std::filesystem::path lipsync_tool_dir();

}  // namespace lumarro::testing
