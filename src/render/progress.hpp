#pragma once
// Render progress: the "render://progress" and "render://encoder" events, the
// progress record each ffmpeg step carries, and the reading of ffmpeg's
// "-progress" output into step fractions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "encoders/catalogue.hpp"
#include "platform/host.hpp"

namespace lumarro::render {

struct StepProgress {
    std::optional<std::pair<uint64_t, uint64_t>> counter;  // (position, count): "Scene {} of {}"
    std::string message;
    std::string phase;
    double from = 0;
    double to = 0;
    double seconds = 0;  // length of the output the step writes
};

StepProgress step_progress(double from, double to, std::string phase, std::string message, double seconds);

// Sends "render://progress" with the value clamped to 0..1.
void emit_render_progress(Host& host, std::string_view phase, double value, std::string_view message,
                          std::string_view detail);
// Sends "render://encoder" {label, hardware, device}.
void emit_encoder_event(Host& host, gpu::VideoEncoder encoder, std::optional<std::string> device);

// "m:ss" below an hour, "h:mm:ss" from an hour on; negative and NaN are 0.
std::string time_text(double seconds);

// One event for fraction f of a step with t seconds of output written.
void report_step_progress(const StepProgress& step, Host& host, double f, double t);

// The state of reading one ffmpeg run's progress output.
struct ProgressReader {
    Host* host = nullptr;
    const StepProgress* step = nullptr;  // none: only the frame count is kept
    uint64_t frames = 0;
    double last_fraction = 0;

    // Handles one line ("frame=", "out_time_us=", "out_time_ms="; others ignored).
    void line(std::string_view text);
};

}  // namespace lumarro::render
