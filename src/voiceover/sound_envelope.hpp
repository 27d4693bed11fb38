#pragma once
// What the page's audio analyses read from a sound file, made here so that the
// page never holds a file's samples: ffmpeg streams the sound as mono samples
// at 22,050 Hz, and only a small summary is kept. The beat analysis reads the
// loudness of every hop of 256 samples (its first step, done here exactly as
// the page did it on decoded samples); the timeline's waveforms read the peaks
// of the first channel in a few hundred buckets. Memory stays bounded whatever
// the file's length: the envelope stops at kEnvelopeMaxMs, and the waveform
// keeps at most kWaveformEntries peaks however long the file is.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace lumarro {

inline constexpr int kEnvelopeRate = 22050;
inline constexpr size_t kEnvelopeHop = 256;
// The longest stretch of a file the envelope reads: six hours are 1.9 million
// hops, 22 MB of envelope.
inline constexpr uint64_t kEnvelopeMaxMs = 6ull * 3600 * 1000;

// The loudness of mono samples, one value of each list per whole hop of 256
// samples, as single-precision numbers.
struct SoundEnvelope {
    uint64_t samples = 0;     // mono samples read, the last partial hop included
    std::vector<float> low;   // ln(1e-10 + mean square after a one-pole low-pass at 150 Hz)
    std::vector<float> diff;  // ln(1e-10 + mean square of the first difference)
    std::vector<float> rms;   // root mean square
};

// Builds an envelope from samples given one at a time; the low-pass and the
// difference run on across hops.
class EnvelopeBuilder {
public:
    EnvelopeBuilder();
    void add(float x);
    SoundEnvelope finish() &&;

private:
    SoundEnvelope out_;
    double a_;  // the low-pass coefficient
    double y_ = 0, prev_ = 0;
    double lo_ = 0, df_ = 0, sq_ = 0;
    size_t in_hop_ = 0;
};

// The peaks (largest magnitude) of samples given one at a time, taken over
// every fourth sample and cut at the end into buckets of equal length. Each
// kept peak covers a run of samples whose length doubles whenever
// kWaveformEntries are kept, so that a bucket holds many runs whatever the
// length.
inline constexpr size_t kWaveformEntries = 1 << 16;
class PeakBuilder {
public:
    void add(float x);
    // The peak of each of `buckets` equal stretches (a run counts in the
    // bucket where it starts); zeros when no sample came.
    std::vector<float> buckets(size_t buckets) const;
    uint64_t samples() const { return samples_; }

private:
    std::vector<float> runs_;
    uint64_t run_samples_ = 1;  // samples per kept peak
    float current_ = 0;
    uint64_t in_run_ = 0;
    uint64_t samples_ = 0;
};

struct SoundWaveform {
    std::vector<float> peaks;  // not scaled: 0..1 for samples that do not clip
    uint64_t duration_ms = 0;
};

// Whether to go on; checked whenever ffmpeg hands over samples.
using KeepGoing = std::function<bool()>;

// The envelope of a file's sound, mixed to mono at 22,050 Hz, over its first
// `max_ms` (at most kEnvelopeMaxMs). "could not read that audio: {}" with
// ffmpeg's last lines when it cannot; "cancelled" when keep_going turned
// false. A path that is no regular file is refused at once.
Result<SoundEnvelope> sound_envelope(const std::string& path, std::optional<uint64_t> max_ms,
                                     const KeepGoing& keep_going = {});

// The peaks of the first channel of a file's sound at 22,050 Hz in `buckets`
// buckets, and the sound's length. Errors as sound_envelope's.
Result<SoundWaveform> sound_waveform(const std::string& path, size_t buckets);

// How long a run that decodes `span_ms` of sound may take: a minute, plus a
// tenth of the sound's length (ffmpeg decodes and resamples many times faster
// than real time even on a busy machine).
std::chrono::milliseconds decode_time_limit(uint64_t span_ms);

}  // namespace lumarro
