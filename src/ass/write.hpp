#pragma once
// Writing a whole text file at once: into a temporary file beside the target,
// then renamed over it, so a reader never sees half a file.

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace lumarro::ass {

// Creates or replaces `target` with `bytes`. The error is the system's text
// ("No such file or directory").
Status replace_file(const std::filesystem::path& target, std::string_view bytes);

}  // namespace lumarro::ass
