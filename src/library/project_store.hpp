#pragma once
// The project store: the project document and its summary kept as two JSON
// files in the project folder, the project list, deleting projects, and the
// paths the interface asks for (the folder, a file for a rendered video).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "json/value.hpp"

namespace lumarro {

// The file form: sorted keys, two blanks of indentation, no final line break.
Result<std::string> encode_json_file(const json::Value& value);

// Writes the value in the file form through a temporary file of its own.
// Errors: "failed to encode project: {}", "failed to write {}: {}",
// "failed to save {}: {}".
Status write_json_file(const std::filesystem::path& target, const json::Value& value);

// One JSON value from a file: "failed to read {}: {}", "{} is corrupt: {}".
Result<json::Value> read_json_file(const std::filesystem::path& path);

// Saves the document and the summary. `sequence` is the call's place in the
// order of calls: a save older than one already applied to the same project
// is dropped, so the files always end as the last call left them (0: always
// applied).
Status project_save(std::string_view id, const json::Value& project, const json::Value& summary, uint64_t sequence = 0);
Result<json::Value> project_load(std::string_view id);
// The summaries of every project folder that has one.
std::vector<json::Value> project_list();
Status project_delete(std::string_view id, uint64_t sequence = 0);
Result<std::string> project_dir_path(std::string_view id);
Result<std::string> project_render_path(std::string_view id, std::string_view name);

}  // namespace lumarro
