/*
 * Mixes sound-effect cues into one 16-bit stereo WAV file. The effects are loaded into a map
 * first, the cues then become placements measured in frames, and the job sums those placements in
 * floating point before rounding to 16 bits. Placements point into the map, so it has to outlive
 * them. An effect that cannot be opened or decoded drops its cues without an error, while trouble
 * with the track file itself comes back as a failure.
 */
#include "render/sfx_track.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/little_endian.hpp"

namespace lumarro::render {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kRate = 44100;

// Rounds down to a whole frame: 1500 ms gives 66150 and 1 ms gives 44. The saturated value is no
// smaller than any exact result, and two such values still add up within 64 bits, which the mixing
// loop needs.
uint64_t to_frames(uint64_t ms) {
    // Exact for any millisecond count a track can hold; saturates beyond.
    if (ms > UINT64_MAX / kRate) return UINT64_MAX / 1000;
    return ms * kRate / 1000;
}

void put_u32(std::string& out, uint32_t v) {
    // Lowest byte first whatever the host's byte order, as WAV requires: 44100 (0xAC44) comes out
    // as 44 AC 00 00.
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}
void put_u16(std::string& out, uint16_t v) {
    out += char(v & 0xFF);
    out += char(v >> 8);
}

std::string errno_text() { return std::strerror(errno); }

}  // namespace

// Walks the chunks after the 12-byte RIFF header, passing over those it does not know, and returns
// at the first data chunk. An empty data chunk gives an empty vector rather than none.
std::optional<std::vector<int16_t>> read_effect_wav(std::string_view b) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return std::nullopt;
    if (b.size() < 20) return std::nullopt;
    bool format_ok = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        std::string_view id = b.substr(at, 4);
        uint64_t declared = le32_at(b, at + 4);
        size_t body = at + 8;
        // A chunk that declares more than remains is cut to what is there, so a truncated file
        // still yields the samples it has. The loop condition keeps body within the file, so the
        // subtraction cannot wrap.
        size_t size = size_t(std::min<uint64_t>(declared, b.size() - body));
        if (id == "fmt " && size >= 16) {
            if (le16_at(b, body) != 1 || le16_at(b, body + 2) != 2 || le32_at(b, body + 4) != 44100 ||
                le16_at(b, body + 14) != 16)
                return std::nullopt;
            format_ok = true;
        } else if (id == "data") {
            // Samples are taken only once the format is confirmed, so a file whose data chunk
            // comes first is refused.
            if (!format_ok) return std::nullopt;
            // Only whole 4-byte frames count: 10 bytes give 8, which is 4 samples or 2 frames. The
            // mixer reads samples in pairs and relies on this.
            size_t usable = size - size % 4;
            std::vector<int16_t> samples(usable / 2);
            for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(le16_at(b, body + 2 * i));
            return samples;
        }
        // Chunks are padded to an even size, so a declared 5 moves on by 6. The declared size is
        // used here, not the cut one, so that an overrun shows in the next test.
        uint64_t next = uint64_t(body) + declared + (declared % 2);
        if (next > b.size()) break;
        at = size_t(next);
    }
    return std::nullopt;
}

// No slash is among the accepted characters, so a name cannot lead into another folder. Two dots
// in a row are refused anywhere, even in "a..b.wav", and the extension must be in lower case.
bool is_effect_file_name(std::string_view name) {
    if (!name.ends_with(".wav") || name.find("..") != std::string_view::npos) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               c == '_';
    });
}

EffectCache read_effects(const fs::path& library, const std::vector<SfxCueSpec>& cues) {
    EffectCache cache;
    for (const auto& cue : cues) {
        if (cache.contains(cue.file) || !is_effect_file_name(cue.file)) continue;
        std::ifstream in(library / cue.file, std::ios::binary);
        if (!in) continue;
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) continue;
        // A file in another format gets no entry, and sfx_placements then skips its cues.
        if (auto samples = read_effect_wav(bytes)) cache.emplace(cue.file, std::move(*samples));
    }
    return cache;
}

std::vector<SfxPlacement> sfx_placements(const std::vector<SfxCueSpec>& cues, uint64_t video_ms,
                                         const EffectCache& effects) {
    std::vector<SfxPlacement> out;
    for (const auto& cue : cues) {
        if (cue.start_ms >= video_ms) continue;
        auto found = effects.find(cue.file);
        if (found == effects.end()) continue;
        SfxPlacement p;
        p.samples = &found->second;
        // NaN would pass through clamp unchanged and spoil every sum it touches, so a gain that is
        // not finite counts as full.
        p.gain = std::isfinite(cue.gain) ? std::clamp(cue.gain, 0.0f, 1.0f) : 1.0f;
        p.start = to_frames(cue.start_ms);
        p.offset = to_frames(cue.source_in_ms);
        p.fade_out = to_frames(cue.fade_out_ms);
        p.fade_in = to_frames(cue.fade_in_ms);
        std::optional<uint64_t> duration;
        if (cue.duration_ms) duration = to_frames(*cue.duration_ms);
        // A loop has no end of its own, so without a duration the cue plays once.
        p.looped = cue.looped && duration.has_value();
        const uint64_t F = p.samples->size() / 2;
        if (F > 0 && p.looped) {
            p.length = *duration;
        } else {
            // What is left after the offset, or nothing when the offset is past the end. A 2 s
            // effect (88200 frames) entered at 500 ms (22050) leaves 66150, and a duration of 1 s
            // cuts that to 44100.
            p.length = F > p.offset ? F - p.offset : 0;
            if (duration) p.length = std::min(p.length, *duration);
        }
        if (p.length == 0) continue;
        out.push_back(p);
    }
    return out;
}

Result<SfxTrack> sfx_track_job(const fs::path& library, const std::vector<SfxCueSpec>& cues, const fs::path& output,
                               uint64_t video_ms) {
    const EffectCache effects = read_effects(library, cues);
    auto placements = sfx_placements(cues, video_ms, effects);
    if (placements.empty()) return SfxTrack::NothingToPlace;
    // The RIFF sizes must fit in 32 bits.
    if (video_ms >= 1073741815000ull / kRate) return fail("the video is too long for a single sound-effect track");
    const uint64_t N = video_ms * kRate / 1000;

    // Written beside the output first; only a complete track is renamed into place.
    fs::path temp = output;
    temp += ".tmp";
    std::vector<char> buffer(1 << 20);  // outlives the file, which writes through it
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(temp.c_str(), "wb"), &std::fclose);
    if (!file) return fail(fmt::format("failed to create the sound-effect track: {}", errno_text()));
    std::setvbuf(file.get(), buffer.data(), _IOFBF, buffer.size());
    auto write_failed = [&]() -> Result<SfxTrack> {
        // The text is taken first because closing and removing the file may change errno.
        std::string why = errno_text();
        file.reset();
        std::error_code ec;
        fs::remove(temp, ec);
        return fail(fmt::format("failed to write the sound-effect track: {}", why));
    };

    std::string header = "RIFF";
    // The 36 bytes are "WAVE" (4), the fmt chunk (24) and the data chunk's own header (8). One
    // second of sound gives 176436 here and 176400 for the data.
    put_u32(header, uint32_t(36 + 4 * N));
    header += "WAVEfmt ";
    put_u32(header, 16);
    put_u16(header, 1);
    put_u16(header, 2);
    put_u32(header, 44100);
    put_u32(header, 176400);
    put_u16(header, 4);
    put_u16(header, 16);
    header += "data";
    put_u32(header, uint32_t(4 * N));
    if (std::fwrite(header.data(), 1, header.size(), file.get()) != header.size()) return write_failed();

    // Sorting by start lets the loop below take in placements with one forward pass of next. The
    // pointers kept in active also need this vector left alone from here on.
    std::stable_sort(placements.begin(), placements.end(),
                     [](const SfxPlacement& a, const SfxPlacement& b) { return a.start < b.start; });
    // One second at a time: only the placements sounding in it are visited.
    std::vector<float> sum(2 * kRate);
    std::string bytes(4 * kRate, '\0');
    std::vector<const SfxPlacement*> active;
    size_t next = 0;
    for (uint64_t p0 = 0; p0 < N; p0 += kRate) {
        const uint64_t p1 = std::min(N, p0 + kRate);
        std::fill(sum.begin(), sum.end(), 0.0f);
        while (next < placements.size() && placements[next].start < p1) active.push_back(&placements[next++]);
        for (const SfxPlacement* pl : active) {
            const auto& s = *pl->samples;
            const uint64_t F = s.size() / 2, L = pl->length;
            // The part of the placement inside this second; the range is empty when the two do not
            // meet.
            const uint64_t from = std::max(pl->start, p0), to = std::min(pl->start + L, p1);
            const uint64_t fo = std::min(pl->fade_out, L), fi = std::min(pl->fade_in, L);
            for (uint64_t p = from; p < to; ++p) {
                const uint64_t t = p - pl->start;
                uint64_t at = t + pl->offset;
                // Wraps back to the effect's first frame, not to the offset: with 88200 frames,
                // position 100000 reads 11800. An unlooped placement needs no wrap, as its length
                // ends with the effect.
                if (pl->looped) at %= std::max<uint64_t>(F, 1);
                float g = pl->gain;
                // With a length of 1000 and a fade of 100, frame 900 still has full gain and frame
                // 999 has 1/100 of it. The fade in multiplies on top, so overlapping fades
                // combine.
                if (fo > 0 && L - t <= fo) g = pl->gain * float(L - t) / float(fo);
                if (t < fi) g *= float(t) / float(fi);
                const size_t o = size_t(2 * (p - p0));
                sum[o] += float(s[2 * at]) * g;
                sum[o + 1] += float(s[2 * at + 1]) * g;
            }
        }
        // Dropped only after this second is mixed, since a placement may end inside it.
        std::erase_if(active, [&](const SfxPlacement* pl) { return pl->start + pl->length <= p1; });
        const size_t values = size_t(2 * (p1 - p0));
        for (size_t i = 0; i < values; ++i) {
            // Clamped before the cast, as loud cues can add up beyond 16 bits: a sum of 40000
            // becomes 32767.
            auto v = int16_t(std::clamp(std::round(sum[i]), -32768.0f, 32767.0f));
            bytes[2 * i] = char(uint16_t(v) & 0xFF);
            bytes[2 * i + 1] = char(uint16_t(v) >> 8);
        }
        if (std::fwrite(bytes.data(), 1, 2 * values, file.get()) != 2 * values) return write_failed();
    }
    // Writes sit in the large buffer, so a full disk may show only here or at the close; both are
    // checked before the rename.
    if (std::fflush(file.get()) != 0) return write_failed();
    // Released from the pointer so that its deleter does not close the file a second time.
    if (std::fclose(file.release()) != 0) {
        std::string why = errno_text();
        std::error_code ec;
        fs::remove(temp, ec);
        return fail(fmt::format("failed to write the sound-effect track: {}", why));
    }
    std::error_code ec;
    fs::rename(temp, output, ec);
    if (ec) {
        fs::remove(temp, ec);
        return fail(fmt::format("failed to write the sound-effect track: {}", ec.message()));
    }
    return SfxTrack::Written;
}

}  // namespace lumarro::render
