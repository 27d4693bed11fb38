#pragma once
// The Linux stand-ins for the platform's known folders.

#include <filesystem>

#include "core/result.hpp"

namespace lumarro::platform {

// $XDG_DATA_HOME, else ~/.local/share.
Result<std::filesystem::path> data_home();
// $XDG_STATE_HOME, else ~/.local/state.
Result<std::filesystem::path> state_home();
// $XDG_CACHE_HOME, else ~/.cache.
Result<std::filesystem::path> cache_home();
// The application's cache folder: "<cache home>/com.lumarro.app" (not created).
Result<std::filesystem::path> app_cache_dir();
// The user's home folder ($HOME, else the password database).
Result<std::filesystem::path> home_dir();
// The folder of the running executable.
Result<std::filesystem::path> executable_dir();

// The application's folders: data ("<data home>/com.lumarro.app"), logs
// ("<state home>/com.lumarro.app/logs") and installed resources (the
// executable's folder).
struct AppFolders {
    std::filesystem::path data;
    std::filesystem::path logs;
    std::filesystem::path resources;
};
Result<AppFolders> default_app_folders();

// The workspace: "$XDG_RUNTIME_DIR/lumarro", else "<temp>/lumarro-<uid>".
// A folder of this user only; nothing is created.
std::filesystem::path workspace_root();

// Makes sure a folder exists, belongs to this user, is not a link and can be
// used by this user only. The error is the reason.
Status ensure_private_dir(const std::filesystem::path& dir);

}  // namespace lumarro::platform
