#pragma once
// Small pieces of ffmpeg filter text shared by the scene graphs, the layer
// compositing and the audio mix: escaping, easing and motion expressions,
// colours (with the checks that keep request values from adding filters),
// light effects, zooms, transition kinds, seek arguments and time parsing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "render/request.hpp"

namespace lumarro::render {

// A real number in its shortest decimal form that reads back to the same
// value, never with an exponent ("0.5", "1", "0.00001").
std::string real_text(double v);

// A file path made safe to stand between apostrophes as an option value of a
// filter inside a filter graph: backslash, colon and apostrophe are escaped
// (an apostrophe closes the quote, adds an escaped quote and reopens it).
std::string escape_filter_path(std::string_view path);
// A text made safe inside a quoted drawtext "text" value.
std::string escape_drawtext(std::string_view text);

// Smoothstep of a linear 0..1 ramp over `duration` seconds (at least 0.05).
std::string ease_expr(std::string_view progress, double duration);
// The x and y offsets of a text layer's entrance animation.
std::pair<std::string, std::string> motion_offsets(std::string_view preset, std::string_view local_time,
                                                   double duration, std::string_view eased, uint32_t width,
                                                   uint32_t height);
// The requested font size, capped so the text fits 88 % of the frame width.
double fit_font_size(double requested, std::string_view text, uint32_t width);
// "-c:v libvpx-vp9" before the "-i" of a WebM file (keeps its transparency).
std::vector<std::string> input_decoder_args(std::string_view path);
// The filters that turn a still picture, read once, into `seconds` of frames
// at `rate` a second: its single (already scaled) frame repeated, not the
// file decoded again for every frame.
std::string still_frames(uint32_t rate, std::string_view seconds);

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};
// "#RRGGBB", "0xRRGGBB" or "RRGGBB" (white space around ignored).
std::optional<Rgb> parse_hex_colour(std::string_view text);
// The background of a title card: its own colour, else a dark tint of the
// accent, else "0x0F1116"; always "0x" and six upper-case digits.
std::string card_background(const std::optional<std::string>& background, std::string_view accent);
// "0x111111" on light backgrounds, else "white".
std::string text_colour_on(std::string_view background);

// A colour from the request as ffmpeg may receive it: "#RRGGBB[AA]",
// "0xRRGGBB[AA]" or a colour name, each with an optional "@alpha"; anything
// else (which could close the quote and add filters) gives the fallback.
std::string safe_colour(std::string_view text, std::string_view fallback);
// Accepts a grade or finish chain of the look only when it is one plain chain
// (no ";", "[" or "]") of the colour filters the looks use (colorbalance,
// curves, eq, hue, unsharp, vignette, noise, drawbox, format), each with
// options it knows and plain values: nothing that names a file, loads code
// or hides a name behind quotes or escapes.
Status check_look_chain(std::string_view chain);

// The two timing numbers of a light kind ("leak", "bloom", "flash", "glitch").
std::optional<std::pair<double, double>> light_timing(std::string_view kind);
// The moving colour-gradient source of a "leak" light effect.
std::string leak_source(uint32_t variant, uint32_t width, uint32_t height, double rate, double duration,
                        double start_offset, double travel_time);
std::string glow_chain(uint32_t width);
std::string screen_blend(std::string_view base, std::string_view label, std::string_view light, double opacity,
                         bool stop_with_base);
// The rectangle at x, y of size w by h (expressions of the output frame
// number `on`, in pixels of the frame) drawn over the whole frame: a camera's
// pan and zoom. Its corners land on fractional pixels, so a move steps by
// fractions of a pixel from frame to frame (a whole-pixel crop would judder).
// A rectangle needs no more than bilinear sampling, which is half the work of
// cubic and within a few grey levels of it; `cubic` gives the earlier cubic
// sampling, kept to compare the two.
std::string rectangle_view(std::string_view x, std::string_view y, std::string_view w, std::string_view h,
                           bool cubic = false);
// A centred zoom by a factor expression that may change per frame.
std::string perspective_zoom(std::string_view zoom);

bool is_handle_transition(std::string_view kind);
bool is_clip_transition(std::string_view kind);

// "-ss" and the offset in seconds, or nothing for 0.
std::vector<std::string> seek_args(uint64_t ms);

// One narration clip as an input of the audio mix.
struct NarrationInput {
    std::vector<std::string> seek;
    std::string path;
    std::optional<std::string> volume_filter;
    uint64_t start_ms = 0;
};
// The usable clips (blank paths skipped), in order.
std::vector<NarrationInput> narration_inputs(const std::vector<NarrationClipSpec>& clips);

// Millisecond windows to frame windows (first, end exclusive, at least one frame).
std::vector<std::pair<uint64_t, uint64_t>> frame_windows(const std::vector<std::pair<uint64_t, uint64_t>>& spans,
                                                         double rate);
// "h:mm:ss.cc" to seconds.
std::optional<double> parse_clock_seconds(std::string_view text);

}  // namespace lumarro::render
