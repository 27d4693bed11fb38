#pragma once
// The render request: the whole timeline of one video as the interface sends
// it (output format, scenes, caption style, narration, music, sound layers,
// picture and graphic layers, loudness and colour look), with the readers
// that turn its JSON into these records, and the layer selections shared by
// the preflight and the render job.
//
// Every record reads from a JSON object (unknown keys ignored, repeated keys
// refused) or from an array of its values in the declaration order below.
// Keys ending in `Ms` are milliseconds.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "json/read.hpp"

namespace lumarro::render {

// One spoken word with its times, counted from the start of its scene.
struct WordTiming {
    std::string word;
    uint64_t start_ms = 0;
    uint64_t end_ms = 0;
};

// The look of the burned-in captions.
struct CaptionSpec {
    bool enabled = false;
    std::string font;
    uint32_t size = 0;
    std::string color;
    std::string outline_color;
    uint32_t outline_size = 0;
    std::string position;
    uint32_t words_per_caption = 0;
    bool highlight_current_word = false;
    std::string highlight_style;
    std::string highlight_color;
    std::string highlight_bg_color;
    std::string animation = "none";
    std::string direction = "auto";
};

struct NarrationGain {
    uint64_t start_ms = 0;
    uint64_t end_ms = 0;
    double gain = 0;
};

struct NarrationSpec {
    std::string path;
    uint64_t source_in_ms = 0;
    uint64_t start_ms = 0;
    double volume = 1.0;
    std::vector<NarrationGain> gains;
};

struct NarrationClipSpec {
    std::string path;
    uint64_t start_ms = 0;
    uint64_t source_in_ms = 0;
    double volume = 1.0;
    std::string origin;
};

struct MusicSpec {
    std::string path;
    double volume = 0;
    double duck = 0.0;
    uint64_t start_ms = 0;
};

struct SfxCueSpec {
    std::string file;
    uint64_t start_ms = 0;
    uint64_t source_in_ms = 0;
    std::optional<uint64_t> duration_ms;
    uint64_t fade_out_ms = 0;
    float gain = 1.0f;
    uint64_t fade_in_ms = 0;
    bool looped = false;
};

struct SfxSpec {
    double volume = 0;
    std::vector<SfxCueSpec> cues;
};

struct AudioClipSpec {
    std::string path;
    uint64_t start_ms = 0;
    uint64_t duration_ms = 0;
    uint64_t source_in_ms = 0;
    double volume = 0;
    uint64_t fade_ms = 0;
    bool repeat = false;
};

struct PenClipSpec {
    std::string path;
    uint64_t start_ms = 0;
    uint64_t source_in_ms = 0;
    double volume = 0;
};

struct OverlaySpec {
    std::string path;
    std::string kind;
    uint64_t start_ms = 0;
    uint64_t duration_ms = 0;
    uint64_t source_in_ms = 0;
    double x = 0;
    double y = 0;
    double scale = 0;
    double opacity = 0;
    uint64_t fade_ms = 0;
};

struct GraphicLayerSpec {
    std::string kind;
    uint64_t start_ms = 0;
    uint64_t duration_ms = 0;
    std::string preset;
    uint64_t fade_ms = 0;
    double x = 0;
    double y = 0;
    double scale = 0;
    double opacity = 0;
    std::optional<std::string> text;
    std::optional<std::string> color;
    std::optional<std::string> align;
    std::optional<std::string> shape_kind;
    std::optional<std::string> shape_color;
    std::optional<uint32_t> thickness;
};

// A looping clip laid over a still-picture scene.
struct AtmosLayerSpec {
    std::string path;
    uint64_t loop_ms = 0;
    uint64_t offset_ms = 0;
    double opacity = 0;
    bool flip = false;
};

// A picture pinned on a still-picture scene for a span of it.
struct MarkLayerSpec {
    std::string path;
    double x = 0;
    double y = 0;
    double w = 0;
    uint64_t start_ms = 0;
    uint64_t until_ms = 0;
};

// A clip laid over a video scene at pixel positions.
struct BoardVideoSpec {
    std::string path;
    uint64_t source_in_ms = 0;
    uint64_t start_ms = 0;
    uint64_t end_ms = 0;
    int64_t x = 0;
    int64_t y = 0;
    uint32_t w = 0;
    uint32_t h = 0;
};

struct LightFxSpec {
    std::string kind;
    double strength = 0;
    uint32_t variant = 0;
    uint64_t hold_ms = 0;
};

struct GraphicCardSpec {
    std::string template_name;  // JSON key "template"
    std::string text;
    std::optional<std::string> accent_color;
    std::optional<std::string> background_color;
};

struct CameraKeySpec {
    double ms = 0;
    double zoom = 0;
    double x = 0;
    double y = 0;
};

struct KenBurnsSpec {
    double start_zoom = 0;
    double end_zoom = 0;
    double start_x = 0.5;
    double start_y = 0.5;
    double end_x = 0.5;
    double end_y = 0.5;
    std::vector<CameraKeySpec> keys;
};

struct TransitionSpec {
    std::string kind;
    uint64_t duration_ms = 0;
    std::optional<std::string> clip;
};

struct RenderScene {
    std::optional<std::string> visual_path;
    std::string visual_kind;
    uint64_t source_in_ms = 0;
    bool hold_last = false;
    uint64_t duration_ms = 0;
    std::optional<KenBurnsSpec> ken_burns;
    std::optional<GraphicCardSpec> graphic;
    std::vector<WordTiming> words;
    std::optional<TransitionSpec> transition;
    uint64_t fade_out_ms = 0;
    std::optional<LightFxSpec> light_in;
    std::optional<LightFxSpec> light_out;
    bool grade = false;
    double punch = 0.0;
    std::vector<BoardVideoSpec> overlays;
    std::vector<MarkLayerSpec> marks;
    std::optional<AtmosLayerSpec> atmosphere;
    std::string origin;

    // A video clip: kind exactly "video" with a file.
    bool shows_video() const { return visual_path && visual_kind == "video"; }
    // A still picture from a file.
    bool shows_picture() const { return visual_path && visual_kind != "video"; }
};

struct LookSpec {
    std::optional<std::string> grade;
    double strength = 1.0;
    std::optional<std::string> finish;
};

struct RenderRequest {
    uint32_t fps = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::string out_path;
    std::vector<RenderScene> scenes;
    CaptionSpec caption;
    std::optional<NarrationSpec> narration;
    std::vector<NarrationClipSpec> narration_clips;
    std::vector<uint32_t> silent_scenes;
    std::optional<MusicSpec> music;
    std::vector<OverlaySpec> overlays;
    std::vector<GraphicLayerSpec> graphics;
    std::vector<AudioClipSpec> audio_clips;
    std::optional<SfxSpec> sfx;
    std::vector<PenClipSpec> pen_clips;
    bool loudness = false;
    std::optional<LookSpec> look;
};

// Readers, found by json::read<T> through argument-dependent lookup.
Result<WordTiming> read_json(const json::Value& v, json::Tag<WordTiming>);
Result<CaptionSpec> read_json(const json::Value& v, json::Tag<CaptionSpec>);
Result<NarrationGain> read_json(const json::Value& v, json::Tag<NarrationGain>);
Result<NarrationSpec> read_json(const json::Value& v, json::Tag<NarrationSpec>);
Result<NarrationClipSpec> read_json(const json::Value& v, json::Tag<NarrationClipSpec>);
Result<MusicSpec> read_json(const json::Value& v, json::Tag<MusicSpec>);
Result<SfxCueSpec> read_json(const json::Value& v, json::Tag<SfxCueSpec>);
Result<SfxSpec> read_json(const json::Value& v, json::Tag<SfxSpec>);
Result<AudioClipSpec> read_json(const json::Value& v, json::Tag<AudioClipSpec>);
Result<PenClipSpec> read_json(const json::Value& v, json::Tag<PenClipSpec>);
Result<OverlaySpec> read_json(const json::Value& v, json::Tag<OverlaySpec>);
Result<GraphicLayerSpec> read_json(const json::Value& v, json::Tag<GraphicLayerSpec>);
Result<AtmosLayerSpec> read_json(const json::Value& v, json::Tag<AtmosLayerSpec>);
Result<MarkLayerSpec> read_json(const json::Value& v, json::Tag<MarkLayerSpec>);
Result<BoardVideoSpec> read_json(const json::Value& v, json::Tag<BoardVideoSpec>);
Result<LightFxSpec> read_json(const json::Value& v, json::Tag<LightFxSpec>);
Result<GraphicCardSpec> read_json(const json::Value& v, json::Tag<GraphicCardSpec>);
Result<CameraKeySpec> read_json(const json::Value& v, json::Tag<CameraKeySpec>);
Result<KenBurnsSpec> read_json(const json::Value& v, json::Tag<KenBurnsSpec>);
Result<TransitionSpec> read_json(const json::Value& v, json::Tag<TransitionSpec>);
Result<RenderScene> read_json(const json::Value& v, json::Tag<RenderScene>);
Result<LookSpec> read_json(const json::Value& v, json::Tag<LookSpec>);
Result<RenderRequest> read_json(const json::Value& v, json::Tag<RenderRequest>);

// The request as the render commands receive it; the error is the reader's
// sentence, which the command layer wraps.
Result<RenderRequest> deserialize_render_request(const json::Value& v);
// A list of scenes wherever one arrives (request, subtitles, export).
Result<std::vector<RenderScene>> deserialize_render_scenes(const json::Value& v);

// a + b, held at the largest value instead of wrapping.
inline uint64_t saturating_add(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// The video's end: the plain sum of the scenes' durations, in milliseconds.
uint64_t video_end_ms(const std::vector<RenderScene>& scenes);

// Overlays that start before the video end, last at all and name a file.
std::vector<const OverlaySpec*> active_overlays(const std::vector<OverlaySpec>& overlays, uint64_t end_ms);
// Audio clips that start before the video end, last at all, are heard and name a file.
std::vector<const AudioClipSpec*> audible_audio_clips(const std::vector<AudioClipSpec>& clips, uint64_t end_ms);

}  // namespace lumarro::render
