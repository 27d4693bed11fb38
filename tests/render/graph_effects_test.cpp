// Scene effects: the atmosphere clip, the start punch and the light effects
// at a scene's start and end, and their place among the scene graph's layers.
#include <gtest/gtest.h>

#include "render/filters.hpp"
#include "render/scene_fx.hpp"
#include "render/scene_graph.hpp"

namespace lumarro::render {
namespace {

bool effect_graph_has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Atmosphere, InputAndLayer) {
    AtmosLayerSpec a{"/m/dust.webm", 5000, 12500, 1.0, false};
    // The offset wraps at the clip's loop length: 12500 mod 5000 = 2500 ms, hence -ss 2.500.
    EXPECT_EQ(atmosphere_input(a), (std::vector<std::string>{"-stream_loop", "-1", "-ss", "2.500", "-c:v", "libvpx-vp9",
                                                             "-i", "/m/dust.webm"}));
    FrameFormat f{640, 360, 30};
    // At full opacity no colorchannelmixer is added. Lower values scale the clip's own alpha, and
    // a negative one is held at 0.000.
    EXPECT_EQ(atmosphere_graph("S", a, 1, f),
              "[0:v]S[ab];[1:v]scale=640:360:flags=bicubic,format=rgba[at];[ab][at]overlay=x=0:y=0:format=auto");
    a.opacity = 0.5;
    a.flip = true;
    EXPECT_TRUE(effect_graph_has(atmosphere_graph("S", a, 3, f),
                                 "[3:v]scale=640:360:flags=bicubic,format=rgba,hflip,"
                                 "colorchannelmixer=aa=0.500[at]"));
    a.opacity = -1;
    EXPECT_TRUE(effect_graph_has(atmosphere_graph("S", a, 1, f), "colorchannelmixer=aa=0.000[at]"));
    // A loop length of zero leaves no period to wrap the offset in, and the clip yields no input.
    a.loop_ms = 0;
    EXPECT_TRUE(atmosphere_input(a).empty());
}

TEST(Punch, KicksInAndSettlesOverAFifthOfASecond) {
    // The punch lasts 0.22 s, and 30 × 0.22 = 6.6 rounds to 7 frames. With sense=source the
    // corners mark the part of the picture that is stretched over the full frame. The zoom is 1.1
    // on frame 0 and 1 + 0.1 × (4/7)² = 1.033 on frame 3. It would reach 1 on frame 7, where the
    // filter switches off, so the picture settles without a jump.
    EXPECT_EQ(punch_filter(0.1, 30),
              "perspective=x0='(W-W/(1+0.1*pow(max(0,1-on/7),2)))/2':y0='(H-H/(1+0.1*pow(max(0,1-on/7),2)))/2':"
              "x1='(W+W/(1+0.1*pow(max(0,1-on/7),2)))/2':y1='(H-H/(1+0.1*pow(max(0,1-on/7),2)))/2':"
              "x2='(W-W/(1+0.1*pow(max(0,1-on/7),2)))/2':y2='(H+H/(1+0.1*pow(max(0,1-on/7),2)))/2':"
              "x3='(W+W/(1+0.1*pow(max(0,1-on/7),2)))/2':y3='(H+H/(1+0.1*pow(max(0,1-on/7),2)))/2':"
              "sense=source:eval=frame:interpolation=linear:enable='lt(n,7)'");
    auto slow = punch_filter(2, 4);  // at most 0.3; 0.88 frames round to one
    ASSERT_TRUE(slow);
    EXPECT_TRUE(effect_graph_has(*slow, "(1+0.3*pow(max(0,1-on/1),2))")) << *slow;
    EXPECT_TRUE(slow->ends_with("enable='lt(n,1)'"));
    EXPECT_FALSE(punch_filter(0, 30));
}

// Takes the hold before the variant, while LightFxSpec stores the variant first; keep that in mind
// when moving arguments between the two.
LightFxSpec light(const char* kind, double strength = 1, uint64_t hold_ms = 0, uint32_t variant = 0) {
    return LightFxSpec{kind, strength, variant, hold_ms};
}

// Expected texts are partly built with screen_blend, glow_chain and leak_source, so those checks
// fix the arguments and timing and not what the helpers write. For the bloom, a hold of 5000 ms in
// a 3 s scene becomes 1.000 s; with the fade of 0.700 s the glow is trimmed to 1.700 s.
TEST(LightIn, KindsHoldsAndStrengths) {
    FrameFormat f{640, 360, 30};
    EXPECT_EQ(light_in_graph("S", light("flash", 0.5), 6, f),
              screen_blend("S", "li", "color=c=white:s=640x360:r=30:d=0.250,format=gbrp,fade=t=out:st=0.000:d=0.250",
                           0.5, true));
    // The hold is cut to a third of the scene.
    EXPECT_EQ(light_in_graph("S", light("bloom", 1, 5000), 3, f),
              "S,format=gbrp,split[lib][lig];[lig]trim=duration=1.700," + glow_chain(640) +
                  ",fade=t=out:st=1.000:d=0.700[lio];"
                  "[lib][lio]blend=all_mode=screen:all_opacity=1.000:eof_action=pass");
    EXPECT_EQ(light_in_graph("S", light("leak", 1, 0, 4), 6, f),
              screen_blend("S", "li", leak_source(4, 640, 360, 30, 0.65, 0.25, 0.9) + ",fade=t=out:st=0.000:d=0.650", 1,
                           true));
    // The hold of 1 s delays the pattern's later steps: red and blue are shifted until 1.070 s,
    // green until 1.130 s, then red and blue again until 1.200 s. The shift follows the frame
    // width, 36 pixels at 1920 and 12 at 640.
    EXPECT_EQ(light_in_graph("S", light("glitch", 1, 1000), 6, {1920, 1080, 30}),
              "S,rgbashift=rh=-36:bh=36:enable='lt(t,1.070)+between(t,1.130,1.200)',"
              "rgbashift=gv=18:enable='between(t,1.070,1.130)'");
    // Kinds are case-sensitive, an unknown kind changes nothing, and a strength as low as 0.005
    // counts as none. The graph then comes back as it was.
    for (auto l : {light("Flash"), light("sparkle"), light("flash", 0.005)})
        EXPECT_EQ(light_in_graph("S", l, 6, f), "S") << l.kind;
}

TEST(LightOut, EndsWithTheScene) {
    FrameFormat f{1920, 1080, 30};
    // The glitch fills the last 0.070 s of the scene: 6 − 0.070 = 5.930.
    EXPECT_EQ(light_out_graph("S", light("glitch"), 6, f), "S,rgbashift=rh=-36:bh=36:enable='gte(t,5.930)'");
    // 36 × 0.05 = 1.8 is rounded to a shift of 2 pixels.
    EXPECT_EQ(light_out_graph("S", light("glitch", 0.05), 6, f), "S,rgbashift=rh=-2:bh=2:enable='gte(t,5.930)'");
    // A 0.3 s clip ramps in over a third of it.
    EXPECT_EQ(light_out_graph("S", light("leak", 1, 400), 0.3, f),
              screen_blend("S", "lo",
                           leak_source(0, 1920, 1080, 30, 0.1, 0.15, 0.65 + 0.4 + 0.25) +
                               ",fade=t=in:st=0:d=0.100,tpad=start_duration=0.200:color=black",
                           1, false));
    // The white layer lasts 0.080 s and is preceded by 5.920 s of black, so it is brightest
    // exactly at the end of the scene. Black leaves the picture unchanged in a screen blend, which
    // hides the padding.
    EXPECT_EQ(light_out_graph("S", light("flash", 1), 6, f),
              screen_blend("S", "lo",
                           "color=c=white:s=1920x1080:r=30:d=0.080,format=gbrp,fade=t=in:st=0:d=0.080,"
                           "tpad=start_duration=5.920:color=black",
                           1, false));
    // The glow is made from a copy of the last 0.250 s, cut at 5.750 s. setpts sets that copy back
    // to zero, so times in the filters after it count from the cut.
    EXPECT_TRUE(light_out_graph("S", light("bloom"), 6, f)
                    .starts_with("S,format=gbrp,split[lob][log];[log]trim=start=5.750,setpts=PTS-STARTPTS,"));
}

TEST(SceneGraphEffects, LayersInOrderAndInputsNumbered) {
    RenderScene sc;
    sc.visual_path = "/m/p.png";
    sc.visual_kind = "image";
    sc.duration_ms = 3000;
    sc.atmosphere = AtmosLayerSpec{"/m/rain.mp4", 4000, 0, 1, false};
    sc.punch = 0.1;
    sc.transition = TransitionSpec{"dissolve", 500, std::nullopt};
    sc.fade_out_ms = 500;
    sc.light_in = light("glitch");
    sc.light_out = light("glitch");
    SceneGraphInput in;
    in.scene = &sc;
    in.enc = {gpu::VideoEncoder::Cpu, 640, 360, 30, "veryfast"};
    in.output_path = "seg.mp4";
    in.incoming_handle = std::make_pair(std::string("handle_000.mp4"), 0.5);
    auto p = scene_segment_plan(in);
    EXPECT_EQ(p.inputs, (std::vector<std::string>{"-y", "-i", "/m/p.png", "-stream_loop", "-1", "-ss", "0.000", "-i",
                                                  "/m/rain.mp4", "-i", "handle_000.mp4"}));
    // The order shapes the picture: the punch follows the atmosphere and zooms it along with the
    // scene, but precedes xfade and leaves the incoming handle alone. The light effects come after
    // the fade-out.
    std::vector<std::string> order{"[0:v]scale=",
                                   "[1:v]scale=640:360:flags=bicubic",
                                   "overlay=",
                                   "perspective=",
                                   "[2:v]scale=640:360",
                                   "xfade=",
                                   "fade=t=out:st=2.500",
                                   "rgbashift=rh=-12:bh=12:enable='lt",
                                   "enable='gte(t,2.930)'"};
    size_t at = 0;
    for (const auto& part : order) {
        // Each search begins at the previous hit, so a part that stands too early in the chain
        // counts as missing.
        auto found = p.chain.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << " in " << p.chain;
        at = found;
    }
    EXPECT_TRUE(p.use_graph);

    // A video scene never gets the atmosphere.
    sc.visual_kind = "video";
    // The atmosphere is still set and the path still names a PNG, so visual_kind alone makes the
    // difference. With the handle cleared too, the scene itself is the one input left.
    in.incoming_handle.reset();
    p = scene_segment_plan(in);
    EXPECT_FALSE(effect_graph_has(p.chain, "overlay")) << p.chain;
    EXPECT_EQ(std::count(p.inputs.begin(), p.inputs.end(), "-i"), 1);
}

}  // namespace
}  // namespace lumarro::render
