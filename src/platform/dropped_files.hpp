#pragma once
// Files dragged onto the window from the desktop arrive as a text/uri-list:
// one URI a line, "#" lines as comments. Only local file URIs become paths;
// and of those only the ones that name a regular file are handed on, since a
// drop is outside input.

#include <string>
#include <string_view>
#include <vector>

namespace lumarro::platform {

// The local paths of the file URIs in a text/uri-list, in order: other
// schemes, other hosts and malformed lines are skipped.
std::vector<std::string> paths_from_uri_list(std::string_view uri_list);

// paths_from_uri_list, keeping only paths that name a regular file (links followed).
std::vector<std::string> dropped_files(std::string_view uri_list);

}  // namespace lumarro::platform
