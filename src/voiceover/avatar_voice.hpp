#pragma once
// Voice analysis for the cartoon host: one span of a recording decoded by
// ffmpeg into 16 kHz mono floats, run through the lip-sync network, and
// answered as loudness, brightness and a mouth shape per video frame. Answers
// are kept in a process-wide cache keyed by the path, the file's size and
// modification time, the span and the frame rate.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "json/value.hpp"
#include "lipsync/analyze.hpp"

namespace lumarro {

struct AvatarVoiceRequest {
    std::string path;
    uint64_t source_in_ms = 0;
    uint64_t duration_ms = 0;
    uint32_t fps = 0;
};

inline constexpr uint64_t kMaxVoiceSpanMs = 3'600'000;
inline constexpr size_t kLipsyncCacheLimit = 4096;

// The frame rate limited to 1..120 and the span to one hour.
uint32_t limit_voice_fps(uint32_t fps);
uint64_t limit_voice_duration(uint64_t duration_ms);
// ceil(seconds × fps) + 1 video frames.
size_t voice_frame_count(uint64_t duration_ms, uint32_t fps);

// "{size}:{mtime ms}" of the file, or "" when its metadata cannot be read.
std::string voice_file_fingerprint(const std::filesystem::path& path);

// ffmpeg's arguments for decoding the span into raw floats at `output`.
std::vector<std::string> voice_decode_args(const std::string& path, uint64_t source_in_ms, uint64_t duration_ms,
                                           const std::filesystem::path& output);

// The decoded bytes as samples: whole little-endian floats, each finite and
// at most 8 in magnitude.
Result<std::vector<float>> check_decoded_voice(std::string_view bytes);

// The cache's lock. A holder that leaves by an exception marks the cache
// broken; later lookups answer "poisoned lock: another task failed inside".
class LipsyncCacheGuard {
public:
    LipsyncCacheGuard(LipsyncCacheGuard&&) = default;
    ~LipsyncCacheGuard();

private:
    friend Result<LipsyncCacheGuard> lock_lipsync_cache();
    explicit LipsyncCacheGuard(std::unique_lock<std::mutex> lock);
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_entry_;
};
Result<LipsyncCacheGuard> lock_lipsync_cache();

// Stores an answer under its key; with the cache full (4096 entries), the
// first 2048 keys in the map's own order go first.
Status remember_host_voice(const std::string& key, const lipsync::AvatarVoice& voice);

// The number of cached answers; emptying the cache (and clearing a broken
// mark), for tests.
size_t lipsync_cache_size();
void reset_lipsync_cache();

// The analysis of one span with the given ffmpeg, answered from the cache
// when the same span of the same file was analysed before. Blocking.
Result<lipsync::AvatarVoice> analyze_host_voice(const std::filesystem::path& ffmpeg, const AvatarVoiceRequest& req);

json::Out to_json(const lipsync::AvatarVoice& voice);

}  // namespace lumarro
