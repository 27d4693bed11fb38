/*
 * Runs ffmpeg over a sound file and feeds the decoded samples, one by one, into a builder that
 * keeps only a summary. Both public readers go through stream_samples, which joins floats cut by
 * the stream's pieces, enforces the length limit and turns a stop or a failed run into an error;
 * they differ in the channel choice and the builder. The builders carry state from one sample to
 * the next, so samples must arrive in order and a builder serves one sound. Results are taken only
 * after the stream has succeeded.
 */
#include "voiceover/sound_envelope.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "core/little_endian.hpp"
#include "platform/ffmpeg.hpp"
#include "platform/regular_file.hpp"

namespace lumarro {

namespace {

// ffmpeg's arguments for mono 32-bit float samples at 22,050 Hz on its
// standard output, from the first audio stream alone (a cover picture is not
// decoded), with the caller's channel choice and length.
std::vector<std::string> samples_args(const std::string& path, const std::vector<std::string>& channel,
                                      uint64_t max_ms) {
    std::vector<std::string> args{"-nostats", "-i", ffmpeg_local_path(path), "-map", "0:a:0"};
    args.insert(args.end(), channel.begin(), channel.end());
    args.insert(args.end(), {"-ar", std::to_string(kEnvelopeRate), "-t", fmt::format("{:.3f}", max_ms / 1000.0), "-f",
                             "f32le", "-c:a", "pcm_f32le", "pipe:1"});
    return args;
}

// Streams the samples of a file to `each`, at most `max_ms` of them.
Status stream_samples(const std::string& path, const std::vector<std::string>& channel, uint64_t max_ms,
                      const KeepGoing& keep_going, const std::function<void(float)>& each) {
    if (platform::path_kind(path) != platform::PathKind::Regular)
        return fail(fmt::format("could not read that audio: {}", platform::not_a_regular_file(path)));
    // The sample count is capped here as well as by -t. The division rounds down: 10 ms allow 220
    // samples, not 220.5.
    const uint64_t most = max_ms * kEnvelopeRate / 1000;
    uint64_t taken = 0;
    unsigned char partial[4];
    size_t held = 0;
    auto take = [&](const unsigned char* p) {
        // A float file may hold what is no number: it counts as silence.
        float x = std::bit_cast<float>(le32(p));
        if (taken++ < most) each(std::isfinite(x) ? x : 0.0f);
    };
    auto out = LUM_TRY(stream_ffmpeg(
        samples_args(path, channel, max_ms),
        [&](std::string_view bytes) {
            // Returning false ends the run early, which shows up below as out.stopped.
            if (keep_going && !keep_going()) return false;
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
            size_t n = bytes.size();
            // A sample split between two pieces of the stream.
            while (held > 0 && held < 4 && n > 0) {
                partial[held++] = *p++;
                --n;
            }
            if (held == 4) {
                take(partial);
                held = 0;
            }
            // If a split sample is still incomplete here, n is already 0 and neither loop runs, so
            // held starts from 0 whenever bytes are left over. A piece of 6 bytes gives one sample
            // and keeps 2 bytes, which the next piece's first 2 complete.
            for (; n >= 4; p += 4, n -= 4) take(p);
            for (; n > 0; --n) partial[held++] = *p++;
            return true;
        },
        decode_time_limit(max_ms)));
    // Tested before success, so that a run ended by keep_going reads as cancelled and not as
    // unreadable audio.
    if (out.stopped) return fail("cancelled");
    if (!out.success) return fail(fmt::format("could not read that audio: {}", stderr_tail(out.stderr_text)));
    return {};
}

}  // namespace

// The coefficient comes to about 0.0418: each sample moves the filter that fraction of the way
// towards itself.
EnvelopeBuilder::EnvelopeBuilder() : a_(1.0 - std::exp(-2.0 * std::numbers::pi * 150.0 / kEnvelopeRate)) {}

// Only the three sums restart at a hop's end; y_ and prev_ carry over, so hops cannot be computed
// independently. Both start at 0, which makes the first difference the first sample itself. 600
// samples give two values per list, and the last 88 count in samples only.
void EnvelopeBuilder::add(float sample) {
    ++out_.samples;
    const double x = sample;
    y_ += a_ * (x - y_);
    lo_ += y_ * y_;
    const double d = x - prev_;
    df_ += d * d;
    sq_ += x * x;
    prev_ = x;
    if (++in_hop_ < kEnvelopeHop) return;
    constexpr double kHop = static_cast<double>(kEnvelopeHop);
    // The 1e-10 keeps the logarithm finite: a silent hop gives about -23.03.
    out_.low.push_back(static_cast<float>(std::log(1e-10 + lo_ / kHop)));
    out_.diff.push_back(static_cast<float>(std::log(1e-10 + df_ / kHop)));
    out_.rms.push_back(static_cast<float>(std::sqrt(sq_ / kHop)));
    lo_ = df_ = sq_ = 0;
    in_hop_ = 0;
}

SoundEnvelope EnvelopeBuilder::finish() && { return std::move(out_); }

void PeakBuilder::add(float x) {
    // Runs are shorter than four samples at first, so some hold no measured sample and keep a peak
    // of 0 until merging or bucketing takes the larger neighbour.
    if (samples_++ % 4 == 0) current_ = std::max(current_, std::fabs(x));
    if (++in_run_ < run_samples_) return;
    runs_.push_back(current_);
    current_ = 0;
    in_run_ = 0;
    if (runs_.size() < kWaveformEntries) return;
    // Merging in place works because index i never passes 2 * i. It happens just after a run was
    // closed, so in_run_ is 0 and the doubled length applies to a fresh run: 65,536 runs of 1
    // sample become 32,768 runs of 2.
    for (size_t i = 0; i < runs_.size() / 2; ++i) runs_[i] = std::max(runs_[2 * i], runs_[2 * i + 1]);
    runs_.resize(runs_.size() / 2);
    run_samples_ *= 2;
}

std::vector<float> PeakBuilder::buckets(size_t count) const {
    std::vector<float> out(count, 0.0f);
    if (count == 0 || samples_ == 0) return out;
    auto put = [&](uint64_t start, float peak) {
        // With 1,000 samples and 100 buckets, a run starting at sample 250 lands in bucket 25.
        // Buckets in which no run starts stay 0.
        size_t b = static_cast<size_t>(std::min<uint64_t>(count - 1, start * count / samples_));
        out[b] = std::max(out[b], peak);
    };
    for (size_t i = 0; i < runs_.size(); ++i) put(i * run_samples_, runs_[i]);
    // The unfinished run counts too, or the end of the sound would be lost.
    if (in_run_ > 0) put(runs_.size() * run_samples_, current_);
    return out;
}

std::chrono::milliseconds decode_time_limit(uint64_t span_ms) {
    // Six hours of sound give 60,000 + 2,160,000 ms, which is 37 minutes.
    return std::chrono::milliseconds(60'000 + span_ms / 10);
}

Result<SoundEnvelope> sound_envelope(const std::string& path, std::optional<uint64_t> max_ms,
                                     const KeepGoing& keep_going) {
    const uint64_t span = std::min(max_ms.value_or(kEnvelopeMaxMs), kEnvelopeMaxMs);
    EnvelopeBuilder env;
    LUM_CHECK(stream_samples(path, {"-ac", "1"}, span, keep_going, [&](float x) { env.add(x); }));
    return std::move(env).finish();
}

Result<SoundWaveform> sound_waveform(const std::string& path, size_t buckets) {
    PeakBuilder peaks;
    // The first channel alone, whatever the layout.
    LUM_CHECK(stream_samples(path, {"-af", "pan=mono|c0=c0"}, kEnvelopeMaxMs, {}, [&](float x) { peaks.add(x); }));
    // The length comes from the samples decoded, not from the file's metadata, so it is capped at
    // kEnvelopeMaxMs too.
    return SoundWaveform{peaks.buckets(buckets), peaks.samples() * 1000 / kEnvelopeRate};
}

}  // namespace lumarro
