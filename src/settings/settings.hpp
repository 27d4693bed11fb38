#pragma once
// The application data folder and the small settings file "settings.json"
// inside it (the library root, the encoder preference), plus the whole-file
// text reader and the clock reading that sit beside them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace lumarro {

// The application data folder recorded at start-up; the system's temporary
// folder until then. Never fails and creates nothing.
std::filesystem::path app_data_dir();

// Records the application data folder for the rest of the run. Only the first
// call counts; later ones are ignored.
void record_app_data_dir(std::filesystem::path dir);

// Forgets the recorded folder so that the next record_app_data_dir counts.
// For tests that start the application more than once in one process.
void forget_app_data_dir();

// app_data_dir() / "settings.json".
std::filesystem::path settings_path();

// The whole file as text; a file that is not valid UTF-8 is an error. The
// error is the operating system's text; the caller words the sentence.
Result<std::string> read_text_file(const std::filesystem::path& path);

// The string value of one setting with white space trimmed; nothing when the
// file, the key or a non-blank string value is missing.
std::optional<std::string> settings_get(std::string_view key);

// Sets one setting to a string value and rewrites the file (sorted keys, two
// blanks of indentation, no final line break). Writers are serialised and the
// file is replaced through a temporary file; a file that exists but does not
// hold a JSON object is kept as "settings.json.bad" before it is replaced.
// Errors: "failed to encode settings: {}", "failed to save settings: {}".
Status settings_set(std::string_view key, std::string_view value);

// Whole seconds since 1970-01-01 UTC; 0 for a clock set before then.
uint64_t now_unix_secs();

}  // namespace lumarro
