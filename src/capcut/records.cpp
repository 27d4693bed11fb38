/*
 * Turns placed media into the linked JSON records of a CapCut draft. video_item and audio_item
 * drive the work: for each segment they take the next number from the caller's counter, derive ids
 * from seed, kind and number, append the materials to DraftMaterials and add a segment that refers
 * to them by id. The smaller builders fill one record each, largely with fixed defaults.
 * track_json and materials_json then wrap what was collected, so they belong after the items.
 * Segment times are microseconds, while Sound and MediaProbe hold milliseconds that are converted
 * here. Ids repeat only with the same seed, starting counter and order of calls.
 */
#include "capcut/records.hpp"

#include <cmath>
#include <initializer_list>

namespace lumarro::capcut {

namespace {

// Gives each listed key the same value and replaces what the key held before, so a later put or
// assignment to the same key wins.
void put(Doc& o, std::initializer_list<const char*> keys, const Doc& value) {
    for (const char* k : keys) o[k] = value;
}

const Doc kEmpty = "";
const Doc kNull = nullptr;
const Doc kFalse = false;
const Doc kTrue = true;
Doc empty_array() { return Doc::array(); }

// Both arguments are microseconds, and the second is a length, not an end: the stretch from 2 s to
// 5 s is time_range(2000000, 3000000).
Doc time_range(uint64_t start, uint64_t duration) {
    Doc o = Doc::object();
    o["duration"] = duration;
    o["start"] = start;
    return o;
}

// Takes the ids by value so that it can move them out; their order is kept.
Doc id_list(std::vector<std::string> ids) {
    Doc a = Doc::array();
    for (auto& id : ids) a.push_back(std::move(id));
    return a;
}

// The keys that picture/clip and sound segments share.
Doc segment_common(const std::string& id, const std::string& material_id, std::vector<std::string> extra_refs,
                   uint64_t target_start, uint64_t target_duration, uint64_t source_start, uint64_t source_duration,
                   uint64_t track_render_index) {
    // This is only the shared part of a segment. The caller still has to add the keys that differ
    // by kind, such as clip, volume, render_index, enable_adjust and hdr_settings.
    Doc o = Doc::object();
    put(o, {"caption_info", "lyric_keyframes"}, kNull);
    put(o,
        {"cartoon", "enable_adjust_mask", "enable_color_adjust_pro", "enable_color_correct_adjust",
         "enable_color_match_adjust", "enable_hsl", "enable_mask_shadow", "enable_mask_stroke",
         "enable_smart_color_adjust", "intensifies_audio", "is_loop", "is_placeholder", "is_tone_modify", "reverse"},
        kFalse);
    put(o, {"enable_color_curves", "enable_color_wheels", "enable_hsl_curves", "enable_video_mask", "visible"}, kTrue);
    put(o,
        {"color_correct_alg_result", "desc", "digital_human_template_group_id", "group_id", "raw_segment_id",
         "template_id"},
        kEmpty);
    o["common_keyframes"] = empty_array();
    o["keyframe_refs"] = empty_array();
    // The segment holds only references, so each id here has to belong to a record that was added
    // to DraftMaterials for this segment.
    o["extra_material_refs"] = id_list(std::move(extra_refs));
    o["id"] = id;
    o["material_id"] = material_id;
    o["render_timerange"] = time_range(0, 0);
    Doc layout = Doc::object();
    layout["enable"] = false;
    layout["horizontal_pos_layout"] = 0;
    layout["size_layout"] = 0;
    layout["target_follow"] = "";
    layout["vertical_pos_layout"] = 0;
    o["responsive_layout"] = layout;
    o["source"] = "segmentsourcenormal";
    // The source range counts within the media file, the target range along the timeline. Speed is
    // fixed at 1.0 below, so both durations should be equal; the item builders pass one value for
    // the two.
    o["source_timerange"] = time_range(source_start, source_duration);
    o["target_timerange"] = time_range(target_start, target_duration);
    o["speed"] = 1.0;
    o["state"] = 0;
    o["template_scene"] = "default";
    o["track_attribute"] = 0;
    o["track_render_index"] = track_render_index;
    return o;
}

}  // namespace

// Moves the segments into the track in the order given. Nothing is sorted or checked for overlap
// here, so the caller settles the order.
Doc track_json(const std::string& id, const std::string& type, std::vector<Doc> segments) {
    Doc o = Doc::object();
    o["attribute"] = 0;
    o["flag"] = 0;
    o["id"] = id;
    o["is_default_name"] = true;
    o["name"] = "";
    Doc segs = Doc::array();
    for (auto& s : segments) segs.push_back(std::move(s));
    o["segments"] = std::move(segs);
    o["type"] = type;
    return o;
}

Doc video_segment_json(const std::string& id, const std::string& material_id, std::vector<std::string> extra_refs,
                       uint64_t target_start, uint64_t target_duration, uint64_t source_start, uint64_t source_duration,
                       uint64_t render_index, uint64_t track_render_index, std::optional<Placement> placement) {
    Doc o = segment_common(id, material_id, std::move(extra_refs), target_start, target_duration, source_start,
                           source_duration, track_render_index);
    // Without a placement the layer is centred, at its normal size and fully opaque, the same
    // result as a default Placement gives.
    double tx = 0.0, ty = 0.0, scale = 1.0, alpha = 1.0;
    if (placement) {
        // Placement counts the centre from 0 to 1 across the frame, the record from -1 to 1 around
        // the middle, with the direction of y reversed. For x = 0.75 and y = 0.25, tx is 2 * 0.75
        // - 1 = 0.5 and ty is 1 - 2 * 0.25 = 0.5. Nothing is clamped, so a centre outside the
        // frame gives a value beyond -1 or 1.
        tx = 2 * placement->x - 1;
        ty = 1 - 2 * placement->y;
        scale = placement->scale;
        alpha = placement->opacity;
    }
    Doc clip = Doc::object();
    clip["alpha"] = alpha;
    clip["flip"] = Doc{{"horizontal", false}, {"vertical", false}};
    clip["rotation"] = 0.0;
    // One factor for both axes keeps the proportions. The uniform_scale value below stays at 1.0,
    // so the placement's size is carried only here.
    clip["scale"] = Doc{{"x", scale}, {"y", scale}};
    clip["transform"] = Doc{{"x", tx}, {"y", ty}};
    o["clip"] = clip;
    o["enable_adjust"] = true;
    o["enable_lut"] = true;
    o["hdr_settings"] = Doc{{"intensity", 1.0}, {"mode", 1}, {"nits", 1000}};
    o["last_nonzero_volume"] = 1.0;
    o["render_index"] = render_index;
    o["segment_color_tag"] = "";
    o["uniform_scale"] = Doc{{"on", true}, {"value", 1.0}};
    o["volume"] = 1.0;
    return o;
}

Doc audio_segment_json(const std::string& id, const std::string& material_id, std::vector<std::string> extra_refs,
                       uint64_t target_start, uint64_t target_duration, uint64_t source_start, uint64_t source_duration,
                       double volume, uint64_t track_render_index) {
    Doc o = segment_common(id, material_id, std::move(extra_refs), target_start, target_duration, source_start,
                           source_duration, track_render_index);
    // The keys that a picture or clip fills with objects are still written for a sound, but as
    // null.
    put(o, {"clip", "hdr_settings", "uniform_scale"}, kNull);
    o["enable_adjust"] = false;
    o["enable_lut"] = false;
    // Keeps a usable level for a silent sound: volume 0 is written as volume 0 with
    // last_nonzero_volume 1.0, while volume 0.4 is written as 0.4 in both keys.
    o["last_nonzero_volume"] = volume > 0 ? volume : 1.0;
    o["render_index"] = 0;
    o["volume"] = volume;
    return o;
}

// The fixed 1.0 agrees with the speed that segment_common writes. Another speed would have to
// change in both records, and the segment's source and target durations would then differ.
Doc speed_json(const std::string& id) {
    Doc o = Doc::object();
    o["curve_speed"] = nullptr;
    o["id"] = id;
    o["mode"] = 0;
    o["speed"] = 1.0;
    o["type"] = "speed";
    return o;
}

Doc placeholder_info_json(const std::string& id) {
    Doc o = Doc::object();
    put(o, {"error_path", "error_text", "res_path", "res_text"}, kEmpty);
    o["id"] = id;
    o["meta_type"] = "none";
    o["type"] = "placeholder_info";
    return o;
}

Doc channel_mapping_json(const std::string& id) {
    Doc o = Doc::object();
    o["audio_channel_mapping"] = 0;
    o["id"] = id;
    o["is_config_open"] = false;
    o["type"] = "";
    return o;
}

Doc vocal_separation_json(const std::string& id) {
    Doc o = Doc::object();
    o["choice"] = 0;
    put(o, {"enter_from", "final_algorithm", "production_path"}, kEmpty);
    o["id"] = id;
    o["removed_sounds"] = empty_array();
    o["time_range"] = nullptr;
    o["type"] = "vocal_separation";
    return o;
}

std::vector<std::string> video_extra_materials(DraftMaterials& m, std::string_view seed, uint64_t number) {
    std::vector<std::string> ids;
    // The records below pick their ids by position: 0 speed, 1 placeholder, 2 canvas, 3 channel
    // mapping, 4 colour, 5 vocal separation. A kind inserted or moved here needs the indexes
    // changed with it. All six share one number, so the kind text is what tells their ids apart,
    // and changing that text changes the ids of later drafts.
    for (const char* kind : {"v-speed", "v-placeholder", "v-canvas", "v-mapping", "v-color", "v-vocal"})
        ids.push_back(stable_uuid(seed, kind, number));
    m.speeds.push_back(speed_json(ids[0]));
    m.placeholder_infos.push_back(placeholder_info_json(ids[1]));
    Doc canvas = Doc::object();
    put(canvas, {"album_image", "color", "image", "image_id", "image_name", "team_id"}, kEmpty);
    canvas["blur"] = 0.0;
    canvas["id"] = ids[2];
    canvas["source_platform"] = 0;
    canvas["type"] = "canvas_color";
    m.canvases.push_back(std::move(canvas));
    m.sound_channel_mappings.push_back(channel_mapping_json(ids[3]));
    Doc color = Doc::object();
    color["gradient_angle"] = 90.0;
    color["gradient_colors"] = empty_array();
    color["gradient_percents"] = empty_array();
    color["height"] = 0.0;
    color["id"] = ids[4];
    color["is_color_clip"] = false;
    color["is_gradient"] = false;
    color["solid_color"] = "";
    color["width"] = 0.0;
    m.material_colors.push_back(std::move(color));
    m.vocal_separations.push_back(vocal_separation_json(ids[5]));
    return ids;
}

// Receives the materials by value, because list moves the records out: a caller that passes a copy
// keeps its own lists, and one that moves them in gives them up.
Doc materials_json(DraftMaterials m) {
    Doc o = Doc::object();
    auto list = [&](const char* key, std::vector<Doc>& records) {
        Doc a = Doc::array();
        for (auto& r : records) a.push_back(std::move(r));
        o[key] = std::move(a);
    };
    list("videos", m.videos);
    list("audios", m.audios);
    list("speeds", m.speeds);
    list("placeholder_infos", m.placeholder_infos);
    list("canvases", m.canvases);
    list("sound_channel_mappings", m.sound_channel_mappings);
    list("material_colors", m.material_colors);
    list("vocal_separations", m.vocal_separations);
    list("beats", m.beats);
    list("audio_fades", m.audio_fades);
    // These keys are written after the filled lists. A key that starts to carry records has to
    // leave this list and get its own list call above; if it stood in both, the empty array would
    // replace its records.
    for (const char* k : {"ai_text_effects",
                          "ai_translates",
                          "audio_balances",
                          "audio_effects",
                          "audio_pannings",
                          "audio_pitch_shifts",
                          "audio_track_indexes",
                          "chromas",
                          "color_curves",
                          "common_mask",
                          "digital_human_model_dressing",
                          "digital_humans",
                          "drafts",
                          "effects",
                          "flowers",
                          "green_screens",
                          "handwrites",
                          "hsl",
                          "hsl_curves",
                          "images",
                          "log_color_wheels",
                          "loudnesses",
                          "manual_beautys",
                          "manual_deformations",
                          "material_animations",
                          "multi_language_refs",
                          "placeholders",
                          "plugin_effects",
                          "primary_color_wheels",
                          "realtime_denoises",
                          "shapes",
                          "smart_crops",
                          "smart_relights",
                          "stickers",
                          "tail_leaders",
                          "text_templates",
                          "texts",
                          "time_marks",
                          "transitions",
                          "video_effects",
                          "video_radius",
                          "video_shadows",
                          "video_strokes",
                          "video_trackings",
                          "vocal_beautifys"})
        o[k] = empty_array();
    return o;
}

// A path such as C:\media\b.mp4 gives b.mp4. A path without a separator comes back whole, and one
// that ends in a separator gives an empty name.
std::string file_name_of_path(std::string_view path) {
    std::string p = forward_slashes(path);
    auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

Doc video_material_json(const std::string& id, const std::string& path, std::string_view kind,
                        const MediaProbe& probe) {
    // The choice affects only duration and type; the other keys are written alike for clips and
    // pictures.
    bool clip = kind == "video";
    Doc o = Doc::object();
    put(o,
        {"aigc_history_id",
         "aigc_item_id",
         "beauty_body_preset_id",
         "cartoon_path",
         "category_id",
         "formula_id",
         "intensifies_audio_path",
         "intensifies_path",
         "live_photo_cover_path",
         "local_id",
         "local_material_from",
         "local_material_id",
         "material_id",
         "material_url",
         "media_path",
         "origin_material_id",
         "picture_set_category_id",
         "picture_set_category_name",
         "request_id",
         "reverse_intensifies_path",
         "reverse_path",
         "team_id",
         "unique_id",
         "workflow_node_id"},
        kEmpty);
    put(o,
        {"audio_fade", "beauty_body_auto_preset", "content_feature_info", "corner_pin", "freeze", "multi_camera_info",
         "object_locked", "smart_match_info", "smart_motion"},
        kNull);
    put(o,
        {"beauty_face_auto_preset_infos", "beauty_face_preset_infos", "pre_applied_vip_materials", "surface_trackings"},
        empty_array());
    put(o,
        {"has_sound_separated", "is_ai_generate_content", "is_copyright", "is_set_beauty_mode", "is_text_edit_overdub",
         "is_unified_beauty_mode"},
        kFalse);
    o["aigc_type"] = "none";
    Doc preset = Doc::object();
    put(preset, {"name", "preset_id", "rate_map", "scene"}, kEmpty);
    o["beauty_face_auto_preset"] = preset;
    o["category_name"] = "local";
    o["check_flag"] = 62978047;
    // The corners are fractions of the picture with y growing downwards, and together they span
    // all of it, so nothing is cropped away.
    o["crop"] = Doc{{"lower_left_x", 0.0}, {"lower_left_y", 1.0}, {"lower_right_x", 1.0}, {"lower_right_y", 1.0},
                    {"upper_left_x", 0.0}, {"upper_left_y", 0.0}, {"upper_right_x", 1.0}, {"upper_right_y", 0.0}};
    o["crop_ratio"] = "free";
    o["crop_scale"] = 1.0;
    // A clip takes its measured length, so 2500 ms becomes 2500000, and an unmeasured clip gets 0.
    // A picture has no length of its own and gets a fixed 10800000000 microseconds, which is 3
    // hours.
    o["duration"] = clip ? ms_to_us(probe.duration_ms) : uint64_t{10800000000};
    o["extra_type_option"] = 0;
    o["has_audio"] = probe.has_audio;
    // The measurements are passed on unchecked: a default MediaProbe leads to height and width 0
    // and has_audio false.
    o["height"] = probe.height;
    o["id"] = id;
    o["live_photo_timestamp"] = -1;
    o["material_name"] = file_name_of_path(path);
    Doc matting = Doc::object();
    matting["cloud_product_fps"] = 0.0;
    put(matting, {"custom_matting_id", "mask_video_path", "path"}, kEmpty);
    put(matting, {"enable_matting_stroke", "has_use_quick_brush", "has_use_quick_eraser", "is_clould", "reverse"},
        kFalse);
    put(matting, {"expansion", "feather", "flag"}, Doc(0));
    put(matting, {"interactiveTime", "strokes"}, empty_array());
    o["matting"] = matting;
    o["path"] = forward_slashes(path);
    o["picture_from"] = "none";
    o["source"] = 0;
    o["source_platform"] = 0;
    Doc stable = Doc::object();
    stable["matrix_path"] = "";
    stable["stable_level"] = 0;
    stable["time_range"] = time_range(0, 0);
    o["stable"] = stable;
    o["type"] = clip ? "video" : "photo";
    Doc algo = Doc::object();
    put(algo,
        {"ai_background_configs", "ai_in_painting_config", "aigc_generate_list", "algorithms", "gameplay_configs",
         "skip_algorithm_index"},
        empty_array());
    put(algo,
        {"ai_expression_driven", "ai_motion_driven", "aigc_generate", "complement_frame_config", "deflicker",
         "image_interpretation", "motion_blur_config", "mouth_shape_driver", "noise_reduction", "quality_enhance",
         "smart_complement_frame", "super_resolution", "time_range"},
        kNull);
    algo["path"] = "";
    Doc story = Doc::object();
    put(story, {"generate_card_id", "generate_id", "task_id", "tracker_task_id"}, kEmpty);
    story["is_overwrite_last_video"] = false;
    algo["story_video_modify_video_config"] = story;
    o["video_algorithm"] = algo;
    Doc shadow = Doc::object();
    put(shadow, {"alpha", "angle", "blur", "distance"}, Doc(0.0));
    put(shadow, {"color", "path", "resource_id"}, kEmpty);
    o["video_mask_shadow"] = shadow;
    Doc stroke = Doc::object();
    put(stroke, {"alpha", "distance", "horizontal_shift", "size", "texture", "vertical_shift"}, Doc(0.0));
    put(stroke, {"color", "path", "resource_id", "type"}, kEmpty);
    o["video_mask_stroke"] = stroke;
    o["width"] = probe.width;
    return o;
}

Doc audio_material_json(const std::string& id, const std::string& path, uint64_t probed_ms) {
    Doc o = Doc::object();
    put(o,
        {"ai_music_enter_from",
         "aigc_history_id",
         "aigc_item_id",
         "category_id",
         "cloned_model_type",
         "effect_id",
         "formula_id",
         "intensifies_path",
         "local_material_id",
         "mock_tone_speaker",
         "moyin_emotion",
         "music_id",
         "music_source",
         "pgc_id",
         "pgc_name",
         "query",
         "request_id",
         "resource_id",
         "search_id",
         "sound_separate_type",
         "source_from",
         "team_id",
         "text_id",
         "third_resource_id",
         "tone_category_id",
         "tone_category_name",
         "tone_effect_id",
         "tone_effect_name",
         "tone_emotion_name_key",
         "tone_emotion_role",
         "tone_emotion_selection",
         "tone_emotion_style",
         "tone_platform",
         "tone_second_category_id",
         "tone_second_category_name",
         "tone_speaker",
         "tone_type",
         "tts_generate_scene",
         "tts_task_id",
         "unique_id",
         "video_id"},
        kEmpty);
    put(o, {"ai_music_generate_scene", "ai_music_type", "app_id", "lyric_type", "source_platform"}, Doc(0));
    put(o, {"is_ai_clone_tone", "is_ai_clone_tone_post", "is_text_edit_overdub", "is_ugc"}, kFalse);
    o["category_name"] = "local";
    o["check_flag"] = 1;
    o["copyright_limit_type"] = "none";
    // This is the length of the whole file, not of the part a segment plays, so the materials of a
    // repeated sound all carry the same duration. It is 0 for a file that was not measured.
    o["duration"] = ms_to_us(probed_ms);
    o["id"] = id;
    o["name"] = file_name_of_path(path);
    o["path"] = forward_slashes(path);
    o["similiar_music_info"] = Doc{{"original_song_id", ""}, {"original_song_name", ""}};
    o["tone_emotion_scale"] = 0.0;
    Doc benefit = Doc::object();
    benefit["benefit_amount"] = -1;
    benefit["benefit_log_extra"] = "";
    benefit["benefit_log_id"] = "";
    benefit["benefit_type"] = "none";
    o["tts_benefit_info"] = benefit;
    o["type"] = "music";
    o["wave_points"] = empty_array();
    return o;
}

// On each path the durations of the pieces plus unfilled add up to wanted. The pieces are in
// playing order and meant to be laid end to end.
Pieces repeat_pieces(uint64_t source_start, uint64_t source_length, uint64_t wanted, bool no_loop) {
    Pieces out;
    // With an unknown length there is no end to stop or repeat at, so one piece covers the whole
    // time and unfilled stays 0. This also keeps a zero length away from the loop below, which
    // would never advance.
    if (source_length == 0) {
        out.pieces.push_back({source_start, wanted});
        return out;
    }
    // The comparison guards the unsigned subtraction, which would wrap to a huge number for a
    // start beyond the end.
    uint64_t rest = source_start < source_length ? source_length - source_start : 0;
    // Also takes wanted 0, which gives a single piece of duration 0 rather than an empty list.
    if (wanted <= rest) {
        out.pieces.push_back({source_start, wanted});
        return out;
    }
    // A start at or past the end yields no piece at all, even when repeating is allowed, and the
    // whole of wanted is unfilled. Otherwise the rest of the source plays once: start 2 s, length
    // 5 s and wanted 12 s give one piece of 3 s and 9 s unfilled.
    if (no_loop || source_start >= source_length) {
        if (source_start < source_length) out.pieces.push_back({source_start, rest});
        out.unfilled = wanted - rest;
        return out;
    }
    out.pieces.push_back({source_start, rest});
    uint64_t covered = rest;
    // With the same numbers and repeating allowed, the first piece runs from 2 s for 3 s, then
    // come 5 s and 4 s, both from source start 0. The min cuts the last piece so that covered ends
    // exactly at wanted.
    while (covered < wanted) {
        uint64_t d = std::min(source_length, wanted - covered);
        out.pieces.push_back({0, d});
        covered += d;
    }
    return out;
}

void video_item(uint64_t& counter, std::string_view seed, DraftMaterials& m, std::vector<Doc>& segments,
                const std::string& path, std::string_view kind, const MediaProbe& probe, uint64_t target_start,
                uint64_t duration, uint64_t source_start) {
    // The counter is raised before use, so a counter at 0 gives number 1. The material, its extras
    // and the segment share this number, and the caller must pass the same counter on to keep the
    // ids of later items distinct.
    uint64_t n = ++counter;
    std::string material = stable_uuid(seed, "v-mat", n);
    // Each call adds its own material record, even for a path that was used before.
    m.videos.push_back(video_material_json(material, path, kind, probe));
    auto extras = video_extra_materials(m, seed, n);
    // duration is passed as both target and source length, in line with the fixed speed. The two
    // zeros are the render indexes, and without a placement the picture stays centred.
    segments.push_back(video_segment_json(stable_uuid(seed, "v-seg", n), material, std::move(extras), target_start,
                                          duration, source_start, duration, 0, 0, std::nullopt));
}

void audio_item(uint64_t& counter, std::string_view seed, DraftMaterials& m, std::vector<Doc>& segments,
                const Sound& sound, const MediaProbes& probes) {
    auto found = probes.find(sound.path);
    // A file without a probe counts as length 0, which repeat_pieces treats as unknown: the sound
    // then becomes one segment of its full length, even when loop is set.
    uint64_t probed = found == probes.end() ? 0 : found->second.duration_ms;
    // The flag is turned round because Sound says whether to loop and repeat_pieces whether not
    // to. The unfilled time is not used here, so a sound that runs out simply ends early on the
    // timeline.
    Pieces pieces = repeat_pieces(ms_to_us(sound.in_ms), ms_to_us(probed), ms_to_us(sound.length_ms), !sound.loop);
    uint64_t position = ms_to_us(sound.start_ms);
    for (const Piece& piece : pieces.pieces) {
        // Each piece takes its own number, so a sound split into three pieces raises the counter
        // by three and gets three sets of materials.
        uint64_t k = ++counter;
        std::string material = stable_uuid(seed, "a-mat", k);
        std::vector<std::string> extras;
        // As with pictures, the records below pick their ids by position: speed, placeholder,
        // beats, channel mapping, vocal separation.
        for (const char* kind : {"a-speed", "a-placeholder", "a-beats", "a-mapping", "a-vocal"})
            extras.push_back(stable_uuid(seed, kind, k));
        m.audios.push_back(audio_material_json(material, sound.path, probed));
        m.speeds.push_back(speed_json(extras[0]));
        m.placeholder_infos.push_back(placeholder_info_json(extras[1]));
        Doc beats = Doc::object();
        Doc ai = Doc::object();
        ai["beat_speed_infos"] = empty_array();
        put(ai, {"beats_path", "beats_url", "melody_path", "melody_url"}, kEmpty);
        ai["melody_percents"] = Doc::array({0.0});
        beats["ai_beats"] = ai;
        beats["enable_ai_beats"] = false;
        beats["gear"] = 404;
        beats["gear_count"] = 0;
        beats["id"] = extras[2];
        beats["mode"] = 404;
        beats["type"] = "beats";
        beats["user_beats"] = empty_array();
        beats["user_delete_ai_beats"] = nullptr;
        m.beats.push_back(std::move(beats));
        m.sound_channel_mappings.push_back(channel_mapping_json(extras[3]));
        m.vocal_separations.push_back(vocal_separation_json(extras[4]));
        // Either fade is enough to add the record, and the other is then written as 0. Without
        // fades the segment refers to five extras, with them to six, the fade id coming last.
        if (sound.fade_in_ms != 0 || sound.fade_out_ms != 0) {
            std::string fade_id = stable_uuid(seed, "a-fade", k);
            Doc fade = Doc::object();
            fade["fade_in_duration"] = ms_to_us(sound.fade_in_ms);
            fade["fade_out_duration"] = ms_to_us(sound.fade_out_ms);
            fade["fade_type"] = 0;
            fade["id"] = fade_id;
            fade["type"] = "audio_fade";
            m.audio_fades.push_back(std::move(fade));
            extras.push_back(fade_id);
        }
        segments.push_back(audio_segment_json(stable_uuid(seed, "a-seg", k), material, std::move(extras), position,
                                              piece.duration, piece.source_start, piece.duration, sound.volume,
                                              sound.track_render_index));
        // The next piece starts where this one ends. The check before the addition holds the
        // position at the largest value instead of letting it wrap round to an early time.
        position = position > UINT64_MAX - piece.duration ? UINT64_MAX : position + piece.duration;
    }
}

}  // namespace lumarro::capcut
