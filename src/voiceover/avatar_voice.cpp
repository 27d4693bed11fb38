/*
 * Analyses a voice file for lip sync: ffmpeg decodes the requested span to raw mono samples in a
 * temporary file, the samples are checked, and lipsync_analyze turns them into values per video
 * frame. Results are kept in a process-wide cache keyed by path, file fingerprint, start, length
 * and frame rate, so a repeated request skips the decoding. The cache's mutex is held only for the
 * lookup and the insert, not during the analysis. If an exception passes through a holder of the
 * lock guard, the cache refuses use until reset_lipsync_cache is called.
 */
#include "voiceover/avatar_voice.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "core/log.hpp"
#include "core/utf8.hpp"
#include "library/paths.hpp"
#include "library/visual_files.hpp"
#include "platform/process.hpp"
#include "voiceover/audio_files.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

constexpr std::string_view kAvatarVoiceLog = "lumarro_lib::commands::avatar";

// Shared by all callers in the process. The entries need the mutex as much as the flag does, so
// nothing may hold a reference into the map after unlocking.
struct LipsyncCache {
    std::mutex mutex;
    bool poisoned = false;  // guarded by mutex
    std::unordered_map<std::string, lipsync::AvatarVoice> entries;
};

LipsyncCache& cache() {
    static LipsyncCache c;
    return c;
}

std::atomic<uint64_t> g_decoded_files{0};

// Trailing line breaks go first, otherwise the last line would be empty: "a\nb\n" gives "b".
// Invalid UTF-8 is replaced so that the text can go into an error message.
std::string last_line(std::string_view text) {
    std::string s = utf8_lossy(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    size_t at = s.find_last_of('\n');
    return at == std::string::npos ? s : s.substr(at + 1);
}

Result<std::string> read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(std::strerror(errno));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fail(std::strerror(errno));
    return bytes;
}

// Returns a copy made under the lock, because another task may evict the entry as soon as the
// guard is gone. An empty optional is a miss; an error means the cache is poisoned.
Result<std::optional<lipsync::AvatarVoice>> cached(const std::string& key) {
    auto guard = LUM_TRY(lock_lipsync_cache());
    auto it = cache().entries.find(key);
    if (it == cache().entries.end()) return std::optional<lipsync::AvatarVoice>();
    return std::optional<lipsync::AvatarVoice>(it->second);
}

}  // namespace

uint32_t limit_voice_fps(uint32_t fps) { return std::clamp<uint32_t>(fps, 1, 120); }
uint64_t limit_voice_duration(uint64_t duration_ms) { return std::min(duration_ms, kMaxVoiceSpanMs); }

// Rounds a partly filled frame up and adds one for the frame at the very end. 1500 ms at 30 fps
// gives 45 + 1 = 46, 1010 ms gives 31 + 1 = 32, and a length of 0 still gives 1.
size_t voice_frame_count(uint64_t duration_ms, uint32_t fps) {
    return static_cast<size_t>(std::ceil(static_cast<double>(duration_ms) / 1000.0 * static_cast<double>(fps))) + 1;
}

// Size and modification time in milliseconds, so a file replaced under the same path misses the
// cache without its content being read. A file that can't be examined gives an empty string, and
// times before 1970 count as 0.
std::string voice_file_fingerprint(const fs::path& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return "";
    int64_t ms = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
    return fmt::format("{}:{}", static_cast<uint64_t>(st.st_size), ms < 0 ? 0 : ms);
}

std::vector<std::string> voice_decode_args(const std::string& path, uint64_t source_in_ms, uint64_t duration_ms,
                                           const fs::path& output) {
    std::vector<std::string> args{"-nostdin", "-hide_banner", "-loglevel", "error"};
    if (source_in_ms != 0) {
        args.push_back("-ss");
        args.push_back(fmt::format("{:.3f}", static_cast<double>(source_in_ms) / 1000.0));
    }
    // Placed before "-i", so it limits how much input is read. The extra 0.05 s leaves a little
    // sound beyond the span: 2000 ms becomes "2.050".
    args.push_back("-t");
    args.push_back(fmt::format("{:.3f}", static_cast<double>(duration_ms) / 1000.0 + 0.05));
    // This format is a contract with the code below: check_decoded_voice expects headerless 32-bit
    // little-endian floats, and the log line divides by 16000 samples per second.
    args.insert(args.end(), {"-i", local_file(path), "-vn", "-ac", "1", "-ar", "16000", "-f", "f32le", "-y",
                             local_file(output.string())});
    return args;
}

Result<std::vector<float>> check_decoded_voice(std::string_view bytes) {
    // A remainder means that the last sample was cut off. Empty input passes and gives no samples.
    if (bytes.size() % 4 != 0) return fail("the decoded voice is not whole samples");
    std::vector<float> samples(bytes.size() / 4);
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + i * 4;
        // Assembled byte by byte, so neither the alignment of the buffer nor the byte order of the
        // machine matters. The bytes 00 00 80 3f give 0x3f800000, which is 1.0.
        uint32_t bits = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                        static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        float s = std::bit_cast<float>(bits);
        // Full scale is 1.0, so values up to 8 leave room for loud, unclipped sound. NaN, infinity
        // or anything larger rejects the whole decode before it reaches the analysis.
        if (!std::isfinite(s) || std::fabs(s) > 8.0f) return fail("the decoded voice is not audio");
        samples[i] = s;
    }
    return samples;
}

LipsyncCacheGuard::LipsyncCacheGuard(std::unique_lock<std::mutex> lock)
    : lock_(std::move(lock)), exceptions_at_entry_(std::uncaught_exceptions()) {}

// More uncaught exceptions than at construction means that the stack is unwinding through this
// guard, so the entries may be half changed. The flag is set while the mutex is still held, since
// lock_ is released only after this body. A guard whose lock has been moved away marks nothing.
LipsyncCacheGuard::~LipsyncCacheGuard() {
    if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_at_entry_) cache().poisoned = true;
}

Result<LipsyncCacheGuard> lock_lipsync_cache() {
    std::unique_lock lock(cache().mutex);
    if (cache().poisoned) return fail("poisoned lock: another task failed inside");
    return LipsyncCacheGuard(std::move(lock));
}

Status remember_host_voice(const std::string& key, const lipsync::AvatarVoice& voice) {
    auto guard = LUM_TRY(lock_lipsync_cache());
    auto& entries = cache().entries;
    if (entries.size() >= kLipsyncCacheLimit) {
        // The cache keeps no age or use order: the first half in the map's
        // own order goes.
        auto it = entries.begin();
        // Evicting half at once makes room for many inserts before the next eviction. erase
        // returns the following iterator, which is the only valid way on from the erased entry.
        for (size_t i = 0; i < kLipsyncCacheLimit / 2 && it != entries.end(); ++i) it = entries.erase(it);
    }
    // Two tasks may have analysed the same voice at once, as the lock is free in between; the
    // later result replaces the earlier one.
    entries.insert_or_assign(key, voice);
    return {};
}

size_t lipsync_cache_size() {
    std::lock_guard lock(cache().mutex);
    return cache().entries.size();
}

void reset_lipsync_cache() {
    // Takes the mutex directly, because lock_lipsync_cache refuses a poisoned cache and this is
    // the way out of that state.
    std::lock_guard lock(cache().mutex);
    cache().entries.clear();
    cache().poisoned = false;
}

Result<lipsync::AvatarVoice> analyze_host_voice(const fs::path& ffmpeg, const AvatarVoiceRequest& req) {
    // Limits are applied before the key is built, so requests that come down to the same work
    // share an entry: 0 fps and 1 fps both use 1.
    const uint32_t fps = limit_voice_fps(req.fps);
    const uint64_t duration_ms = limit_voice_duration(req.duration_ms);
    const std::string key =
        fmt::format("{}|{}|{}|{}|{}", req.path, voice_file_fingerprint(req.path), req.source_in_ms, duration_ms, fps);
    if (auto hit = LUM_TRY(cached(key))) return std::move(*hit);

    std::error_code ec;
    if (!fs::is_regular_file(req.path, ec)) return fail(fmt::format("the voice file is missing: {}", req.path));
    const size_t frames = voice_frame_count(duration_ms, fps);

    // Process id, time and counter keep parallel decodes from writing to the same file.
    fs::path decoded = LUM_TRY(workspace_temp_path(
        fmt::format("voice_{}_{}_{}.f32", ::getpid(), unix_time_ms(), g_decoded_files.fetch_add(1))));
    auto run = platform::run_process(ffmpeg, voice_decode_args(req.path, req.source_in_ms, duration_ms, decoded));
    if (!run) {
        fs::remove(decoded, ec);
        return fail(fmt::format("failed to start ffmpeg: {}", run.error()));
    }
    auto bytes = read_whole(decoded);
    // Removed before any result is examined, so the error returns below leave no temporary file
    // behind.
    fs::remove(decoded, ec);
    if (!run->status.success()) return fail(fmt::format("could not read the voice: {}", last_line(run->err)));
    if (!bytes) return fail(fmt::format("could not read the decoded voice: {}", bytes.error()));
    std::vector<float> samples = LUM_TRY(check_decoded_voice(*bytes));
    // The raw bytes take as much memory as the samples made from them, so they are released before
    // the analysis starts.
    bytes->clear();
    bytes->shrink_to_fit();

    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    lipsync::AvatarVoice voice = lipsync::lipsync_analyze(samples, fps, frames);

    size_t talking =
        static_cast<size_t>(std::ranges::count_if(voice.visemes, [](char c) { return c != lipsync::kNoShape; }));
    log::info(kAvatarVoiceLog, "host voice {}: {:.1f} s, peak {:.3f}, lip sync {} of {} frames talking",
              fs::path(req.path).filename().string(), static_cast<double>(samples.size()) / 16000.0, peak, talking,
              frames);
    // Failing to store the result fails the whole request, even though the analysis itself
    // succeeded.
    LUM_CHECK(remember_host_voice(key, voice));
    return voice;
}

json::Out to_json(const lipsync::AvatarVoice& voice) {
    // Each value as the shortest decimal that reads back as the same 32-bit
    // float (0.1, not 0.10000000149011612).
    auto floats = [](const std::vector<float>& values) {
        json::Out list = json::Out::array();
        for (float v : values) list.push_back(std::strtod(fmt::format("{}", v).c_str(), nullptr));
        return list;
    };
    json::Out out = json::Out::object();
    out["rms"] = floats(voice.rms);
    out["bright"] = floats(voice.bright);
    out["visemes"] = voice.visemes;
    return out;
}

}  // namespace lumarro
