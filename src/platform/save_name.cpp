#include "platform/save_name.hpp"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace lumarro::platform {

namespace {

std::string lower_ascii(std::string s) {
    std::ranges::transform(s, s.begin(),
                           [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return s;
}

// The extensions of the options' only filter, without dots; empty when there is not exactly one usable filter.
std::vector<std::string> single_filter_extensions(const json::Value& options) {
    const json::Value* filters = options.is_object() ? options.find("filters") : nullptr;
    if (!filters || !filters->is_array() || filters->as_array().size() != 1) return {};
    const json::Value& filter = filters->as_array().front();
    const json::Value* exts = filter.is_object() ? filter.find("extensions") : nullptr;
    if (!exts || !exts->is_array()) return {};
    std::vector<std::string> out;
    for (const auto& e : exts->as_array()) {
        if (!e.is_string()) continue;
        std::string ext = e.as_string();
        while (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
        // A filter that takes every file asks for no extension.
        if (ext.empty() || ext.find_first_of("*?/\\") != std::string::npos) return {};
        out.push_back(std::move(ext));
    }
    return out;
}

}  // namespace

std::string with_filter_extension(const std::string& path, const json::Value& options) {
    std::vector<std::string> exts = single_filter_extensions(options);
    std::string name = std::filesystem::path(path).filename().string();
    if (exts.empty() || name.empty()) return path;
    std::string lower = lower_ascii(name);
    for (const auto& ext : exts) {
        std::string suffix = "." + lower_ascii(ext);
        if (lower.size() > suffix.size() && lower.ends_with(suffix)) return path;
    }
    // "video." becomes "video.mp4", not "video..mp4".
    return path + (path.ends_with('.') ? "" : ".") + exts.front();
}

}  // namespace lumarro::platform
