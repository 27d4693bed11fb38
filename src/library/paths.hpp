#pragma once
// Paths shared by the command families: project folders below the library
// root, the private workspace for intermediate media files, safe names, and
// the plain file writer.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace lumarro {

// Every character (Unicode scalar value) that is neither an ASCII letter or
// digit nor one of `also_kept` becomes "_"; the result has as many characters
// as the text.
std::string replace_unsafe_chars(std::string_view text, std::string_view also_kept);

// replace_unsafe_chars keeping "-" only: no dot, no separator, so the result
// is always one plain name.
std::string safe_file_stem(std::string_view text);

// Every folder below the library root or the workspace that these answer is
// a real folder: a link in place of any of them (the project folder,
// "visuals", "graphics/<job>" ...) is refused with link_refusal's sentence,
// so no write or deletion there can land outside.

// The project's folder below the library root, created if missing.
// "missing project id" for an empty id.
Result<std::filesystem::path> project_dir(std::string_view id);
// A sub-folder of the project folder ("audio", "refs", "visuals", "media",
// "renders"), created if missing.
Result<std::filesystem::path> project_subdir(std::string_view id, std::string_view name);
// "<project>/audio/<stem>.<ext>" with stem and extension made safe; the file
// is not created.
Result<std::filesystem::path> project_audio_path(std::string_view id, std::string_view stem, std::string_view ext);

// "refused: {link} is a link, and files are only written or removed in real
// folders inside {where}".
std::string link_refusal(const std::filesystem::path& link, std::string_view where);

// `root / below`, created where missing, each folder below the root a real
// one (platform::real_folder_below): a link in place of any of them is
// refused with link_refusal's sentence, `where` naming the root; any other
// failure gives `failure` with the system's reason in its "{}".
Result<std::filesystem::path> real_dir_below(const std::filesystem::path& root, const std::filesystem::path& below,
                                             std::string_view where, std::string_view failure);

// A sub-folder of the workspace (platform::workspace_root()): "tmp",
// "updates", "graphics/<job>" ..., created with its parents; the workspace
// itself is made private (0700) and must belong to this user. "failed to create workspace dir: {}".
Result<std::filesystem::path> workspace_dir(std::string_view name);
// A file name in the workspace's "tmp" folder; characters other than ASCII
// letters, digits, "-", "." and "_" become "_" and ".." becomes "__".
Result<std::filesystem::path> workspace_temp_path(std::string_view name);

// Creates or truncates the file and writes all bytes. The error is the
// operating system's text.
Status write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace lumarro
