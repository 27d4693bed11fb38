#pragma once
// Moving the project folders of one library root into another so that a kill
// at any moment can be recovered. A journal in the application data folder
// names the move before the first folder moves. Each folder moves in steps
// that always leave it whole in one of the two roots: renamed when both lie
// on one file system, else copied into a staging folder of the new root, the
// original set aside in the old root, and the copy renamed into place. The
// stored library root changes only once every folder is in the new root, and
// the journal goes last. The next start completes a move it finds, or takes
// it back when it cannot be completed.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace lumarro {

struct LibraryMove {
    std::filesystem::path from, to;
    std::string setting;               // stored under "libraryRoot" once every folder has moved
    std::vector<std::string> folders;  // names of the folders of `from` to move
};

// app_data_dir() / "library-move.journal".
std::filesystem::path library_move_journal_path();

// True while a move is recorded and not finished.
bool library_move_pending();

// Moves the folders and stores the setting. On failure the folders already
// moved are moved back, nothing is stored, and the answer is the first error.
// A success may carry the sentence "moved '{}' but could not remove the
// original: {}" for a folder that now exists in both roots.
Result<std::optional<std::string>> move_library(const LibraryMove& move);

// At start-up: completes a move a killed process left (or takes it back).
// Answers the library root setting to use for this run when the move is
// complete but the setting could not be stored (the journal then stays for
// the next start); nothing otherwise.
std::optional<std::string> finish_library_move();

}  // namespace lumarro
