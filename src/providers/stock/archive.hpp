#pragma once
// Internet Archive search: films of two open collections; each item's file
// list is looked up to take its largest MP4 file of at most 200 MiB.

#include <optional>
#include <string>

#include "providers/stock/hit.hpp"

namespace lumarro::stock {

Hits archive_search(const SearchArgs& args);

struct ArchiveFile {
    std::string name;
    uint32_t width = 0;
    uint32_t height = 0;
    float duration = 0;
};

// The file to take from an item's metadata answer, or nothing.
std::optional<ArchiveFile> archive_file_of(const json::Value& metadata);

// A `length` value in seconds: "1:02:03.5", "95.5" or a number.
float archive_length(const json::Value* value);

}  // namespace lumarro::stock
