#pragma once
// Little-endian numbers read from file bytes (WAV, BMP headers). The caller
// makes sure the bytes are there.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lumarro {

constexpr uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr uint32_t le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline uint16_t le16_at(std::string_view bytes, size_t at) {
    return le16(reinterpret_cast<const unsigned char*>(bytes.data() + at));
}

inline uint32_t le32_at(std::string_view bytes, size_t at) {
    return le32(reinterpret_cast<const unsigned char*>(bytes.data() + at));
}

}  // namespace lumarro
