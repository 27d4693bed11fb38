#pragma once
// The playing length of an MP3 (MPEG audio layers I-III, versions 1, 2 and
// 2.5) counted from its frames: an ID3v2 tag at the start is skipped, bytes
// that are no frame are stepped over, and a leading Xing/Info frame (which
// holds no sound) is not counted.

#include <cstdint>
#include <string_view>

namespace lumarro::sidecar {

struct Mp3Length {
    uint64_t frames = 0;
    uint64_t samples = 0;
    uint32_t sample_rate = 0;  // of the first frame

    uint64_t milliseconds() const { return sample_rate ? (samples * 1000 + sample_rate / 2) / sample_rate : 0; }
};

Mp3Length mp3_length(std::string_view bytes);

}  // namespace lumarro::sidecar
