#pragma once
// A fake ffmpeg for the encoder tests: a shell script that answers the
// encoder probe (5 frames) and the timed test encode (240 frames), both
// written to "-f null", per codec with a scripted exit code and delay, and
// logs each as "CODEC FRAMES". Any other run goes to the real ffmpeg when one
// is given (so renders still work), else fails.
//
//   auto ffmpeg = fakes::write_fake_ffmpeg(dir / "ffmpeg", {{.codec = "h264_nvenc"}}, dir / "calls.log");

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumarro::fakes {

struct FakeCodec {
    std::string codec;         // "libx264", "h264_nvenc" ...
    int probe_exit = 0;        // exit code of the 5-frame probe
    double probe_seconds = 0;  // its delay
    int timed_exit = 0;        // exit code of the 240-frame test encode
    double timed_seconds = 0;  // its delay
};

// Writes the script (mode 0755) and answers its path. Codecs not listed fail at once.
std::filesystem::path write_fake_ffmpeg(const std::filesystem::path& path, const std::vector<FakeCodec>& codecs,
                                        const std::filesystem::path& log,
                                        const std::optional<std::filesystem::path>& real_ffmpeg = std::nullopt);

// The test encodes logged so far, one "CODEC FRAMES" entry each.
std::vector<std::string> fake_ffmpeg_calls(const std::filesystem::path& log);

}  // namespace lumarro::fakes
