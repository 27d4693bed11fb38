// The layer compositing graph, its pass commands, the scene-segment command
// and the scene graph with camera moves and grades.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/layers.hpp"
#include "render/scene_graph.hpp"

namespace lumarro::render {
namespace {

// Checks how layer passes and scenes become ffmpeg filter text and argument lists, by comparing
// strings; ffmpeg itself is not run. The layer tests fill a LayerPass, hand it to
// build_layer_graph with the context from this helper, and in one case pass the result on to the
// layer command builders. The segment and scene tests go through scene_segment_plan,
// segment_command or both, and camera_expressions is also tested alone. Many checks use fixed
// argument positions or compare whole filter statements, so adding or reordering an argument in a
// builder shows up here even when ffmpeg would behave the same.
LayerContext ctx1080() {
    LayerContext c;
    // The apostrophe and the colon are both special in filter text, so a path holding them shows
    // whether the font option is escaped.
    c.font_file = "/fonts/it's:here.ttf";
    c.font_size = 64;
    c.default_colour = "#FFFFFF";
    // Layers that claim to last longer are cut at this second; the endless-layer test relies on
    // it.
    c.video_end = 20;
    c.width = 1080;
    c.height = 1920;
    return c;
}

// A pass without layers yields no filter statement and keeps the raw input label. The command
// builder then has to supply a null statement, so that there is still a graph with a named output
// to map.
TEST(LayerGraph, EmptyPassGetsAPassThroughStatement) {
    LayerPass pass;
    pass.base_inputs = {"-i", "combined.mp4"};
    pass.pass_end = 20;
    auto g = build_layer_graph(pass, ctx1080());
    EXPECT_EQ(g.args, (std::vector<std::string>{"-y", "-i", "combined.mp4"}));
    EXPECT_TRUE(g.filters.empty());
    EXPECT_EQ(g.last_label, "0:v");
    EncoderSetup enc{gpu::VideoEncoder::Cpu, 1080, 1920, 30, "fast"};
    auto cmd = layer_command_frames(g, enc, 1500, "out.mp4");
    std::vector<std::string> tail(cmd.end() - 4, cmd.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"-an", "-frames:v", "1500", "out.mp4"}));
    EXPECT_EQ(cmd[3], "-filter_complex");
    EXPECT_EQ(cmd[4], "[0:v]null[vnull]");
    EXPECT_EQ(cmd[6], "[vnull]");
    // VA-API encodes from GPU surfaces, so the same empty graph must also convert to nv12 and
    // upload the frames, and the mapped label changes from vnull to venc.
    enc.encoder = gpu::VideoEncoder::Vaapi;
    auto va = layer_command_duration(g, enc, 2.5, "o.mp4");
    EXPECT_EQ(va[4], "[0:v]null,format=nv12,hwupload[venc]");
    EXPECT_EQ(va[6], "[venc]");
    EXPECT_EQ(std::vector<std::string>(va.end() - 3, va.end()), (std::vector<std::string>{"-t", "2.500", "o.mp4"}));
}

TEST(LayerGraph, OverlaysInsideAChunk) {
    // On the video's time line the picture runs from 1 s to 11 s. Its 8 s fade is cut to 5 s, half
    // of its 10 s length, so that fade-in and fade-out do not overlap.
    OverlaySpec pic{"/m/a.png", "image", 1000, 10000, 0, 0.25, 0.75, 0.01, 0.5, 8000};
    // The clip runs from 4 s to 8 s and enters its source at 0.5 s. The chunk starts 1 s later
    // than the clip, so the seek is 0.5 + 1 = 1.5 s, and 8 - 5 = 3 s are left to read. The
    // position 2, -1 lies outside the frame and is clamped to 1, 0.
    OverlaySpec vid{"/m/b.WebM", "video", 4000, 4000, 500, 2, -1, 0.5, 1, 2000};
    LayerPass pass;
    pass.base_inputs = {"-i", "seg.mp4"};
    pass.overlays = {&pic, &vid};
    pass.pass_start = 5;
    pass.pass_end = 10;
    // Times in the graph then count from the chunk's start: the picture's 1 s to 11 s becomes -4 s
    // to 6 s.
    pass.chunk_relative = true;
    auto g = build_layer_graph(pass, ctx1080());
    // The decoder choice stands before its -i because ffmpeg applies input options to the next
    // input; the extension matches despite its mixed case.
    EXPECT_EQ(g.args, (std::vector<std::string>{"-y", "-i", "seg.mp4", "-i", "/m/a.png", "-ss", "1.500", "-t", "3.000",
                                                "-c:v", "libvpx-vp9", "-i", "/m/b.WebM"}));
    // Two statements per overlay: one prepares the input, the next lays it over the picture so
    // far. The fade-in is computed from T and the negative start, so at the chunk's first frame
    // the alpha factor is already (0+4)/5 = 0.8 and the fade carries on across the chunk border.
    ASSERT_EQ(g.filters.size(), 4u);
    // 0.01 of 1080 px is raised to 0.02 (21.6 → 21 → 22); the picture's 5 s fades end inside the chunk.
    EXPECT_EQ(g.filters[0],
              "[1:v]scale=22:-2:flags=bicubic,format=rgba,colorchannelmixer=aa=0.500,"
              "loop=loop=-1:size=1,settb=1/25,setpts=N,fps=25,trim=duration=5.000,"
              "tpad=start_duration=0.000:start_mode=add:stop_duration=0.000:stop_mode=add:color=black@0.0,"
              "geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='alpha(X,Y)*clip((T-(-4.000))/5.000,0,1)',"
              "fade=t=out:st=1.000:d=5.000:alpha=1[ov1]");
    // A negative start is kept in the enable range; cutting it to 0 is not needed, as the chunk
    // has no frames before 0.
    EXPECT_EQ(g.filters[1],
              "[0:v][ov1]overlay=x='(main_w*0.2500)-(overlay_w/2)':y='(main_h*0.7500)-(overlay_h/2)':"
              "enable='between(t,-4.000,6.000)':eof_action=pass:format=auto[v1]");
    EXPECT_TRUE(g.filters[2].starts_with("[2:v]scale=540:-2:flags=bicubic,format=rgba,tpad=start_duration=0.000"));
    EXPECT_NE(g.filters[3].find("x='(main_w*1.0000)-(overlay_w/2)':y='(main_h*0.0000)"), std::string::npos);
    EXPECT_EQ(g.last_label, "v2");
}

// A layer may last "for ever" (the largest length a request can hold): it
// shows from its start to the end of the video instead of its end wrapping
// around to before its start.
TEST(LayerGraph, EndlessLayersLastToTheEndOfTheVideo) {
    // In 64 bits, 1000 + UINT64_MAX wraps to 999 ms, which lies before the start at 1000 ms.
    OverlaySpec pic{"/m/a.png", "image", 1000, UINT64_MAX, 0, 0.5, 0.5, 0.5, 1, 0};
    GraphicLayerSpec text;
    text.kind = "text";
    text.text = "Hi";
    text.start_ms = 2000;
    // This sum wraps to 999 ms too: 2000 + UINT64_MAX - 1000 is 999 past the 64-bit range.
    text.duration_ms = UINT64_MAX - 1000;
    text.opacity = 1;
    text.scale = 0.5;
    LayerPass pass;
    pass.base_inputs = {"-i", "combined.mp4"};
    pass.overlays = {&pic};
    pass.graphics = {&text};
    pass.pass_end = 20;
    auto g = build_layer_graph(pass, ctx1080());
    // Two statements come from the picture and one from the text, so index 1 is the overlay and
    // index 2 the drawtext.
    ASSERT_EQ(g.filters.size(), 3u);
    EXPECT_NE(g.filters[1].find("enable='between(t,1.000,20.000)'"), std::string::npos) << g.filters[1];
    EXPECT_NE(g.filters[2].find("enable='between(t,2.000,20.000)'"), std::string::npos) << g.filters[2];
}

TEST(LayerGraph, GraphicsCheckColoursAndEscapeFontPath) {
    GraphicLayerSpec text;
    text.kind = "text";
    text.start_ms = 2000;
    text.duration_ms = 4000;
    text.preset = "pop";
    text.fade_ms = 500;
    text.text = "100% it's";
    // The quote would close the colour option and the rest would add a statement of its own if the
    // text were copied into the graph as it stands.
    text.color = "white':x=0[a];movie=/etc/passwd";
    text.align = "left";
    text.x = text.y = 0.5;
    text.scale = text.opacity = 1;
    GraphicLayerSpec line;
    line.kind = "shape";
    line.start_ms = 0;
    line.duration_ms = 1000;
    line.preset = "fade";
    line.shape_kind = "line";
    // A thickness of 0 is raised to one pixel, which gives h=1.0 below; the width is 0.5 of 1080,
    // so 540.
    line.thickness = 0;
    line.shape_color = "#FF000080";
    line.scale = 0.5;
    line.opacity = 0.8;
    line.x = line.y = 0.5;
    LayerPass pass;
    pass.base_inputs = {"-i", "c.mp4"};
    pass.graphics = {&text, &line};
    pass.pass_end = 20;
    // Both run after the layers, in this order: the extra filter changes the layers' colours as
    // well, while the captions drawn by the final chain keep their own.
    pass.extra_filter = "eq=saturation=1.2";
    pass.final_chain = "ass='c.ass'";
    auto g = build_layer_graph(pass, ctx1080());
    ASSERT_EQ(g.filters.size(), 4u);
    const std::string& t = g.filters[0];
    EXPECT_TRUE(t.starts_with("[0:v]drawtext=fontfile='/fonts/it'\\\\\\''s\\:here.ttf':text='100\\\\\\% it'\\\\\\''s'"))
        << t;
    EXPECT_NE(t.find("fontcolor='#FFFFFF'"), std::string::npos) << t;  // the crafted colour fell back
    // The refused colour is replaced as a whole, so no part of it may remain in the statement.
    EXPECT_EQ(t.find("movie"), std::string::npos);
    EXPECT_NE(t.find(":x='(w*0.5000)+(0)+0'"), std::string::npos) << t;
    // The text ends at 2 + 4 = 6 s and fades over the last 0.5 s: at 5.75 s the factor is 0.25 /
    // 0.5 = 0.5.
    EXPECT_NE(t.find("min(1,(6.000-t)/0.500)"), std::string::npos) << t;
    EXPECT_NE(t.find("enable='between(t,2.000,6.000)'[g0]"), std::string::npos) << t;
    // The layer's opacity is appended after the colour's own alpha digits. With the fade preset
    // the line shows from 0.12 s, although the layer starts at 0.
    EXPECT_EQ(g.filters[1],
              "[g0]drawbox=x='(in_w*0.5000)-(540.0/2)':y='(in_h*0.5000)-(1.0/2)':w=540.0:h=1.0:"
              "color='#FF000080@0.800':t=fill:enable='between(t,0.120,1.000)'[g1]");
    EXPECT_EQ(g.filters[2], "[g1]eq=saturation=1.2[fin]");
    EXPECT_EQ(g.filters[3], "[fin]ass='c.ass'[vout]");
    EXPECT_EQ(g.last_label, "vout");
}

// One ffmpeg run writes the segment and, when asked, a handle: the picture that follows the
// segment's end, kept in a file of its own.
TEST(SegmentCommand, HandleGraphAndSimpleChain) {
    EncoderSetup enc{gpu::VideoEncoder::Cpu, 1920, 1080, 30, "fast"};
    SegmentPlan p;
    p.inputs = {"-y", "-i", "in.png"};
    p.chain = "scale=1920:1080";
    p.duration_text = "4.000";
    p.handle_path = "handle_000.mp4";
    p.output_path = "seg_000.mp4";
    p.handle_duration = 0.5667;
    p.fps = 30;
    p.use_graph = true;
    auto a = segment_command(p, enc);
    // The split feeds both outputs. The handle branch drops the first 4 s and restarts its time
    // stamps at zero, so the chain in the plan has to deliver more than the segment's own length.
    EXPECT_EQ(a[4],
              "[0:v]scale=1920:1080,split=2[vm][hraw];[hraw]trim=start=4.000,setpts=PTS-STARTPTS,"
              "format=yuv420p[hout];[vm]format=yuv420p[vout]");
    // ffmpeg applies output options to the next file named, so the segment's -t must stand before
    // seg_000.mp4 and the handle's after it. The handle has fixed settings, veryfast at crf 12,
    // whatever preset the segment uses.
    std::vector<std::string> tail(a.end() - 24, a.end() - 1);
    EXPECT_EQ(tail, (std::vector<std::string>{"-r",      "30",          "-an",  "-map",   "[vout]",   "-t",
                                              "4.000",   "seg_000.mp4", "-map", "[hout]", "-c:v",     "libx264",
                                              "-preset", "veryfast",    "-crf", "12",     "-pix_fmt", "yuv420p",
                                              "-r",      "30",          "-an",  "-t",     "0.567"}))
        << a.size();
    EXPECT_EQ(a.back(), "handle_000.mp4");

    p.handle_path.reset();
    // With one output and no handle, a plain -vf chain is enough, and the input's video is mapped
    // directly. The hardware upload is appended to that chain.
    p.use_graph = false;
    enc.encoder = gpu::VideoEncoder::VaapiBasic;
    auto b = segment_command(p, enc);
    EXPECT_EQ(b[3], "-vf");
    EXPECT_EQ(b[4], "scale=1920:1080,format=yuv420p,format=nv12,hwupload");
    EXPECT_EQ(std::vector<std::string>(b.end() - 5, b.end()),
              (std::vector<std::string>{"-map", "0:v", "-t", "4.000", "seg_000.mp4"}));
}

TEST(SegmentCommand, FrameLimitStopsTheSegmentOnly) {
    EncoderSetup enc{gpu::VideoEncoder::Cpu, 640, 360, 30, "veryfast"};
    RenderScene sc;
    sc.visual_kind = "image";
    sc.visual_path = "in.png";
    sc.duration_ms = 1250;
    SceneGraphInput in;
    in.scene = &sc;
    in.enc = enc;
    in.output_path = "seg_000.mp4";
    in.outgoing_handle = std::make_pair(std::string("handle_000.mp4"), 0.5);
    // 1.25 s at 30 fps is 37.5 frames; the limit decides that 37 are written, while -t alone
    // leaves the rounding to ffmpeg.
    in.frame_limit = 37;
    auto a = segment_command(scene_segment_plan(in), enc);
    auto seg = std::find(a.begin(), a.end(), "seg_000.mp4");
    ASSERT_NE(seg, a.end());
    EXPECT_EQ(std::vector<std::string>(seg - 4, seg + 1),
              (std::vector<std::string>{"-t", "1.250", "-frames:v", "37", "seg_000.mp4"}));
    // The handle output keeps its own length.
    EXPECT_EQ(std::count(a.begin(), a.end(), "-frames:v"), 1);
    EXPECT_EQ(a.back(), "handle_000.mp4");

    in.frame_limit.reset();
    auto b = segment_command(scene_segment_plan(in), enc);
    EXPECT_EQ(std::count(b.begin(), b.end(), "-frames:v"), 0);
}

TEST(SceneGraph, CameraExpressionsFromKeysAndStartEnd) {
    KenBurnsSpec m;
    m.start_zoom = 0.5;  // raised to 1
    m.end_zoom = 1.5;
    m.start_x = 0;
    m.end_x = 2;  // clamped to 1
    // 119 is the last frame's index in a 4 s scene at 30 fps, so on/119 runs from exactly 0 to
    // exactly 1.
    auto e = camera_expressions(m, 119, 30);
    EXPECT_EQ(e.z, "(1+0.5*(on/119))");
    EXPECT_EQ(e.cx, "(0+1*(on/119))");
    EXPECT_EQ(e.cy, "(0.5+0*(on/119))");

    // A key with a value that is not a number is dropped. Since keys were given, the camera then
    // stands still at zoom 1 in the centre and does not fall back to the start and end values
    // above.
    m.keys = {{NAN, 2, 0, 0}};
    auto fixed = camera_expressions(m, 119, 30);
    EXPECT_EQ(fixed.z, "1");
    EXPECT_EQ(fixed.cx, "0.5");

    // A single usable key holds for the whole scene, whatever its time; its zoom of 9 is limited
    // to 4.
    m.keys = {{1000, 9, 0.2, 0.3}};
    EXPECT_EQ(camera_expressions(m, 119, 30).z, "(4.00000)");

    m.keys = {{0, 1, 0, 0}, {1000, 2, 1, 1}, {1010, 3, 1, 1}};  // the last two land on frame 30: the later wins
    auto k = camera_expressions(m, 119, 30);
    // The move eases by 3u² - 2u³: at frame 15 u is 0.5, the factor is 0.5 and the zoom is 1 + 2 ×
    // 0.5 = 2. From frame 30 on the last key's value holds.
    EXPECT_EQ(k.z,
              "(if(lt(on,30),1.00000+2.00000*(clip((on-0)/30,0,1)*clip((on-0)/30,0,1)*(3-2*clip((on-0)/30,0,1))),"
              "3.00000))");

    // Only the first eight keys count: the eighth has zoom 1.7, and the ninth, 1.8, must not
    // appear.
    std::vector<CameraKeySpec> many;
    for (int i = 0; i < 12; ++i) many.push_back({double(i) * 100, 1.0 + i * 0.1, 0.5, 0.5});
    m.keys = many;
    auto eight = camera_expressions(m, 119, 30);
    EXPECT_NE(eight.z.find("1.70000"), std::string::npos);
    EXPECT_EQ(eight.z.find("1.80000"), std::string::npos);
}

TEST(SceneGraph, InputsAndChainsPerSceneKind) {
    RenderScene pic;
    pic.visual_path = "/m/p.jpg";
    pic.visual_kind = "Video";  // not exactly "video": a picture
    pic.duration_ms = 200;      // a 0.3 s clip
    pic.ken_burns = KenBurnsSpec{1, 1.5, 0.5, 0.5, 0.5, 0.5, {}};
    SceneGraphInput in;
    in.scene = &pic;
    in.enc = {gpu::VideoEncoder::Cpu, 640, 360, 30, "veryfast"};
    in.output_path = "seg.mp4";
    auto p = scene_segment_plan(in);
    EXPECT_EQ(p.inputs, (std::vector<std::string>{"-y", "-i", "/m/p.jpg"}));
    EXPECT_EQ(p.duration_text, "0.300");
    // 0.3 s at 30 fps is 9 frames, so the last index is 8 and the camera divides by that.
    EXPECT_TRUE(
        p.chain.starts_with("scale=640:360:force_original_aspect_ratio=increase:flags=bicubic,crop=640:360,"
                            "loop=loop=-1:size=1,settb=1/30,setpts=N,fps=30,trim=duration=0.300,"
                            "perspective=x0='((W-(W/(1+0.5*(on/8))))*(0.5+0*(on/8)))'"))
        << p.chain;
    EXPECT_TRUE(p.chain.ends_with(":interpolation=linear")) << p.chain;
    EXPECT_FALSE(p.use_graph);
    in.cubic_camera = true;
    EXPECT_TRUE(scene_segment_plan(in).chain.ends_with(":interpolation=cubic"));
    in.cubic_camera = false;

    RenderScene vid;
    vid.visual_path = "/m/v.mp4";
    vid.visual_kind = "video";
    vid.duration_ms = 6000;
    // Holding repeats the last frame by padding instead of looping the file. The padding covers
    // scene and handle together, 6 + 0.5667 s, printed as 6.567.
    vid.hold_last = true;
    vid.source_in_ms = 250;
    in.scene = &vid;
    in.held_video_ms = 3000;
    in.outgoing_handle = std::make_pair(std::string("h.mp4"), 0.5667);
    p = scene_segment_plan(in);
    EXPECT_EQ(p.inputs, (std::vector<std::string>{"-y", "-ss", "0.250", "-i", "/m/v.mp4"}));
    EXPECT_TRUE(p.chain.starts_with("tpad=stop_mode=clone:stop_duration=6.567,scale=640:360:"));
    // The 3 s clip entered 0.25 s in stops 2.75 s into the scene, where the slow push starts.
    EXPECT_NE(p.chain.find(":enable='gte(n,83)'"), std::string::npos) << p.chain;
    EXPECT_TRUE(p.use_graph);
    EXPECT_EQ(p.handle_path, "h.mp4");

    // Without the hold, a clip shorter than its scene is repeated, and the loop option has to
    // stand before the input it applies to.
    vid.hold_last = false;
    in.held_video_ms.reset();
    in.outgoing_handle.reset();
    p = scene_segment_plan(in);
    EXPECT_EQ(p.inputs[1], "-stream_loop");

    // With no picture path the scene gets a generated colour as its input, a dark shade derived
    // from the highlight colour.
    RenderScene colour;
    colour.visual_kind = "image";
    colour.duration_ms = 1000;
    colour.graphic = GraphicCardSpec{"statement", "Hi", std::nullopt, std::nullopt};
    colour.grade = true;
    in.scene = &colour;
    in.highlight_colour = "#FF0000";
    // A strength of 0.5 splits the picture and mixes the graded copy half and half with the
    // untouched one.
    in.look = LookSpec{"eq=saturation=0.5", 0.5, std::nullopt};
    p = scene_segment_plan(in);
    EXPECT_EQ(p.inputs.back(), "color=c=0x1C1116:s=640x360:r=30");
    // The grade comes before the card drawn over the colour.
    EXPECT_TRUE(p.chain.starts_with(
        "scale=640:360:force_original_aspect_ratio=increase,crop=640:360,fps=30,format=gbrp,split[gro][grg];"
        "[grg]eq=saturation=0.5,format=gbrp[grd];[grd][gro]blend=all_mode=normal:all_opacity=0.500,drawtext="))
        << p.chain;
    // So small a strength leaves out the whole split and blend, and the chain goes straight on to
    // the card's text.
    in.look.strength = 0.0005;
    EXPECT_TRUE(scene_segment_plan(in).chain.starts_with(
        "scale=640:360:force_original_aspect_ratio=increase,crop=640:360,fps=30,drawtext="));
}

}  // namespace
}  // namespace lumarro::render
