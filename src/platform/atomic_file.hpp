#pragma once
// Whole-file reads and crash-safe whole-file writes. A write goes to a
// temporary file of its own next to the target (so overlapping writers never
// share one), is flushed to the disk and then renamed over the target, so the
// target always holds either the old or the complete new content.
//
// Temporary files are named "<target name>.lumarro-XXXXXX.tmp" and stay
// locked (flock) while their writer works on them. A process killed in the
// middle of a write leaves its temporary file behind; the first write into a
// folder in a run sweeps such leftovers (unlocked and not written to for a
// while) away.
//
// Several files of one folder can be replaced as one unit: each is written to
// a temporary file, then a journal naming them all is put in place, and only
// then are they renamed over their targets. A process killed during the
// renames leaves the journal, and finish_pending_replace completes the unit.

#include <chrono>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace lumarro::platform {

struct WriteError {
    enum Stage { Write, Replace } stage;  // writing the temporary file, or renaming it
    std::error_code code;
    std::filesystem::path file = {};  // the target concerned, when several files are written
};

std::expected<void, WriteError> replace_file(const std::filesystem::path& target, std::string_view bytes);

// One file of a unit: its name inside the folder and its new content.
struct FileReplacement {
    std::string name;
    std::string_view bytes;
};

// Replaces every file of `files` in `dir` as one unit. On failure nothing was
// replaced. A target that is a folder is refused before anything is written.
// Writers of one folder (in this process or another) take turns.
std::expected<void, WriteError> replace_files(const std::filesystem::path& dir, std::span<const FileReplacement> files);

// Completes a unit of replace_files that a killed writer left half done in
// `dir`; nothing to do (and cheap) when none is pending.
std::expected<void, std::error_code> finish_pending_replace(const std::filesystem::path& dir);

// How long a temporary file must have been left alone before a sweep counts
// it as stale.
inline constexpr std::chrono::seconds kStaleTemporaryAge{10};

// Removes the temporary files of our own writes in `dir` that no writer holds
// and that were last written at least `min_age` ago. Files of a pending unit
// of replace_files are kept. Answers how many were removed.
size_t sweep_stale_temporaries(const std::filesystem::path& dir, std::chrono::seconds min_age = kStaleTemporaryAge);

// True when `name` has the form of our temporary files.
bool is_temporary_name(std::string_view name);

// The whole file as bytes.
std::expected<std::string, std::error_code> read_file_bytes(const std::filesystem::path& path);

}  // namespace lumarro::platform
