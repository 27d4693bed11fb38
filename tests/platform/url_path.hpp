#pragma once
// Test helper: a local path as the page writes it into an address
// (encodeURIComponent: everything but letters, digits and "-_.!~*'()" escaped).

#include <fmt/format.h>
#include <cctype>
#include <filesystem>
#include <string>

namespace lumarro::testing {

inline std::string encode_path(const std::filesystem::path& p) {
    std::string out;
    for (unsigned char c : p.string()) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_')
            out += static_cast<char>(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

}  // namespace lumarro::testing
