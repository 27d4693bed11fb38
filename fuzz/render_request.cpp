// The render request reader and the builders it feeds: every scene's filter
// graph and command, the layer passes, the captions and subtitles, the sound
// mix and its folding, the sound-effect placements and the CapCut draft.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ass/captions.hpp"
#include "capcut/draft.hpp"
#include "fuzz_support.hpp"
#include "json/value.hpp"
#include "render/audio_mix.hpp"
#include "render/filters.hpp"
#include "render/job.hpp"
#include "render/layers.hpp"
#include "render/request.hpp"
#include "render/scene_graph.hpp"
#include "render/sfx_track.hpp"
#include "subtitles/srt.hpp"

using namespace lumarro;
using namespace lumarro::render;

namespace {

// Fills the mix inputs from the request with fixed paths, then sends the three clip lists through
// the folding step one list at a time.
void build_mix(const RenderRequest& req, uint64_t video_ms) {
    AudioMixInputs in;
    in.picture_path = "/w/stage.mp4";
    in.output_path = "/w/out.mp4.part";
    in.video_ms = video_ms;
    in.narration = req.narration;
    in.narration_clips = req.narration_clips;
    // The helper hands back pointers, while `in` holds the clips themselves, so each one is
    // copied.
    for (const auto* c : audible_audio_clips(req.audio_clips, video_ms)) in.audio_clips.push_back(*c);
    in.music = req.music;
    if (req.sfx) in.sfx_track = std::make_pair(std::string("/w/sfx.wav"), req.sfx->volume);
    in.pen_clips = req.pen_clips;
    in.loudness = req.loudness;
    in.output_format = "mp4";
    (void)build_audio_mix(in);

    for (auto list : {narration_mix_inputs(req.narration_clips), audio_clip_mix_inputs(req.audio_clips, video_ms),
                      pen_clip_mix_inputs(req.pen_clips)}) {
        (void)mix_input_estimate(list);
        // Short of folding, a list is only estimated. When it is folded, the group index g is the
        // only part of the file name's arguments that changes.
        if (!needs_folding(list)) continue;
        auto groups = fold_groups(list);
        for (size_t g = 0; g < groups.size(); ++g) (void)fold_group_command(groups[g], fold_file_name("n", 1, g));
    }
}

void build_layers(const RenderRequest& req, uint64_t video_ms, const EncoderSetup& enc) {
    LayerPass pass;
    pass.base_inputs = {"-i", "/w/combined.mp4"};
    pass.overlays = active_overlays(req.overlays, video_ms);
    // A graphic that starts at or after the end, or lasts no time, is left out: with a 5000 ms
    // video a start of 4999 stays and 5000 goes. The pass keeps pointers into req.graphics, so the
    // request must outlive it.
    for (const auto& g : req.graphics)
        if (g.start_ms < video_ms && g.duration_ms != 0) pass.graphics.push_back(&g);
    // Converted to double before the division so that part seconds survive: 12500 ms becomes 12.5.
    pass.pass_end = double(video_ms) / 1000.0;
    if (req.look && req.look->finish) pass.extra_filter = *req.look->finish;
    LayerContext ctx;
    ctx.font_file = "/fonts/DejaVuSans.ttf";
    ctx.font_size = caption_px(req.caption.size, req.width, req.height);
    ctx.video_end = pass.pass_end;
    ctx.width = req.width;
    ctx.height = req.height;
    auto graph = build_layer_graph(pass, ctx);
    (void)layer_command_duration(graph, enc, pass.pass_end, "/w/stage.mp4");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parsed = json::parse(fuzz::as_text(data, size));
    if (!parsed) return 0;
    // Reads the scenes on their own first. A refusal here does not end the run, since the full
    // request reader below gives its own verdict on the same JSON.
    auto scenes_only = deserialize_render_scenes(*parsed);
    if (scenes_only) (void)subtitles::build_srt(*scenes_only);
    auto request = deserialize_render_request(*parsed);
    if (!request) return 0;
    const RenderRequest& req = *request;
    // The verdicts are dropped on purpose of coverage: a look that the check refuses still goes on
    // to the builders below.
    if (req.look) {
        if (req.look->grade) (void)check_look_chain(*req.look->grade);
        if (req.look->finish) (void)check_look_chain(*req.look->finish);
    }

    EncoderSetup enc;
    // A rate of 0 in the request becomes 1, so code that takes its rate from `enc` never sees
    // zero.
    enc.fps = std::max<uint32_t>(req.fps, 1);
    enc.width = req.width;
    enc.height = req.height;
    enc.preset = x264_preset(req.width);
    const uint64_t video_ms = video_end_ms(req.scenes);
    const auto handles = handle_plan(req.scenes);
    // The loop below indexes `handles` by scene number, so a shorter plan would be read past its
    // end.
    fuzz::check(handles.size() == req.scenes.size(), "one handle plan entry per scene");

    // Running totals of the scenes before the current one, in milliseconds and in frames.
    uint64_t done_ms = 0, frames_done = 0;
    for (size_t i = 0; i < req.scenes.size(); ++i) {
        const auto& scene = req.scenes[i];
        SceneGraphInput in;
        in.scene = &scene;
        in.enc = enc;
        in.highlight_colour = req.caption.highlight_color;
        in.card_font = "/fonts/DejaVuSans.ttf";
        in.card_size = caption_px(req.caption.size, req.width, req.height);
        in.look = req.look.value_or(LookSpec{});
        in.output_path = "/w/seg_" + std::to_string(i) + ".mp4";
        // Entry i of the plan describes the join between scenes i - 1 and i. With three scenes,
        // handles[1] gives scene 0 its outgoing handle and scene 1 its incoming one, with the same
        // seconds. Entry 0 is not read here, as nothing comes before the first scene.
        if (i + 1 < req.scenes.size() && handles[i + 1].needed)
            in.outgoing_handle = std::make_pair(std::string("/w/handle.mp4"), handles[i + 1].seconds);
        if (i > 0 && handles[i].needed)
            in.incoming_handle = std::make_pair(std::string("/w/prev.mp4"), handles[i].seconds);
        // Half the scene stands in for a measured length, so the held video is shorter than the
        // scene: 5001 ms gives 2500, and 1 ms gives 0.
        if (wants_held_length(scene)) in.held_video_ms = scene.duration_ms / 2;
        // Needs the totals as they stood before this scene, so it must run before they are
        // advanced at the end of the loop.
        in.frame_limit = scene_frame_limit(done_ms, scene.duration_ms, enc.fps, frames_done);
        auto plan = scene_segment_plan(in);
        (void)segment_command(plan, enc);
        // The count is capped by the limit the plan was given, so the frame total follows the
        // plan: a count of 76 under a limit of 75 adds 75.
        uint64_t count = segment_frame_count(scene.duration_ms, enc.fps, 0);
        if (in.frame_limit) count = std::min(count, *in.frame_limit);
        // Saturating sums stay at the maximum for huge durations, where a plain sum would wrap and
        // place later scenes near the start.
        frames_done = saturating_add(frames_done, count);
        done_ms = saturating_add(done_ms, scene.duration_ms);
    }

    build_layers(req, video_ms, enc);
    build_mix(req, video_ms);
    (void)ass::build_ass_captions(req, nullptr);
    (void)subtitles::build_srt(req.scenes);
    if (req.sfx) {
        EffectCache effects;
        // Each accepted name gets 882 samples, which as stereo at 44.1 kHz is 441 pairs or 10 ms.
        // Cues with a refused name stay out of the cache, so the placement code also meets effects
        // it cannot find.
        for (const auto& cue : req.sfx->cues)
            if (is_effect_file_name(cue.file)) effects[cue.file] = std::vector<int16_t>(882, 1);
        (void)sfx_placements(req.sfx->cues, video_ms, effects);
    }
    // The draft can carry text that is not valid UTF-8. With the replace handler, dump writes a
    // replacement character for such bytes, where the default strict handler would throw.
    auto draft = capcut::build_draft_content(req, "fuzz", {}, {}, {}, capcut::default_capcut_identity(), std::nullopt);
    (void)draft.content.dump(-1, ' ', false, capcut::Doc::error_handler_t::replace);
    return 0;
}
