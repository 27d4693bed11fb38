#pragma once
// What killed runs leave behind. A run removes its scratch files as it goes,
// but one killed in the middle leaves them: decoded voices, speech takes,
// transcription parts and render graphs in the workspace's "tmp" folder,
// frame jobs in its "graphics" folder, unfinished saves in the projects'
// "visuals" folders, and video frames being written in the library's
// thumbnail cache. The program sweeps away its own leftovers only: names it makes,
// whose owner is known to be gone. Another instance of the program may run
// beside this one on the same workspace and library, so a file whose name
// carries its process id is removed only when that process no longer runs,
// and any other leftover only once it has been left alone for hours, far
// longer than any job takes.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string_view>

namespace lumarro {

// How long a leftover without an owner's process id must have been left
// alone before a sweep removes it.
inline constexpr std::chrono::seconds kLeftoverAge = std::chrono::hours(6);

// True when a scratch file of the workspace's "tmp" folder named `name` is
// one of the program's own and its owner is gone: its process no longer
// runs, or, for names without a process id, it was last changed at least
// `min_age` before `now`.
bool is_stale_scratch_file(std::string_view name, std::filesystem::file_time_type modified,
                           std::filesystem::file_time_type now, std::chrono::seconds min_age = kLeftoverAge);

// Sweeps the workspace at `root` (platform::workspace_root()): stale scratch
// files of "tmp", and frame jobs of "graphics" untouched for `min_age`. A
// workspace that is missing, not this user's, or whose folders are links is
// left alone. Answers how many files and folders were removed.
size_t sweep_workspace_leftovers(const std::filesystem::path& root, std::chrono::seconds min_age = kLeftoverAge);

// Sweeps the "visuals" folder of every project below the library root:
// temporary files of interrupted saves that no writer holds, and unfinished
// imports and stock downloads whose process no longer runs (a killed run's
// go at the next start), or, named without a process id, untouched for
// `min_age`. Sweeps the thumbnail cache (".thumbs") too: interrupted
// thumbnail saves, and video frames being written whose process no longer
// runs. Folders that are links are not entered. Answers how many files were
// removed.
size_t sweep_library_leftovers(const std::filesystem::path& library_root, std::chrono::seconds min_age = kLeftoverAge);

// Each run of the window records itself with a file named by its process id
// in `runs_dir`, taken away when the run ends cleanly; a record whose process
// no longer runs was left by a killed run.
struct EarlierRuns {
    bool killed = false;          // a run ended without taking its record away
    bool others_running = false;  // another run of the program is under way
};
// Records this run, then looks at the records of the others.
EarlierRuns record_this_run(const std::filesystem::path& runs_dir);
// Takes this run's record away (a clean end).
void forget_this_run(const std::filesystem::path& runs_dir);
// Takes away the records of runs that no longer run, once their leftovers are swept.
void forget_killed_runs(const std::filesystem::path& runs_dir);

// After a killed run: removes the pictures and clips of the projects'
// "visuals" folders that no project's document or summary names, as a killed
// automatic run leaves its finished downloads. Only files named as the
// program names visuals and last changed before `started` (this run's start)
// go; nothing goes while a project's document cannot be read. Answers how
// many files were removed.
size_t sweep_unreferenced_visuals(const std::filesystem::path& library_root, std::filesystem::file_time_type started);

}  // namespace lumarro
