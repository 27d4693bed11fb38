// Scene transitions: the cross transitions that blend the previous scene's
// handle clip, the entrances, the fade-out, and how the scene graph adds the
// handle and matte inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "render/filters.hpp"
#include "render/scene_fx.hpp"
#include "render/scene_graph.hpp"
#include "support/call.hpp"

namespace lumarro::render {
namespace {

// Compares the filter text built for scene changes without running ffmpeg. The first tests take
// the single builders: cross transitions join a scene with the handle of the one before, while
// entrances and fade-outs need only the scene itself. The later ones go through
// scene_segment_plan, which picks the inputs and the chain, and segment_command, which closes that
// chain into the final graph. Input numbers in the text must match the order of the plan's inputs.
bool mentions(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Both sides end in this same tail because xfade needs equal frame rate, pixel format and time
// base; the timestamps restart at zero so that offset=0 means the first frame of each.
const std::string kFin = "fps=30,format=yuv420p,setsar=1,settb=AVTB,setpts=PTS-STARTPTS";

TEST(CrossTransition, EachKindJoinsBothSidesIntoOneStream) {
    // The graph so far is a plain chain: it is fed from input 0.
    const std::string prep = "[0:v]S," + kFin + "[tb];[1:v]scale=1080:1920," + kFin + "[th];";
    FrameFormat f{1080, 1920, 30};
    // The handle [th] goes in first, so the blend runs from the old scene to the new one. The blur
    // leaves out the first and last 0.060 s of the 0.5 s.
    EXPECT_EQ(cross_transition_graph("S", {"whip", 0.5, 1}, f),
              prep +
                  "[th][tb]xfade=transition=slideleft:duration=0.500:offset=0,"
                  "avgblur=sizeX=39:sizeY=1:enable='between(t,0.060,0.440)'");
    EXPECT_EQ(cross_transition_graph("S", {"dissolve", 1.25, 1}, f),
              prep + "[th][tb]xfade=transition=fade:duration=1.250:offset=0");
    // A labelled graph is taken as it stands.
    EXPECT_TRUE(cross_transition_graph("[0:v]S[x];[x]T", {"dissolve", 1, 1}, f).starts_with("[0:v]S[x];[x]T,fps=30"));

    // Blur and colour shift follow the width: the blur is 39 at 1080 and stops at 1024, the most
    // avgblur takes. With a matte, ink does not blend: at half of 0.8 s it cuts from handle to
    // scene, and the matte from the input after the handle is laid over the cut. Without one,
    // scribble and marker become a plain fade.
    struct Case {
        const char* kind;
        uint32_t width;
        double seconds;
        bool matte;
        const char* part;
    } cases[] = {
        {"whip-right", 28, 0.5, false, "transition=slideright:duration=0.500:offset=0,avgblur=sizeX=2:sizeY=1"},
        {"whip", 100000, 0.5, false, "avgblur=sizeX=1024:"},
        {"slice", 1920, 0.6, false,
         "xfade=transition=hlslice:duration=0.600:offset=0,"
         "rgbashift=rh=-36:bh=36:enable='lt(t,0.600)'"},
        {"slice", 100, 0.6, false, "rgbashift=rh=-2:bh=2:"},
        {"ink", 1080, 0.8, true,
         "[th]trim=end=0.400[ta];[tb]trim=start=0.400,setpts=PTS-STARTPTS[tz];"
         "[ta][tz]concat=n=2:v=1:a=0[tc];[2:v]scale=1080:1920:flags=bicubic,format=rgba[td];"
         "[tc][td]overlay=x=0:y=0:eof_action=pass:format=auto"},
        {"scribble", 1080, 0.8, false, "[th][tb]xfade=transition=fade:duration=0.800:offset=0"},
        {"marker", 1080, 0.8, false, "[th][tb]xfade=transition=fade:duration=0.800:offset=0"},
    };
    for (const auto& c : cases) {
        auto g = cross_transition_graph("S", {c.kind, c.seconds, 1, c.matte}, {c.width, 1920, 30});
        EXPECT_TRUE(mentions(g, c.part)) << c.kind << ": " << g;
        // The last filter stays unlabelled so that more filters can be appended after it.
        EXPECT_FALSE(g.ends_with("]")) << g;
    }
    // A matte only counts for the kinds drawn through one.
    EXPECT_FALSE(mentions(cross_transition_graph("S", {"dissolve", 1, 1, true}, f), "overlay"));
    // Kinds are case-sensitive, and an unknown one returns the scene's graph untouched.
    EXPECT_EQ(cross_transition_graph("S", {"Ink", 1, 1}, f), "S");
}

TEST(CrossTransition, ZoomThroughZoomsBothSidesOverTheSameFrames) {
    auto g = cross_transition_graph("S", {"zoom-through", 0.4, 3}, {640, 360, 30});
    // 0.4 s at 30 fps is 12 frames. The new scene settles from 1.3 to 1 while the handle grows
    // from 1 to 2.6; at frame 6 they stand at 1.075 and 1.4.
    auto in = perspective_zoom("(1+0.3*pow(1-min(1,on/12),2))");
    auto out = perspective_zoom("(1+1.6*pow(min(1,on/12),2))");
    EXPECT_EQ(g, "[0:v]S," + kFin + "," + in + "[tb];[3:v]scale=640:360," + kFin + "," + out +
                     "[th];[th][tb]xfade=transition=fade:duration=0.400:offset=0");
}

TEST(Entrance, KindsLengthsAndUnknowns) {
    FrameFormat f{640, 360, 30};
    EXPECT_EQ(entrance_filter("fade", 3000, 6, f), "fade=t=in:st=0:d=2.000");  // a third of the scene
    // The picture sits below a black area of its own size and the crop window moves down onto it,
    // so it seems to rise. After 0.5 s the offset passes 360, and crop holds it at the last valid
    // position.
    EXPECT_EQ(entrance_filter("rise", 500, 6, f), "pad=640:720:0:360:color=black,crop=640:360:0:'360*t/0.500'");
    EXPECT_EQ(entrance_filter("slide", 500, 6, f), "pad=1280:360:640:0:color=black,crop=640:360:'640*t/0.500':0");
    // Here the picture lies left of the black and the window moves back from 640 to 0, so it
    // enters from the left.
    EXPECT_EQ(entrance_filter("slide-right", 500, 6, f),
              "pad=1280:360:0:0:color=black,crop=640:360:'640*(0.500-t)/0.500':0");
    // At 24 fps, 500 ms is 12 frames, the divisor in the zoom expression.
    auto zoom = entrance_filter("zoom", 500, 6, {640, 360, 24});
    ASSERT_TRUE(zoom);
    EXPECT_TRUE(zoom->starts_with("perspective=x0='((W-(W/(1+0.06*(1-min(1,on/12)))))/2)'")) << *zoom;
    EXPECT_EQ(*zoom, perspective_zoom("(1+0.06*(1-min(1,on/12)))"));
    EXPECT_FALSE(entrance_filter("fade", 0, 6, f));
    EXPECT_FALSE(entrance_filter("Fade", 500, 6, f));
    // A cross kind is no entrance, so it yields no filter here.
    EXPECT_FALSE(entrance_filter("dissolve", 500, 6, f));
}

TEST(FadeOut, LastPartOfTheSceneAtMostAThird) {
    EXPECT_EQ(fade_out_filter(500, 4), "fade=t=out:st=3.500:d=0.500");
    EXPECT_EQ(fade_out_filter(6000, 6), "fade=t=out:st=4.000:d=2.000");
    // Even a fade longer than the scene is cut to a third: 2 s of 6, starting at 4.
    EXPECT_EQ(fade_out_filter(9000, 6), "fade=t=out:st=4.000:d=2.000");
    EXPECT_FALSE(fade_out_filter(0, 6));
}

struct SceneFixture {
    RenderScene sc;
    SceneGraphInput in;
    SceneFixture() {
        sc.visual_path = "/m/p.png";
        sc.visual_kind = "image";
        sc.duration_ms = 3000;
        // The input points at this object's own scene: later edits to sc reach the next plan, but
        // a copied fixture would still point at the original.
        in.scene = &sc;
        in.enc = {gpu::VideoEncoder::Cpu, 640, 360, 30, "veryfast"};
        in.output_path = "seg_001.mp4";
    }
};

TEST(SceneGraphTransition, HandleAndMatteInputsFollowTheScene) {
    testing::TempDir dir;
    const auto matte = (dir / "ink.webm").string();
    // One byte is enough, since planning never decodes the matte.
    testing::write_file(matte, "x");
    SceneFixture s;
    s.sc.transition = TransitionSpec{"ink", 800, matte};
    s.in.incoming_handle = std::make_pair(std::string("handle_000.mp4"), 0.8);
    auto p = scene_segment_plan(s.in);
    // The picture is input 0, the handle 1 and the matte 2. The decoder option must stand before
    // the matte's -i to apply to it; libvpx-vp9 is named because ffmpeg's built-in VP9 decoder
    // drops the alpha channel.
    EXPECT_EQ(p.inputs, (std::vector<std::string>{"-y", "-i", "/m/p.png", "-i", "handle_000.mp4", "-c:v", "libvpx-vp9",
                                                  "-i", matte}));
    EXPECT_TRUE(p.use_graph);
    EXPECT_TRUE(p.chain.starts_with("[0:v]scale=640:360:")) << p.chain;
    EXPECT_TRUE(mentions(p.chain, "[1:v]scale=640:360,")) << p.chain;
    EXPECT_TRUE(mentions(p.chain, "[2:v]scale=640:360:flags=bicubic,format=rgba[td]")) << p.chain;
    auto cmd = segment_command(p, s.in.enc);
    auto graph = std::find(cmd.begin(), cmd.end(), "-filter_complex");
    // Stops the test before graph[1], the argument after the flag, is read past the end.
    ASSERT_NE(graph, cmd.end());
    EXPECT_TRUE(graph[1].ends_with("format=auto,format=yuv420p[vout]")) << graph[1];

    // A matte that is not there: a plain cross-fade, and no matte input.
    s.sc.transition->clip = (dir / "gone.webm").string();
    p = scene_segment_plan(s.in);
    EXPECT_EQ(p.inputs.size(), 5u);
    EXPECT_TRUE(p.chain.ends_with("[th][tb]xfade=transition=fade:duration=0.800:offset=0")) << p.chain;

    // No handle from the scene before: a hard cut, never an entrance.
    s.in.incoming_handle.reset();
    p = scene_segment_plan(s.in);
    EXPECT_EQ(p.inputs.size(), 3u);
    // One looped frame becomes the 3 s scene: setpts=N in a 1/30 time base puts each copy one
    // frame later. With a single input and no labels, no complex graph is needed.
    EXPECT_EQ(p.chain,
              "scale=640:360:force_original_aspect_ratio=increase,crop=640:360,"
              "loop=loop=-1:size=1,settb=1/30,setpts=N,fps=30,trim=duration=3.000");
    EXPECT_FALSE(p.use_graph);
}

TEST(SceneGraphTransition, EntranceThenFadeOutAndTheHandleCarriesOn) {
    SceneFixture s;
    s.sc.transition = TransitionSpec{"slide", 600, std::nullopt};
    s.sc.fade_out_ms = 400;
    // An entrance needs no handle: one given is not read.
    s.in.incoming_handle = std::make_pair(std::string("handle_000.mp4"), 0.6);
    // 0.5667 s is 17 frames at 30 fps.
    s.in.outgoing_handle = std::make_pair(std::string("handle_001.mp4"), 0.5667);
    auto p = scene_segment_plan(s.in);
    // The outgoing handle is an output, so it adds nothing to the inputs either.
    EXPECT_EQ(p.inputs.size(), 3u);
    EXPECT_TRUE(
        p.chain.ends_with(",pad=1280:360:640:0:color=black,crop=640:360:'640*t/0.600':0,"
                          "fade=t=out:st=2.600:d=0.400"))
        << p.chain;
    auto cmd = segment_command(p, s.in.enc);
    auto graph = std::find(cmd.begin(), cmd.end(), "-filter_complex");
    ASSERT_NE(graph, cmd.end());
    // The split comes after the fade-out, so the handle for the next scene carries the darkened
    // picture too.
    EXPECT_TRUE(mentions(graph[1], "fade=t=out:st=2.600:d=0.400,split=2[vm][hraw]")) << graph[1];
}

}  // namespace
}  // namespace lumarro::render
