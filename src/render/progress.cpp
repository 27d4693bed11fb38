/*
 * Turns the progress lines of a running ffmpeg step into events for the interface.
 * ProgressReader::line keeps the frame count and works out the fraction of the step that is done,
 * report_step_progress maps it onto the step's share of the whole render, and emit_render_progress
 * sends it. The reader borrows its host and step, so both must outlive the reading.
 */
#include "render/progress.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "json/value.hpp"

namespace lumarro::render {

// The counter stays empty, so the step reports times unless the caller sets a scene count
// afterwards.
StepProgress step_progress(double from, double to, std::string phase, std::string message, double seconds) {
    StepProgress s;
    s.from = from;
    s.to = to;
    s.phase = std::move(phase);
    s.message = std::move(message);
    s.seconds = seconds;
    return s;
}

void emit_render_progress(Host& host, std::string_view phase, double value, std::string_view message,
                          std::string_view detail) {
    double v = std::min(1.0, std::max(0.0, value));
    if (std::isnan(value)) v = 0.0;
    json::Out payload = json::Out::object();
    payload["phase"] = std::string(phase);
    payload["value"] = v;
    payload["message"] = std::string(message);
    payload["detail"] = std::string(detail);
    try {
        host.emit("render://progress", payload);
    } catch (...) {
        // A failed event never stops a render.
    }
}

void emit_encoder_event(Host& host, gpu::VideoEncoder encoder, std::optional<std::string> device) {
    json::Out payload = json::Out::object();
    payload["label"] = std::string(gpu::encoder_label(encoder));
    payload["hardware"] = gpu::encoder_is_hardware(encoder);
    // Without a device the key is still sent, as null.
    payload["device"] = device ? json::Out(*device) : json::Out(nullptr);
    try {
        host.emit("render://encoder", payload);
    } catch (...) {
    }
}

std::string time_text(double seconds) {
    double v = std::isnan(seconds) ? 0.0 : std::max(seconds, 0.0);
    // Rounding comes before the split into units, so 59.6 becomes "1:00" and not "0:60".
    v = std::round(v);
    // Converting a double of 2^64 or more to uint64_t is undefined, so such values, infinity
    // included, are held at the largest integer.
    uint64_t s = v >= 18446744073709551615.0 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(v);
    if (s <= 3599) return fmt::format("{}:{:02}", s / 60, s % 60);
    return fmt::format("{}:{:02}:{:02}", s / 3600, (s / 60) % 60, s % 60);
}

void report_step_progress(const StepProgress& step, Host& host, double f, double t) {
    double frac = std::isnan(f) ? 0.0 : std::clamp(f, 0.0, 1.0);
    // A step from 0.2 to 0.6 that is half done reports 0.4.
    double value = step.from + (step.to - step.from) * frac;
    std::string detail;
    if (step.counter) {
        detail = fmt::format("Scene {} of {}", step.counter->first, step.counter->second);
    } else {
        // The time is capped at the step's length, so 12 seconds written in a 10-second step show
        // as "0:10 of 0:10".
        double shown = std::isnan(step.seconds) ? t : std::min(t, step.seconds);
        detail = fmt::format("{} of {}", time_text(shown), time_text(step.seconds));
    }
    emit_render_progress(host, step.phase, value, step.message, detail);
}

namespace {

std::string_view trim(std::string_view s) {
    const char* ws = " \t\r\n\f\v";
    auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

template <class T>
std::optional<T> parse_integer(std::string_view s) {
    if (s.empty()) return std::nullopt;
    // from_chars takes no leading plus, so one is removed first.
    if (s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return std::nullopt;
    if constexpr (std::is_unsigned_v<T>) {
        if (s.front() == '-') return std::nullopt;
    }
    T v{};
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be a number that fits: "12x", "N/A" and an overflowing value all give
    // nothing.
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

void ProgressReader::line(std::string_view text) {
    if (text.size() >= 6 && text.starts_with("frame=")) {
        if (auto n = parse_integer<uint64_t>(trim(text.substr(6)))) frames = *n;
        return;
    }
    // The frame count above is kept even without a step or host; only the events need both.
    if (!step || !host) return;
    if (text.size() >= 12 && (text.starts_with("out_time_us=") || text.starts_with("out_time_ms="))) {
        auto v = parse_integer<int64_t>(trim(text.substr(12)));
        if (!v || *v < 0) return;
        // Both keys are read as microseconds, whatever their ending: 2500000 is 2.5 seconds.
        double t = double(*v) / 1000000.0;
        // The floor of 0.001 keeps a step of zero length from dividing by zero.
        double total = std::isnan(step->seconds) ? 0.001 : std::max(step->seconds, 0.001);
        double fraction = std::min(1.0, t / total);
        // Events go out only after a gain of 0.002, so at most about 500 are sent before the end.
        // From 1.0 on every time line is reported, so the last step isn't lost.
        if (fraction >= 1.0 || fraction - last_fraction >= 0.002) {
            last_fraction = fraction;
            report_step_progress(*step, *host, fraction, t);
        }
    }
}

}  // namespace lumarro::render
