/*
 * Lays a render request out as the tracks, materials and notes of a CapCut draft and wraps them in
 * the draft's JSON documents. The main track is placed first, because its end sets the length of
 * the narration and the music; overlays, sounds and the notes on what was left out follow. These
 * steps share one Placing, which carries the result and the running item numbers. Scene and sound
 * times arrive in milliseconds, while track positions and the draft's duration are in
 * microseconds. Ids made here come from the seed, a kind and a number, so numbers must not repeat
 * within a kind.
 */
#include "capcut/draft.hpp"

#include <fmt/format.h>

namespace lumarro::capcut {

namespace {

// A file without a probe does not stop the export: it is taken to have the width and height of the
// request.
MediaProbe probe_of(const MediaProbes& probes, const std::string& path, const render::RenderRequest& req) {
    auto it = probes.find(path);
    if (it != probes.end()) return it->second;
    return MediaProbe{0, req.width, req.height, false};
}

// Held at the largest value like ms_to_us, so a huge duration cannot wrap round to an early time.
// The test subtracts from the maximum, which cannot overflow itself.
uint64_t add_sat(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// Length of a sound taken from its file: what follows the in-point, 0 when unknown.
uint64_t rest_of_file(const MediaProbes& probes, const std::string& path, uint64_t in_ms) {
    // The comparison guards the unsigned subtraction, so an in-point past the end gives 0 rather
    // than a huge length. A file of 5000 ms with an in-point of 1200 gives 3800.
    auto it = probes.find(path);
    if (it == probes.end() || it->second.duration_ms < in_ms) return 0;
    return it->second.duration_ms - in_ms;
}

// Reads one time out of a segment's range and never fails: a range that is no object, a missing
// key, a value that is no integer and a negative number all read as 0.
uint64_t read_time(const Doc& range, const char* key) {
    if (!range.is_object()) return 0;
    auto it = range.find(key);
    if (it == range.end() || !it->is_number_integer() || it->is_number_float()) return 0;
    // Unsigned values are taken first, since one above the int64_t range would turn negative in
    // the signed read below and end up as 0.
    if (it->is_number_unsigned()) return it->get<uint64_t>();
    int64_t v = it->get<int64_t>();
    return v < 0 ? 0 : static_cast<uint64_t>(v);
}

// What placing the timeline carries from one track to the next: the request, the draft's seed and the probes, the
// result being built and the running numbers of the video and sound items.
struct Placing {
    // The members are references, so the request, seed, probes and result must outlive this
    // object; place_timeline keeps it on its own stack for that long.
    const render::RenderRequest& req;
    const std::string& seed;
    const MediaProbes& probes;
    PlacedTimeline& out;
    // Handed to video_item for the main track. Overlays leave it alone and work out their own
    // numbers from 10000 up.
    uint64_t video_counter = 0;
    // One count runs through voice, music, effects and sound clips, so it must not be restarted
    // for a new track.
    uint64_t audio_counter = 0;

    MediaProbe probe(const std::string& path) const { return probe_of(probes, path, req); }
};

// Scenes of the main track without a picture, and stretches of it that nothing could fill.
struct MainTrackGaps {
    // A scene can count in both: without a picture it adds here, and if there is no black picture
    // either it adds to `unfilled` as well.
    uint64_t no_picture = 0;
    uint64_t unfilled = 0;
};

// One scene's stretch of the main track, from `t` for `d` µs: its picture or clip, looped or held as the scene asks,
// the rest filled by the clip's held last frame or else the black picture.
void place_scene_picture(Placing& p, std::vector<Doc>& main, const render::RenderScene& scene, uint64_t t, uint64_t d,
                         const std::map<std::string, std::string>& last_frames,
                         const std::optional<std::string>& black_picture, MainTrackGaps& gaps) {
    DraftMaterials& m = p.out.materials;
    // A missing and an empty path are treated alike. The black picture then covers the full
    // stretch, so the scenes after it keep their place.
    if (!scene.visual_path || scene.visual_path->empty()) {
        ++gaps.no_picture;
        if (black_picture)
            video_item(p.video_counter, p.seed, m, main, *black_picture, "image", p.probe(*black_picture), t, d, 0);
        else
            ++gaps.unfilled;
        return;
    }
    const std::string& path = *scene.visual_path;
    MediaProbe probe = p.probe(path);
    bool clip = scene.visual_kind == "video";
    // A still passes a source length of 0, as it has no running time of its own; a clip passes its
    // probed length, which is what looping is worked out from.
    Pieces pieces =
        repeat_pieces(ms_to_us(scene.source_in_ms), clip ? ms_to_us(probe.duration_ms) : 0, d, scene.hold_last);
    // Pieces are laid end to end from the scene's start, and `u` ends where the filler has to
    // begin. For a scene at 10 s lasting 5 s whose pieces cover 3 s, `u` ends at 13,000,000 and
    // the filler lasts 2,000,000.
    uint64_t u = t;
    for (const Piece& piece : pieces.pieces) {
        video_item(p.video_counter, p.seed, m, main, path, clip ? "video" : "image", probe, u, piece.duration,
                   piece.source_start);
        u = add_sat(u, piece.duration);
    }
    if (pieces.unfilled == 0) return;
    // The clip's own last frame is preferred, looked up by the path of the clip; the black picture
    // is the fallback. With neither, the stretch stays open and is counted for the note.
    std::optional<std::string> filler;
    if (auto lf = last_frames.find(path); lf != last_frames.end())
        filler = lf->second;
    else
        filler = black_picture;
    if (filler)
        video_item(p.video_counter, p.seed, m, main, *filler, "image", p.probe(*filler), u, pieces.unfilled, 0);
    else
        ++gaps.unfilled;
}

// Main video track: one stretch per scene, kept continuous by looping, held last frames or the black picture.
void place_main_track(Placing& p, const std::map<std::string, std::string>& last_frames,
                      const std::optional<std::string>& black_picture) {
    std::vector<Doc> main;
    MainTrackGaps gaps;
    uint64_t t = 0;
    for (const auto& scene : p.req.scenes) {
        uint64_t d = ms_to_us(scene.duration_ms);
        place_scene_picture(p, main, scene, t, d, last_frames, black_picture, gaps);
        // Moves on by the scene's full duration whatever was placed, so a gap does not pull later
        // scenes forward. Scenes of 2000 and 3500 ms start at 0 and 2,000,000 and end at
        // 5,500,000.
        t = add_sat(t, d);
    }
    // Must be set before the sound tracks are placed, which take their picture length from it, and
    // it is also the least duration the draft can have.
    p.out.picture_end = t;
    // Added even when there are no scenes, so the main track is the first entry of the list.
    p.out.tracks.push_back(track_json(stable_uuid(p.seed, "track", 0), "video", std::move(main)));
    if (gaps.no_picture > 0)
        p.out.notes.push_back(
            fmt::format("{} shot(s) had no picture yet and are black in the draft. Their timing is "
                        "still correct, so generating them and re-exporting will drop them "
                        "straight in.",
                        gaps.no_picture));
    if (gaps.unfilled > 0)
        p.out.notes.push_back(
            fmt::format("{} gap(s) in the picture could not be filled. CapCut closes gaps on its "
                        "main track, so the picture after them may drift out of step with the "
                        "voice.",
                        gaps.unfilled));
}

// Overlay track: each overlay at its place and size, clips looped to their length.
void place_overlay_track(Placing& p) {
    if (p.req.overlays.empty()) return;
    DraftMaterials& m = p.out.materials;
    std::vector<Doc> segments;
    for (size_t i = 0; i < p.req.overlays.size(); ++i) {
        const auto& ov = p.req.overlays[i];
        MediaProbe probe = p.probe(ov.path);
        bool clip = ov.kind == "video";
        // Overlays do not ask for a held last frame, and no filler is added after the last piece,
        // unlike on the main track.
        Pieces pieces = repeat_pieces(ms_to_us(ov.source_in_ms), clip ? ms_to_us(probe.duration_ms) : 0,
                                      ms_to_us(ov.duration_ms), false);
        uint64_t u = ms_to_us(ov.start_ms);
        for (size_t j = 0; j < pieces.pieces.size(); ++j) {
            const Piece& piece = pieces.pieces[j];
            // The third overlay's fourth piece (i = 2, j = 3) gets 10203. The material, its extras
            // and the segment share this number and differ by kind, which ties them together while
            // their ids stay distinct.
            uint64_t n = 10000 + 100 * i + j;
            std::string material = stable_uuid(p.seed, "v-mat", n);
            m.videos.push_back(video_material_json(material, ov.path, clip ? "video" : "image", probe));
            auto extras = video_extra_materials(m, p.seed, n);
            segments.push_back(video_segment_json(stable_uuid(p.seed, "v-seg", n), material, std::move(extras), u,
                                                  piece.duration, piece.source_start, piece.duration, 1, 1,
                                                  Placement{ov.x, ov.y, ov.scale, ov.opacity}));
            u = add_sat(u, piece.duration);
        }
    }
    p.out.tracks.push_back(track_json(stable_uuid(p.seed, "track", 1), "video", std::move(segments)));
}

// The voice: the whole narration at one level (with a note when it had per-scene levels), or its clips.
std::vector<Doc> voice_segments(Placing& p, uint64_t picture_ms) {
    std::vector<Doc> voice;
    DraftMaterials& m = p.out.materials;
    // A whole narration takes the place of the separate clips; when it is set, the clips are not
    // read.
    if (p.req.narration) {
        const auto& n = *p.req.narration;
        // Runs from 0 for the length of the picture. The closing 2 is the value `r` starts from in
        // place_sound_tracks, which is right because the voice is closed first.
        audio_item(p.audio_counter, p.seed, m, voice,
                   Sound{n.path, 0, picture_ms, n.source_in_ms, n.volume, 0, 0, false, 2}, p.probes);
        if (!n.gains.empty())
            p.out.notes.push_back(
                "Per-scene narration levels are not carried over \u2014 the voice track is exported "
                "at one level.");
        return voice;
    }
    // Each clip plays from its in-point to the end of its file, so its length depends on the probe
    // and is 0 without one.
    for (const auto& c : p.req.narration_clips)
        audio_item(p.audio_counter, p.seed, m, voice,
                   Sound{c.path, c.start_ms, rest_of_file(p.probes, c.path, c.source_in_ms), c.source_in_ms, c.volume,
                         0, 0, false, 2},
                   p.probes);
    return voice;
}

// The sound effects found in the library, on sound track `r`; a note counts those that were not.
std::vector<Doc> effect_segments(Placing& p, const std::map<std::string, std::string>& sfx_files, uint64_t r) {
    std::vector<Doc> effects;
    uint32_t missing_sfx = 0;
    // Reads `sfx` without a test, so the caller has to make sure that it is set.
    for (const auto& cue : p.req.sfx->cues) {
        auto found = sfx_files.find(cue.file);
        if (found == sfx_files.end()) {
            ++missing_sfx;
            continue;
        }
        // A duration set on the cue wins, even one of 0; otherwise the sound runs to the end of
        // its file.
        uint64_t length = cue.duration_ms ? *cue.duration_ms : rest_of_file(p.probes, found->second, cue.source_in_ms);
        // The cue's gain is scaled by the volume of all effects: 0.5 at a volume of 0.8 gives 0.4.
        double volume = static_cast<double>(cue.gain) * p.req.sfx->volume;
        audio_item(p.audio_counter, p.seed, p.out.materials, effects,
                   Sound{found->second, cue.start_ms, length, cue.source_in_ms, volume, 0, cue.fade_out_ms, false, r},
                   p.probes);
    }
    if (missing_sfx > 0)
        p.out.notes.push_back(fmt::format("{} sound effect(s) could not be found in the library.", missing_sfx));
    return effects;
}

// Sound tracks in this order, each only when it holds something: voice, music, sound effects, sound clips.
void place_sound_tracks(Placing& p, const std::map<std::string, std::string>& sfx_files) {
    std::vector<std::vector<Doc>> sound_tracks;
    // Number of the next sound track. It rises when a track is kept, so an empty one leaves no
    // hole: with no voice, the music gets 2 and the effects 3.
    uint64_t r = 2;
    // Back to milliseconds, the unit that Sound is given. Nothing is lost for normal lengths, as
    // the sum was built from whole milliseconds.
    uint64_t picture_ms = p.out.picture_end / 1000;
    // Every sound track has to pass through here before the next one is built, because the
    // segments of the next one are given the new `r`.
    auto close_track = [&](std::vector<Doc>&& segments) {
        if (segments.empty()) return;
        sound_tracks.push_back(std::move(segments));
        ++r;
    };

    close_track(voice_segments(p, picture_ms));
    if (p.req.music) {
        std::vector<Doc> music;
        // The `true` stands where the sound clips pass their `repeat`, so the music is asked to
        // repeat over the length of the picture.
        audio_item(p.audio_counter, p.seed, p.out.materials, music,
                   Sound{p.req.music->path, 0, picture_ms, 0, p.req.music->volume, 0, 0, true, r}, p.probes);
        close_track(std::move(music));
    }
    // The effects are built with the current `r` before close_track raises it.
    if (p.req.sfx) close_track(effect_segments(p, sfx_files, r));
    if (!p.req.audio_clips.empty()) {
        std::vector<Doc> clips;
        // One fade length fills both fade places, whereas an effect cue sets just the closing one.
        for (const auto& c : p.req.audio_clips)
            audio_item(
                p.audio_counter, p.seed, p.out.materials, clips,
                Sound{c.path, c.start_ms, c.duration_ms, c.source_in_ms, c.volume, c.fade_ms, c.fade_ms, c.repeat, r},
                p.probes);
        close_track(std::move(clips));
    }

    // Sound tracks take the numbers from 100 up, clear of 0 for the main track and 1 for the
    // overlays, which use the same kind "track".
    for (size_t k = 0; k < sound_tracks.size(); ++k)
        p.out.tracks.push_back(track_json(stable_uuid(p.seed, "track", 100 + k), "audio", std::move(sound_tracks[k])));
}

// What the draft leaves out: the captions and the text and shape layers.
void note_left_out(Placing& p) {
    if (p.req.caption.enabled)
        p.out.notes.push_back(
            "Captions are not written into the draft \u2014 CapCut cannot reproduce the word-level "
            "highlighting. Import the .srt exported beside it and style it there.");
    if (!p.req.graphics.empty())
        p.out.notes.push_back(
            fmt::format("{} text/shape layer(s) were left out; add them in CapCut.", p.req.graphics.size()));
}

}  // namespace

PlacedTimeline place_timeline(const render::RenderRequest& req, const std::string& seed, const MediaProbes& probes,
                              const std::map<std::string, std::string>& sfx_files,
                              const std::map<std::string, std::string>& last_frames,
                              const std::optional<std::string>& black_picture) {
    PlacedTimeline out;
    // `placing` writes straight into `out`, so the result is complete once the four calls below
    // are done.
    Placing placing{req, seed, probes, out};
    // Has to come first: place_sound_tracks reads the picture end that this call sets. The order
    // also fixes the order of the tracks and of the notes.
    place_main_track(placing, last_frames, black_picture);
    place_overlay_track(placing);
    place_sound_tracks(placing, sfx_files);
    note_left_out(placing);
    return out;
}

std::string canvas_ratio(uint32_t w, uint32_t h) {
    // Multiplying crosswise compares the ratios exactly, without rounding: 1080 x 1920 gives 17280
    // on both sides. A size one pixel off, such as 1080 x 1919, falls through to "original".
    if (uint32_t(16u * w) == uint32_t(9u * h)) return "9:16";
    if (uint32_t(9u * w) == uint32_t(16u * h)) return "16:9";
    if (w == h) return "1:1";
    return "original";
}

DraftContent build_draft_content(const render::RenderRequest& req, const std::string& seed, const MediaProbes& probes,
                                 const std::map<std::string, std::string>& sfx_files,
                                 const std::map<std::string, std::string>& last_frames, const CapCutIdentity& identity,
                                 const std::optional<std::string>& black_picture) {
    PlacedTimeline placed = place_timeline(req, seed, probes, sfx_files, last_frames, black_picture);
    // Starts at the end of the picture and grows to the latest end of any segment. With a picture
    // of 12,000,000, a sound from 11,000,000 that lasts 3,000,000 makes the draft 14,000,000 long.
    uint64_t duration = placed.picture_end;
    for (const Doc& track : placed.tracks)
        for (const Doc& seg : track["segments"]) {
            // A segment without a target range gives a null value here, which read_time reads as
            // 0, so it cannot lengthen the draft.
            const Doc& range = seg.contains("target_timerange") ? seg["target_timerange"] : Doc();
            duration = std::max(duration, add_sat(read_time(range, "start"), read_time(range, "duration")));
        }

    Doc o = Doc::object();
    Doc canvas = Doc::object();
    canvas["background"] = nullptr;
    canvas["height"] = req.height;
    canvas["ratio"] = canvas_ratio(req.width, req.height);
    canvas["width"] = req.width;
    o["canvas_config"] = canvas;
    o["color_space"] = 0;

    // Fixed settings: nothing in this block depends on the request, the identity or the placed
    // tracks.
    Doc config = Doc::object();
    for (const char* k : {"adjust_max_index", "combination_max_index", "extract_audio_last_index",
                          "original_sound_last_index", "record_audio_last_index", "sticker_max_index"})
        config[k] = 1;
    for (const char* k :
         {"attachment_info", "lyrics_taskinfo", "multi_language_list", "subtitle_taskinfo", "system_font_list"})
        config[k] = Doc::array();
    for (const char* k : {"export_range", "subtitle_keywords_config", "zoom_info_params"}) config[k] = nullptr;
    for (const char* k : {"lyrics_recognition_id", "subtitle_recognition_id"}) config[k] = "";
    for (const char* k : {"lyrics_sync", "maintrack_adsorb", "subtitle_sync"}) config[k] = true;
    for (const char* k : {"use_float_render", "video_mute", "voice_change_sync"}) config[k] = false;
    for (const char* k : {"multi_language_current", "multi_language_main", "multi_language_mode"}) config[k] = "none";
    config["material_save_mode"] = 0;
    o["config"] = config;

    o["cover"] = nullptr;
    // Zero here and in "update_time": this function puts no clock reading into the document. The
    // times of creation and change are set in draft_fields.
    o["create_time"] = 0;
    o["draft_type"] = "video";
    o["duration"] = duration;
    o["extra_info"] = nullptr;
    o["fps"] = static_cast<double>(req.fps);
    o["free_render_index_mode_on"] = false;

    // Also fixed: the lists start empty, the switches are off and the two strengths are 50.0.
    Doc assistant = Doc::object();
    for (const char* k :
         {"audio_noise_segid_list", "auto_adjust_segid_list", "auto_caption_segid_list", "caption_opt_segid_list",
          "color_correction_segid_list", "deflicker_segid_list", "enhance_quality_segid_list",
          "enhance_voice_segid_list", "eye_correction_segid_list", "normalize_loudness_audio_denoise_segid_list",
          "normalize_loudness_segid_list", "retouch_segid_list", "smart_segid_list", "video_noise_segid_list"})
        assistant[k] = Doc::array();
    for (const char* k :
         {"auto_adjust", "auto_adjust_fixed", "auto_caption", "caption_opt", "color_correction",
          "color_correction_fixed", "enhance_quality", "enhance_quality_fixed", "enhande_voice", "enhande_voice_fixed",
          "eye_correction", "fixed_rec_applied", "normalize_loudness", "normalize_loudness_fixed", "retouch",
          "retouch_fixed", "smart_rec_applied", "smooth_slow_motion", "smooth_slow_motion_fixed"})
        assistant[k] = false;
    assistant["auto_adjust_fixed_value"] = 50.0;
    assistant["color_correction_fixed_value"] = 50.0;
    assistant["auto_caption_template_id"] = "";
    // Separate from the top-level "fps", which carries the frame rate of the request.
    assistant["fps"] = Doc{{"den", 1}, {"num", 0}};
    o["function_assistant_info"] = assistant;

    o["group_container"] = nullptr;
    // Depends on the seed alone, so building again from the same seed keeps the draft's id.
    o["id"] = stable_uuid(seed, "draft", 0);
    o["is_drop_frame_timecode"] = false;
    o["keyframe_graph_list"] = Doc::array();
    Doc keyframes = Doc::object();
    for (const char* k : {"adjusts", "audios", "effects", "filters", "handwrites", "stickers", "texts", "videos"})
        keyframes[k] = Doc::array();
    o["keyframes"] = keyframes;

    Doc platform = Doc::object();
    platform["app_id"] = identity.app_id;
    platform["app_source"] = identity.app_source;
    platform["app_version"] = identity.app_version;
    platform["device_id"] = identity.device_id;
    platform["hard_disk_id"] = "";
    platform["mac_address"] = identity.mac_address;
    platform["os"] = identity.os;
    platform["os_version"] = identity.os_version;
    // Both records get the same identity, as if the draft had been created and last changed by one
    // installation.
    o["last_modified_platform"] = platform;
    o["platform"] = platform;

    o["lyrics_effects"] = Doc::array();
    // Empties the materials out of `placed`, so nothing below may read them.
    o["materials"] = materials_json(std::move(placed.materials));
    o["mixed_track_mode_on"] = false;
    o["mutable_config"] = nullptr;
    o["name"] = "";
    o["new_version"] = identity.new_version;
    o["path"] = "";
    o["relationships"] = Doc::array();
    o["render_index_track_mode_on"] = true;
    o["retouch_cover"] = nullptr;
    o["smart_ads_info"] = Doc{{"draft_url", ""}, {"page_from", ""}, {"routine", ""}};
    o["source"] = "default";
    o["static_cover_image_path"] = "";
    o["time_marks"] = nullptr;
    Doc tracks = Doc::array();
    // Moves the segments away, so the duration has to be worked out before this point.
    for (auto& tr : placed.tracks) tracks.push_back(std::move(tr));
    o["tracks"] = std::move(tracks);
    Doc uneven = Doc::object();
    for (const char* k : {"composition", "content", "order"}) uneven[k] = "";
    uneven["sub_template_info_list"] = Doc::array();
    o["uneven_animation_template_info"] = uneven;
    o["update_time"] = 0;
    o["version"] = identity.version;

    // The duration is returned beside the document, in the same microseconds that the two
    // functions below write as "tm_duration".
    return DraftContent{std::move(placed.notes), std::move(o), duration};
}

namespace {

// The keys that the meta information file and the project-list entry share.
Doc draft_fields(const std::string& draft_dir, const std::string& drafts_dir, const std::string& name,
                 const std::string& draft_id, uint64_t duration) {
    // Forms the base to which both callers add their own keys; a key they set again replaces the
    // value from here.
    Doc o = Doc::object();
    for (const char* k : {"cloud_draft_cover", "cloud_draft_sync", "draft_cloud_last_action_download",
                          "draft_is_ai_shorts", "draft_is_cloud_temp_draft", "draft_is_infinite_canvas_draft",
                          "draft_is_invisible", "draft_is_pippit_draft", "draft_is_web_article_video"})
        o[k] = false;
    for (const char* k :
         {"draft_cloud_purchase_info", "draft_cloud_template_id", "draft_cloud_tutorial_info",
          "draft_cloud_videocut_purchase_info", "draft_new_version", "draft_type", "draft_web_article_video_enter_from",
          "pippit_avatar_url", "pippit_extra_info", "pippit_id", "pippit_user_name", "tm_draft_cloud_completed"})
        o[k] = "";
    o["draft_fold_path"] = forward_slashes(draft_dir);
    o["draft_id"] = draft_id;
    o["draft_name"] = name;
    o["draft_root_path"] = drafts_dir;
    for (const char* k : {"tm_draft_cloud_entry_id", "tm_draft_cloud_parent_entry_id", "tm_draft_cloud_space_id",
                          "tm_draft_cloud_user_id"})
        o[k] = -1;
    o["tm_draft_cloud_modified"] = 0;
    // Read once, so that a new draft has equal times of creation and change. A second call reads
    // the clock again, so the meta file and the list entry can differ slightly.
    uint64_t now = now_unix_micros();
    o["tm_draft_create"] = now;
    o["tm_draft_modified"] = now;
    o["tm_draft_removed"] = 0;
    o["tm_duration"] = duration;
    return o;
}

}  // namespace

Doc draft_meta_info_json(const std::string& draft_dir, const std::string& drafts_dir, const std::string& name,
                         const std::string& draft_id, uint64_t duration) {
    Doc o = draft_fields(draft_dir, drafts_dir, name, draft_id, duration);
    for (const char* k : {"cloud_package_completed_time", "draft_cloud_capcut_purchase_info",
                          "draft_cloud_package_type", "draft_deeplink_url", "draft_removable_storage_device"})
        o[k] = "";
    // A bare file name, whereas the project-list entry gives the cover with its folder.
    o["draft_cover"] = "draft_cover.jpg";
    Doc enterprise = Doc::object();
    enterprise["draft_enterprise_extra"] = "";
    enterprise["draft_enterprise_id"] = "";
    enterprise["draft_enterprise_name"] = "";
    enterprise["enterprise_material"] = Doc::array();
    o["draft_enterprise_info"] = enterprise;
    for (const char* k : {"draft_is_ae_produce", "draft_is_ai_packaging_used", "draft_is_ai_translate",
                          "draft_is_article_video_draft", "draft_need_rename_folder"})
        o[k] = false;
    // This flag is the text "false", not a JSON boolean like the ones above.
    o["draft_is_from_deeplink"] = "false";
    o["draft_materials_copied_info"] = Doc::array();
    o["draft_segment_extra_info"] = Doc::array();
    // The key ends in an underscore here but not in the project-list entry, so the two cannot move
    // into draft_fields as one.
    o["draft_timeline_materials_size_"] = 0;
    o["tm_draft_cloud_completed"] = "";
    return o;
}

Doc project_list_entry_json(const std::string& draft_dir, const std::string& drafts_dir, const std::string& name,
                            const std::string& draft_id, uint64_t duration) {
    Doc o = draft_fields(draft_dir, drafts_dir, name, draft_id, duration);
    // Converted first, so the names added below continue with the same separator: C:\Drafts\A
    // leads to C:/Drafts/A/draft_content.json.
    std::string folder = forward_slashes(draft_dir);
    o["draft_cover"] = folder + "/draft_cover.jpg";
    o["draft_json_file"] = folder + "/draft_content.json";
    o["draft_timeline_materials_size"] = 0;
    o["streaming_edit_draft_ready"] = true;
    return o;
}

}  // namespace lumarro::capcut
