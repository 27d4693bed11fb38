/*
 * Turns the JSON of a render request into plain records and answers which layers count within the
 * video's length. Each reader fills a fresh record through a chain of key calls and checks the
 * outcome once, at finish(), before it returns the record. Nested records and lists are read by
 * the overload for their own type, so RenderRequest at the bottom draws on the readers above it.
 * The key calls follow the order of the fields in the struct, which is also the order of the array
 * form, so a new field must take the same place in both.
 */
#include "render/request.hpp"

#include "ass/text.hpp"

namespace lumarro::render {

using json::Record;
using json::Tag;
using json::Value;

Result<WordTiming> read_json(const Value& v, Tag<WordTiming>) {
    WordTiming o;
    Record r(v, "WordTiming");
    r.required("word", o.word).required("startMs", o.start_ms).required("endMs", o.end_ms);
    LUM_CHECK(r.finish());
    return o;
}

// Twelve keys are required even when captions are switched off. Only animation and direction may
// be left out, and their defaults match those in the struct.
Result<CaptionSpec> read_json(const Value& v, Tag<CaptionSpec>) {
    CaptionSpec o;
    Record r(v, "CaptionSpec");
    r.required("enabled", o.enabled)
        .required("font", o.font)
        .required("size", o.size)
        .required("color", o.color)
        .required("outlineColor", o.outline_color)
        .required("outlineSize", o.outline_size)
        .required("position", o.position)
        .required("wordsPerCaption", o.words_per_caption)
        .required("highlightCurrentWord", o.highlight_current_word)
        .required("highlightStyle", o.highlight_style)
        .required("highlightColor", o.highlight_color)
        .required("highlightBgColor", o.highlight_bg_color)
        .with_default("animation", o.animation, std::string("none"))
        .with_default("direction", o.direction, std::string("auto"));
    LUM_CHECK(r.finish());
    return o;
}

// Used for the entries of a narration's "gains" list. The gain has no default, so each span must
// state its own.
Result<NarrationGain> read_json(const Value& v, Tag<NarrationGain>) {
    NarrationGain o;
    Record r(v, "NarrationGain");
    r.required("startMs", o.start_ms).required("endMs", o.end_ms).required("gain", o.gain);
    LUM_CHECK(r.finish());
    return o;
}

// A path alone is enough: {"path": "a.wav"} plays from the start of the file at the start of the
// video, at volume 1.0 and with no gain spans.
Result<NarrationSpec> read_json(const Value& v, Tag<NarrationSpec>) {
    NarrationSpec o;
    Record r(v, "NarrationSpec");
    r.required("path", o.path)
        .with_default("sourceInMs", o.source_in_ms, uint64_t{0})
        .with_default("startMs", o.start_ms, uint64_t{0})
        .with_default("volume", o.volume, 1.0)
        .with_default("gains", o.gains, std::vector<NarrationGain>{});
    LUM_CHECK(r.finish());
    return o;
}

// Unlike the single recording, a clip must say when it starts. With an empty origin the preflight
// names it by that time, so 65000 becomes "Voice at 1:05".
Result<NarrationClipSpec> read_json(const Value& v, Tag<NarrationClipSpec>) {
    NarrationClipSpec o;
    Record r(v, "NarrationClipSpec");
    r.required("path", o.path)
        .required("startMs", o.start_ms)
        .with_default("sourceInMs", o.source_in_ms, uint64_t{0})
        .with_default("volume", o.volume, 1.0)
        .with_default("origin", o.origin, std::string());
    LUM_CHECK(r.finish());
    return o;
}

// The volume must be given. A volume of 0 is accepted and makes the preflight pass over the file.
Result<MusicSpec> read_json(const Value& v, Tag<MusicSpec>) {
    MusicSpec o;
    Record r(v, "MusicSpec");
    r.required("path", o.path)
        .required("volume", o.volume)
        .with_default("duck", o.duck, 0.0)
        .with_default("startMs", o.start_ms, uint64_t{0});
    LUM_CHECK(r.finish());
    return o;
}

// The file is a path within the sound-effect library, to which the preflight joins it. An absent
// durationMs stays empty, so it can be told from a duration of 0.
Result<SfxCueSpec> read_json(const Value& v, Tag<SfxCueSpec>) {
    SfxCueSpec o;
    Record r(v, "SfxCueSpec");
    r.required("file", o.file)
        .required("startMs", o.start_ms)
        .with_default("sourceInMs", o.source_in_ms, uint64_t{0})
        .optional("durationMs", o.duration_ms)
        .with_default("fadeOutMs", o.fade_out_ms, uint64_t{0})
        .with_default("gain", o.gain, 1.0f)
        .with_default("fadeInMs", o.fade_in_ms, uint64_t{0})
        .with_default("looped", o.looped, false);
    LUM_CHECK(r.finish());
    return o;
}

// Cues left out read as an empty list, and the preflight then doesn't look at the library at all.
Result<SfxSpec> read_json(const Value& v, Tag<SfxSpec>) {
    SfxSpec o;
    Record r(v, "SfxSpec");
    r.required("volume", o.volume).with_default("cues", o.cues, std::vector<SfxCueSpec>{});
    LUM_CHECK(r.finish());
    return o;
}

// A durationMs or volume of 0 is read without complaint; audible_audio_clips later leaves such a
// clip out.
Result<AudioClipSpec> read_json(const Value& v, Tag<AudioClipSpec>) {
    AudioClipSpec o;
    Record r(v, "AudioClipSpec");
    r.required("path", o.path)
        .required("startMs", o.start_ms)
        .required("durationMs", o.duration_ms)
        .with_default("sourceInMs", o.source_in_ms, uint64_t{0})
        .required("volume", o.volume)
        .with_default("fadeMs", o.fade_ms, uint64_t{0})
        .with_default("repeat", o.repeat, false);
    LUM_CHECK(r.finish());
    return o;
}

// There is no duration here, and no selection by time or volume follows: the preflight opens the
// file of every pen clip.
Result<PenClipSpec> read_json(const Value& v, Tag<PenClipSpec>) {
    PenClipSpec o;
    Record r(v, "PenClipSpec");
    r.required("path", o.path)
        .required("startMs", o.start_ms)
        .with_default("sourceInMs", o.source_in_ms, uint64_t{0})
        .required("volume", o.volume);
    LUM_CHECK(r.finish());
    return o;
}

// The kind is kept as text. The preflight doesn't use it to tell pictures from other files; it
// goes by the ending of the path.
Result<OverlaySpec> read_json(const Value& v, Tag<OverlaySpec>) {
    OverlaySpec o;
    Record r(v, "OverlaySpec");
    r.required("path", o.path)
        .required("kind", o.kind)
        .required("startMs", o.start_ms)
        .required("durationMs", o.duration_ms)
        .with_default("sourceInMs", o.source_in_ms, uint64_t{0})
        .required("x", o.x)
        .required("y", o.y)
        .required("scale", o.scale)
        .required("opacity", o.opacity)
        .with_default("fadeMs", o.fade_ms, uint64_t{0});
    LUM_CHECK(r.finish());
    return o;
}

// The six optional keys stay empty when absent, so a missing text differs from an empty one. The
// layer names no file, so the preflight has nothing to open for it.
Result<GraphicLayerSpec> read_json(const Value& v, Tag<GraphicLayerSpec>) {
    GraphicLayerSpec o;
    Record r(v, "GraphicLayerSpec");
    r.required("kind", o.kind)
        .required("startMs", o.start_ms)
        .required("durationMs", o.duration_ms)
        .required("preset", o.preset)
        .with_default("fadeMs", o.fade_ms, uint64_t{0})
        .required("x", o.x)
        .required("y", o.y)
        .required("scale", o.scale)
        .required("opacity", o.opacity)
        .optional("text", o.text)
        .optional("color", o.color)
        .optional("align", o.align)
        .optional("shapeKind", o.shape_kind)
        .optional("shapeColor", o.shape_color)
        .optional("thickness", o.thickness);
    LUM_CHECK(r.finish());
    return o;
}

// A loopMs of 0 is valid and means that the clip isn't used: the preflight then doesn't open its
// path.
Result<AtmosLayerSpec> read_json(const Value& v, Tag<AtmosLayerSpec>) {
    AtmosLayerSpec o;
    Record r(v, "AtmosLayerSpec");
    r.required("path", o.path)
        .required("loopMs", o.loop_ms)
        .required("offsetMs", o.offset_ms)
        .required("opacity", o.opacity)
        .with_default("flip", o.flip, false);
    LUM_CHECK(r.finish());
    return o;
}

// Marks are read for any scene, but the preflight opens their files only where the scene shows a
// still picture.
Result<MarkLayerSpec> read_json(const Value& v, Tag<MarkLayerSpec>) {
    MarkLayerSpec o;
    Record r(v, "MarkLayerSpec");
    r.required("path", o.path)
        .required("x", o.x)
        .required("y", o.y)
        .required("w", o.w)
        .required("startMs", o.start_ms)
        .required("untilMs", o.until_ms);
    LUM_CHECK(r.finish());
    return o;
}

// The position is signed and the size is not, so a clip may begin left of or above the frame, at x
// -40 for instance.
Result<BoardVideoSpec> read_json(const Value& v, Tag<BoardVideoSpec>) {
    BoardVideoSpec o;
    Record r(v, "BoardVideoSpec");
    r.required("path", o.path)
        .with_default("sourceInMs", o.source_in_ms, uint64_t{0})
        .required("startMs", o.start_ms)
        .required("endMs", o.end_ms)
        .required("x", o.x)
        .required("y", o.y)
        .required("w", o.w)
        .required("h", o.h);
    LUM_CHECK(r.finish());
    return o;
}

// Serves both lightIn and lightOut of a scene.
Result<LightFxSpec> read_json(const Value& v, Tag<LightFxSpec>) {
    LightFxSpec o;
    Record r(v, "LightFxSpec");
    r.required("kind", o.kind)
        .required("strength", o.strength)
        .with_default("variant", o.variant, uint32_t{0})
        .with_default("holdMs", o.hold_ms, uint64_t{0});
    LUM_CHECK(r.finish());
    return o;
}

Result<GraphicCardSpec> read_json(const Value& v, Tag<GraphicCardSpec>) {
    GraphicCardSpec o;
    Record r(v, "GraphicCardSpec");
    // "template" is a reserved word in C++, so this field can't carry the name of its key.
    r.required("template", o.template_name)
        .required("text", o.text)
        .optional("accentColor", o.accent_color)
        .optional("backgroundColor", o.background_color);
    LUM_CHECK(r.finish());
    return o;
}

// The time is a double here, unlike the whole milliseconds of the other records, so a key can sit
// at 1500.5.
Result<CameraKeySpec> read_json(const Value& v, Tag<CameraKeySpec>) {
    CameraKeySpec o;
    Record r(v, "CameraKeySpec");
    r.required("ms", o.ms).required("zoom", o.zoom).required("x", o.x).required("y", o.y);
    LUM_CHECK(r.finish());
    return o;
}

// All four position values default to 0.5, so a request that gives only the two zooms has the same
// start and end position. Camera keys are optional and default to an empty list.
Result<KenBurnsSpec> read_json(const Value& v, Tag<KenBurnsSpec>) {
    KenBurnsSpec o;
    Record r(v, "KenBurnsSpec");
    r.required("startZoom", o.start_zoom)
        .required("endZoom", o.end_zoom)
        .with_default("startX", o.start_x, 0.5)
        .with_default("startY", o.start_y, 0.5)
        .with_default("endX", o.end_x, 0.5)
        .with_default("endY", o.end_y, 0.5)
        .with_default("keys", o.keys, std::vector<CameraKeySpec>{});
    LUM_CHECK(r.finish());
    return o;
}

Result<TransitionSpec> read_json(const Value& v, Tag<TransitionSpec>) {
    TransitionSpec o;
    Record r(v, "TransitionSpec");
    // The kind isn't held against a list of known names here; an absent clip stays empty.
    r.required("kind", o.kind).required("durationMs", o.duration_ms).optional("clip", o.clip);
    LUM_CHECK(r.finish());
    return o;
}

// visualKind is required even without a visualPath, but counts only with one: then exactly "video"
// makes a video scene and any other text, "Video" included, a still picture. An empty origin lets
// the preflight name the scene by its place, so the third becomes "Part 3".
Result<RenderScene> read_json(const Value& v, Tag<RenderScene>) {
    RenderScene o;
    Record r(v, "RenderScene");
    r.optional("visualPath", o.visual_path)
        .required("visualKind", o.visual_kind)
        .with_default("sourceInMs", o.source_in_ms, uint64_t{0})
        .with_default("holdLast", o.hold_last, false)
        .required("durationMs", o.duration_ms)
        .optional("kenBurns", o.ken_burns)
        .optional("graphic", o.graphic)
        .with_default("words", o.words, std::vector<WordTiming>{})
        .optional("transition", o.transition)
        .with_default("fadeOutMs", o.fade_out_ms, uint64_t{0})
        .optional("lightIn", o.light_in)
        .optional("lightOut", o.light_out)
        .with_default("grade", o.grade, false)
        .with_default("punch", o.punch, 0.0)
        .with_default("overlays", o.overlays, std::vector<BoardVideoSpec>{})
        .with_default("marks", o.marks, std::vector<MarkLayerSpec>{})
        .optional("atmosphere", o.atmosphere)
        .with_default("origin", o.origin, std::string());
    LUM_CHECK(r.finish());
    return o;
}

// The grade is an optional name here, while the key "grade" in a scene is a plain true or false.
// The strength is 1.0 when left out, even if no grade is named.
Result<LookSpec> read_json(const Value& v, Tag<LookSpec>) {
    LookSpec o;
    Record r(v, "LookSpec");
    r.optional("grade", o.grade).with_default("strength", o.strength, 1.0).optional("finish", o.finish);
    LUM_CHECK(r.finish());
    return o;
}

// The caption record is required, while the sound and layer keys may be missing. Narration and
// narrationClips may both be present; the preflight then checks only the single recording.
Result<RenderRequest> read_json(const Value& v, Tag<RenderRequest>) {
    RenderRequest o;
    Record r(v, "RenderRequest");
    r.required("fps", o.fps)
        .required("width", o.width)
        .required("height", o.height)
        .required("outPath", o.out_path)
        .required("scenes", o.scenes)
        .required("caption", o.caption)
        .optional("narration", o.narration)
        .with_default("narrationClips", o.narration_clips, std::vector<NarrationClipSpec>{})
        .with_default("silentScenes", o.silent_scenes, std::vector<uint32_t>{})
        .optional("music", o.music)
        .with_default("overlays", o.overlays, std::vector<OverlaySpec>{})
        .with_default("graphics", o.graphics, std::vector<GraphicLayerSpec>{})
        .with_default("audioClips", o.audio_clips, std::vector<AudioClipSpec>{})
        .optional("sfx", o.sfx)
        .with_default("penClips", o.pen_clips, std::vector<PenClipSpec>{})
        .with_default("loudness", o.loudness, false)
        .optional("look", o.look);
    LUM_CHECK(r.finish());
    return o;
}

Result<RenderRequest> deserialize_render_request(const Value& v) { return json::read<RenderRequest>(v); }

// The result is either the whole list or an error, so a caller doesn't get part of the scenes.
Result<std::vector<RenderScene>> deserialize_render_scenes(const Value& v) {
    return json::read<std::vector<RenderScene>>(v);
}

uint64_t video_end_ms(const std::vector<RenderScene>& scenes) {
    uint64_t end = 0;
    // Saturating keeps huge durations from wrapping round to a small end, which would drop layers
    // that belong in the video. No scenes give 0, and then no layer counts as active. Transitions
    // don't shorten the sum.
    for (const auto& s : scenes) end = saturating_add(end, s.duration_ms);
    return end;
}

// The pointers lead into the caller's vector, in its order, so they hold only while that vector
// lives and isn't changed. Only the start is held against the end: with an end of 10000, an
// overlay from 9000 lasting 5000 stays in, and one from 10000 is left out.
std::vector<const OverlaySpec*> active_overlays(const std::vector<OverlaySpec>& overlays, uint64_t end_ms) {
    std::vector<const OverlaySpec*> out;
    for (const auto& o : overlays)
        if (o.start_ms < end_ms && o.duration_ms != 0 && !text::is_blank(o.path)) out.push_back(&o);
    return out;
}

// Works as active_overlays does, with the same borrowed pointers, and also needs a volume above 0.
// A NaN volume fails that comparison, so its clip is left out too.
std::vector<const AudioClipSpec*> audible_audio_clips(const std::vector<AudioClipSpec>& clips, uint64_t end_ms) {
    std::vector<const AudioClipSpec*> out;
    for (const auto& c : clips)
        if (c.start_ms < end_ms && c.duration_ms != 0 && c.volume > 0 && !text::is_blank(c.path)) out.push_back(&c);
    return out;
}

}  // namespace lumarro::render
