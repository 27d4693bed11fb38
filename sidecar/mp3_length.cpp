#include "sidecar/mp3_length.hpp"

#include <optional>

namespace lumarro::sidecar {

namespace {

struct FrameHeader {
    uint32_t size = 0;
    uint32_t samples = 0;
    uint32_t sample_rate = 0;
    bool mpeg1 = false;
    bool mono = false;
};

// kbit/s by [version 1 or not][layer 1..3][index]
constexpr uint16_t kBitrates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};
constexpr uint32_t kSampleRates[3] = {44100, 48000, 32000};

std::optional<FrameHeader> read_header(const unsigned char* p) {
    if (p[0] != 0xff || (p[1] & 0xe0) != 0xe0) return std::nullopt;
    unsigned version = (p[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    unsigned layer_bits = (p[1] >> 1) & 3;
    unsigned bitrate_index = p[2] >> 4;
    unsigned rate_index = (p[2] >> 2) & 3;
    if (version == 1 || layer_bits == 0 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3)
        return std::nullopt;
    unsigned layer = 4 - layer_bits;  // 1..3
    bool mpeg1 = version == 3;
    uint32_t rate = kSampleRates[rate_index] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    uint32_t bitrate = kBitrates[mpeg1 ? 0 : 1][layer - 1][bitrate_index] * 1000u;
    uint32_t padding = (p[2] >> 1) & 1;
    FrameHeader h;
    h.sample_rate = rate;
    h.mpeg1 = mpeg1;
    h.mono = ((p[3] >> 6) & 3) == 3;
    if (layer == 1) {
        h.samples = 384;
        h.size = (12 * bitrate / rate + padding) * 4;
    } else if (layer == 2 || mpeg1) {
        h.samples = 1152;
        h.size = 144 * bitrate / rate + padding;
    } else {
        h.samples = 576;
        h.size = 72 * bitrate / rate + padding;
    }
    if (h.size < 4) return std::nullopt;
    return h;
}

// A Xing or Info tag inside a layer III frame, where the side information ends.
bool is_info_frame(const unsigned char* frame, const FrameHeader& h, size_t available) {
    size_t side = h.mpeg1 ? (h.mono ? 17 : 32) : (h.mono ? 9 : 17);
    size_t at = 4 + side;
    if (at + 4 > available || at + 4 > h.size) return false;
    std::string_view tag(reinterpret_cast<const char*>(frame + at), 4);
    return tag == "Xing" || tag == "Info";
}

}  // namespace

Mp3Length mp3_length(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    if (n >= 10 && bytes.substr(0, 3) == "ID3") {
        size_t size = (static_cast<size_t>(data[6] & 0x7f) << 21) | (static_cast<size_t>(data[7] & 0x7f) << 14) |
                      (static_cast<size_t>(data[8] & 0x7f) << 7) | (data[9] & 0x7f);
        i = 10 + size + ((data[5] & 0x10) ? 10 : 0);
    }
    Mp3Length out;
    bool first = true;
    while (i + 4 <= n) {
        auto h = read_header(data + i);
        // A frame counts when it is whole; a header-like byte pattern inside
        // other data is stepped over one byte at a time.
        if (!h || i + h->size > n || (out.sample_rate && h->sample_rate != out.sample_rate)) {
            ++i;
            continue;
        }
        if (first && is_info_frame(data + i, *h, n - i)) {
            first = false;
            i += h->size;
            continue;
        }
        first = false;
        if (!out.sample_rate) out.sample_rate = h->sample_rate;
        ++out.frames;
        out.samples += h->samples;
        i += h->size;
    }
    return out;
}

}  // namespace lumarro::sidecar
