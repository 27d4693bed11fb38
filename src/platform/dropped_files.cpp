/*
 * Turns a desktop drop into paths in two steps: paths_from_uri_list splits the list and lets GLib
 * decode each URI, then dropped_files filters the result by path_kind.
 */
#include "platform/dropped_files.hpp"

#include <glib.h>

#include "platform/regular_file.hpp"

namespace lumarro::platform {

namespace {

// The back also loses '\r', since text/uri-list lines end in CRLF and the caller splits at '\n'
// alone.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::vector<std::string> paths_from_uri_list(std::string_view uri_list) {
    std::vector<std::string> out;
    while (!uri_list.empty()) {
        size_t end = uri_list.find('\n');
        std::string_view line = trimmed(uri_list.substr(0, end));
        uri_list = end == std::string_view::npos ? std::string_view{} : uri_list.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        // GLib needs a null-terminated string, which a view into the list is not.
        std::string uri(line);
        gchar* host = nullptr;
        // Answers nothing for other schemes and for malformed escapes.
        gchar* path = g_filename_from_uri(uri.c_str(), &host, nullptr);
        // A file on another machine is not a local path.
        bool local = host == nullptr || std::string_view(host) == "localhost";
        if (path && local) out.emplace_back(path);
        // Both strings are ours to free, and g_free accepts null, so skipped lines need no branch.
        g_free(path);
        g_free(host);
    }
    return out;
}

std::vector<std::string> dropped_files(std::string_view uri_list) {
    std::vector<std::string> out;
    for (auto& p : paths_from_uri_list(uri_list))
        if (path_kind(p) == PathKind::Regular) out.push_back(std::move(p));
    return out;
}

}  // namespace lumarro::platform
