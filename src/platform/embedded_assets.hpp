#pragma once
// The interface's built files as compiled into the executable: each file
// compressed with Brotli, looked up by its path, with the content type taken
// from its ending. The table itself is generated at build time from the
// bundle (see tools/embed_ui.cpp); only the application links it.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumarro::platform {

struct EmbeddedFile {
    std::string_view path;  // begins with "/"
    std::string_view mime;
    const unsigned char* data;  // Brotli-compressed bytes
    size_t size;
    size_t raw_size;
};

class AssetTable {
public:
    // The files must be sorted by path.
    explicit AssetTable(std::span<const EmbeddedFile> files) : files_(files) {}

    const EmbeddedFile* find(std::string_view path) const;
    std::span<const EmbeddedFile> files() const { return files_; }

    // The file's bytes, decompressed; nothing when the stored bytes are broken.
    static std::optional<std::string> contents(const EmbeddedFile& file);

private:
    std::span<const EmbeddedFile> files_;
};

// The content type of a file by its ending (lower-cased), with a charset for
// text types; "application/octet-stream" for an unknown ending.
std::string_view mime_for_path(std::string_view path);

// Brotli-compresses bytes (used by the build step and by tests).
std::string compress_asset(std::string_view raw, int quality = 9);

// The interface bundle of this build; defined by the generated table.
const AssetTable& embedded_ui();

}  // namespace lumarro::platform
