/*
 * Answers the audio commands: length, pauses, envelope, waveform, slices and import. Each command
 * reads its arguments first, so a bad one ends it before any audio work; the work then runs
 * through run_blocking, and its result is turned into JSON. The lambdas capture locals by
 * reference, which holds because each command waits for the result before it returns.
 */
#include "commands/audio.hpp"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "core/runtime.hpp"
#include "platform/ffmpeg.hpp"
#include "voiceover/audio_files.hpp"
#include "voiceover/sound_envelope.hpp"

namespace lumarro::commands {

namespace {

// Single-precision numbers as their little-endian bytes in Base64: a compact
// answer for a list of a million numbers, which the page reads into a
// Float32Array.
std::string float_bytes_base64(const std::vector<float>& values) {
    std::string bytes(values.size() * 4, '\0');
    for (size_t i = 0; i < values.size(); ++i) {
        auto u = std::bit_cast<uint32_t>(values[i]);
        // Shifting picks the bytes lowest first whatever the machine's own byte order: 1.0f is
        // 0x3F800000 and gives 00 00 80 3F.
        for (size_t k = 0; k < 4; ++k) bytes[4 * i + k] = static_cast<char>(u >> (8 * k) & 0xFF);
    }
    // Base64 turns each started group of 3 bytes into 4 characters, and EVP_EncodeBlock also
    // writes a closing zero byte, hence the extra 1. Two floats are 8 bytes, which need 12
    // characters and a buffer of 13; the returned count leaves the zero out, so the resize drops
    // it.
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

// The buckets of a waveform the page draws.
constexpr uint64_t kMostBuckets = 10'000;

}  // namespace

Result<json::Out> audio_envelope(CommandContext& c) {
    auto path = LUM_TRY(c.arg<std::string>("path"));
    auto max_ms = LUM_TRY(c.arg_opt<uint64_t>("maxMs"));
    // The callback answers true while work may go on, so the cancelled state is negated.
    auto env = LUM_TRY(run_blocking([&] { return sound_envelope(path, max_ms, [&c] { return !c.cancelled(); }); }));
    json::Out out = json::Out::object();
    out["rate"] = kEnvelopeRate;
    out["hop"] = kEnvelopeHop;
    out["samples"] = env.samples;
    out["low"] = float_bytes_base64(env.low);
    out["diff"] = float_bytes_base64(env.diff);
    out["rms"] = float_bytes_base64(env.rms);
    return out;
}

Result<json::Out> audio_import(CommandContext& c) {
    auto project_id = LUM_TRY(c.arg<std::string>("projectId"));
    auto src = LUM_TRY(c.arg<std::string>("srcPath"));
    // The namespace has to be spelled out, since the plain name would find this command itself.
    ImportedAudio a = LUM_TRY(run_blocking([&] { return lumarro::audio_import(project_id, src); }));
    json::Out out = json::Out::object();
    out["path"] = a.path;
    out["label"] = a.label;
    out["durationMs"] = a.duration_ms;
    return out;
}

Result<json::Out> audio_probe(CommandContext& c) {
    auto path = LUM_TRY(c.arg<std::string>("path"));
    Host& host = c.host();
    return json::Out(LUM_TRY(run_blocking([&] { return audio_length_ms(host, path); })));
}

Result<json::Out> audio_silences(CommandContext& c) {
    auto path = LUM_TRY(c.arg<std::string>("path"));
    auto min_ms = LUM_TRY(c.arg<uint64_t>("minMs"));
    Host& host = c.host();
    // Raises shorter minimums to 50 ms: 30 becomes 50, while 51 and above pass unchanged.
    auto pauses = LUM_TRY(run_blocking([&] { return detect_silences(host, path, min_ms >= 51 ? min_ms : 50); }));
    json::Out out = json::Out::array();
    for (auto [start, end] : pauses) out.push_back(json::Out::array({start, end}));
    return out;
}

Result<json::Out> audio_slice(CommandContext& c) {
    auto req = LUM_TRY(c.arg<AudioSliceRequest>("req"));
    Host& host = c.host();
    auto slices = LUM_TRY(run_blocking([&] { return lumarro::audio_slice(host, req); }));
    json::Out out = json::Out::array();
    for (const AudioSlice& s : slices) {
        json::Out one = json::Out::object();
        one["sceneId"] = s.scene_id;
        one["path"] = s.path;
        one["durationMs"] = s.duration_ms;
        out.push_back(std::move(one));
    }
    return out;
}

Result<json::Out> audio_waveform(CommandContext& c) {
    auto path = LUM_TRY(c.arg<std::string>("path"));
    auto buckets = LUM_TRY(c.arg<uint64_t>("buckets"));
    // Refused before the file is read; the upper bound also limits the size of the answer.
    if (buckets == 0 || buckets > kMostBuckets)
        return fail(c.invalid_args("buckets", fmt::format("expected 1 to {} buckets", kMostBuckets)));
    auto wave = LUM_TRY(run_blocking([&] { return sound_waveform(path, buckets); }));
    json::Out out = json::Out::object();
    json::Out peaks = json::Out::array();
    // Four decimals are finer than any screen draws them.
    for (float p : wave.peaks) peaks.push_back(std::round(static_cast<double>(p) * 1e4) / 1e4);
    out["peaks"] = std::move(peaks);
    out["durationMs"] = wave.duration_ms;
    return out;
}

}  // namespace lumarro::commands
