#pragma once
// The result of an encoder check (`GpuStatus`) and the session's encoder
// status cache: the latest finished check of this run, kept in memory only.
// The encoder check fills it; the support report and later checks read it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/value.hpp"

namespace lumarro::gpu {

struct GpuInfo {
    std::string vendor;  // "nvidia", "amd", "intel", "apple" or "other"
    std::string name;
};

struct TestedEncoder {
    std::string id;
    std::string label;
    bool ok = false;
};

struct EncoderOption {
    std::string id;
    std::string label;
};

struct EncoderBenchmark {
    std::string hardware_label;
    uint64_t hardware_ms = 0;
    std::optional<uint64_t> cpu_ms;
};

struct GpuStatus {
    std::vector<GpuInfo> gpus;
    std::string preference;
    std::string encoder;  // the encoder's family
    std::string codec;
    std::string label;
    bool hardware = false;
    std::vector<TestedEncoder> tested;
    std::optional<std::string> note;
    std::vector<EncoderOption> options;
    std::optional<EncoderBenchmark> benchmark;
};

json::Out to_json(const GpuStatus& s);

// One cached decision: the chosen encoder's id and the status answered for it.
struct EncoderDecision {
    std::string encoder_id;
    GpuStatus status;
};

// A copy of the cached decision; nothing before the first check, after the
// cache was emptied, or when a writer broke the lock.
std::optional<EncoderDecision> encoder_status_cached();

// Replaces the cached decision (nothing when `decision` is empty). A broken
// lock leaves the cache as it is.
void encoder_status_store(std::optional<EncoderDecision> decision);

// Marks the lock as broken, as when a writer failed while holding it. For tests.
void encoder_status_poison();
// Empties the cache and mends the lock. For tests.
void encoder_status_reset();

}  // namespace lumarro::gpu
