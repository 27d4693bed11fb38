// Things laid over a scene's picture: marks pinned on still pictures, board
// videos over video scenes and the text card templates.
#include <gtest/gtest.h>

#include "render/filters.hpp"
#include "render/scene_card.hpp"
#include "render/scene_fx.hpp"
#include "render/scene_graph.hpp"

namespace lumarro::render {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Marks, SizesSpansFadesAndChaining) {
    FrameFormat f{1920, 1080, 30};
    // After the path come x and y as fractions of the frame, the width as a fraction of the
    // frame's width, and the start and end in milliseconds. Values out of range are pulled in:
    // width 0.0001 becomes 4 pixels, x = 2 the right edge at 1920, and y = −1 becomes 0.
    std::vector<MarkLayerSpec> marks{{"/m/a.png", 0.5, 0.25, 0.0001, 0, 1000},
                                     {"/m/b.webm", 2, -1, 0.5, 9000, 0},
                                     {"/m/c.png", 0, 0, 0.1, 1000, 1050}};
    // The decoder option stands before the WebM's -i and so applies to that input alone. ffmpeg's
    // built-in VP9 decoder drops the alpha channel, without which the mark would cover the picture
    // as a solid rectangle.
    EXPECT_EQ(mark_inputs(marks),
              (std::vector<std::string>{"-i", "/m/a.png", "-c:v", "libvpx-vp9", "-i", "/m/b.webm", "-i", "/m/c.png"}));
    auto g = marks_graph("S", marks, 4, f);
    // Each overlay feeds the next through [mb0], [mb1] and [mb2], so later marks lie on top. A
    // fade ends together with its mark: 0.750 + 0.250 = 1.000, and for the 50 ms mark it shrinks
    // to 1.010 + 0.040 = 1.050. The height −2 keeps the proportions and yields an even number. A
    // chain that brings its own label, like [x]S further down, gets no [0:v] in front.
    EXPECT_EQ(g,
              "[1:v]scale=4:-2:flags=bicubic,format=rgba,tpad=start_duration=0.000:start_mode=add:color=black@0.0:"
              "stop_mode=clone:stop_duration=4.000,fade=t=out:st=0.750:d=0.250:alpha=1[mk1];"
              // starts after the scene: at its end, and never fades
              "[2:v]scale=960:-2:flags=bicubic,format=rgba,tpad=start_duration=4.000:start_mode=add:color=black@0.0:"
              "stop_mode=clone:stop_duration=4.000[mk2];"
              "[3:v]scale=192:-2:flags=bicubic,format=rgba,tpad=start_duration=1.000:start_mode=add:color=black@0.0:"
              "stop_mode=clone:stop_duration=4.000,fade=t=out:st=1.010:d=0.040:alpha=1[mk3];"
              "[0:v]S[mb0];[mb0][mk1]overlay=x=960:y=270:eof_action=repeat:format=auto:enable='between(t,0.000,1.000)'"
              "[mb1];[mb1][mk2]overlay=x=1920:y=0:eof_action=repeat:format=auto:enable='between(t,4.000,4.000)'"
              "[mb2];[mb2][mk3]overlay=x=0:y=0:eof_action=repeat:format=auto:enable='between(t,1.000,1.050)'");
    // A mark ending before it starts ends where it starts.
    EXPECT_TRUE(has(marks_graph("[x]S", {{"/m/a.png", 0, 0, 0.5, 2000, 1000}}, 4, f),
                    "[x]S[mb0];[mb0][mk1]overlay=x=0:y=0:eof_action=repeat:format=auto:"
                    "enable='between(t,2.000,2.000)'"));
}

TEST(BoardVideos, PrefixPlacesEachClipInItsSpan) {
    // The first number is where reading starts inside the clip, then come the span's start and
    // end, x, y, width and height. A width of 1 is raised to 2, while the negative x stays and
    // lets the clip hang over the left edge.
    std::vector<BoardVideoSpec> boards{{"/m/a.mp4", 0, 500, 1500, -40, 10, 1, 300},
                                       {"/m/b.mp4", 250, 0, 2000, 100, 20, 640, 360}};
    EXPECT_EQ(board_inputs(boards), (std::vector<std::string>{"-i", "/m/a.mp4", "-ss", "0.250", "-i", "/m/b.mp4"}));
    // Adding 0.500/TB to the timestamps puts the clip's first frame at the start of its span;
    // otherwise half a second would have played before the clip became visible. Scaling with
    // increase and then cropping fills the box without distortion, and eof_action=pass shows the
    // scene again once a clip runs out. The run of spaces belongs to the compared text.
    EXPECT_EQ(board_prefix(boards, 30),
              "[0:v]setpts=PTS-STARTPTS[ov0];"
              "[1:v]scale=2:300:force_original_aspect_ratio=increase,crop=2:300,fps=30,setpts=PTS-STARTPTS+0.500/TB"
              "[ovin0];             [ov0][ovin0]overlay=-40:10:enable='between(t,0.500,1.500)':eof_action=pass[ov1];"
              "[2:v]scale=640:360:force_original_aspect_ratio=increase,crop=640:360,fps=30,setpts=PTS-STARTPTS+0.000/TB"
              "[ovin1];             [ov1][ovin1]overlay=100:20:enable='between(t,0.000,2.000)':eof_action=pass[ov2];"
              "[ov2]");
}

TEST(TextCard, TemplatesColoursAndSizes) {
    CardStyle style{"/f/it's.ttf", 40, "#FFCC00"};
    FrameFormat f{640, 360, 30};
    auto card = [&](const char* tpl, const char* text, double dur = 6, std::optional<std::string> bg = std::nullopt,
                    std::optional<std::string> accent = std::nullopt) {
        // The lambda takes the background before the accent, but the spec lists the accent first,
        // so the two change places here.
        return text_card(GraphicCardSpec{tpl, text, accent, bg}, style, dur, f);
    };
    // The statement: popping in, centred, with the font path kept inside its quotes.
    EXPECT_EQ(card("nonsense", "Hi: 50%"),
              "drawtext=fontfile='/f/it'\\\\\\''s.ttf':text='Hi\\: 50\\\\\\%':fontsize=60.0:fontcolor='white':"
              "x='(w/2)-(tw/2)+0':y='(h/2)-(th/2)+(-18*sin(clip((t)/0.500,0,1)*3.14159265))':"
              "alpha='(3*pow(clip((t)/0.500,0,1),2)-2*pow(clip((t)/0.500,0,1),3))'");
    // Template names are case-sensitive, and an unknown one falls back to the statement, as
    // "nonsense" does above.
    EXPECT_EQ(card_template("Stat"), "statement");
    EXPECT_EQ(card_template("date"), "date");
    // An empty "stat" on a short scene: size limited by one character, bar at 0.3 T.
    auto stat = card("stat", "", 0.9);
    // T is the length of the entrance, 0.500 s on the six-second cards here. A bar at 0.090 s
    // means T = 0.3 s on this 0.9 s scene. Starting 51 pixels left of the middle centres the
    // 102-pixel bar.
    EXPECT_TRUE(
        stat.starts_with("drawbox=x='(in_w/2)-51':y='(in_h/2)-58':w=102:h=6:color='#FFCC00@0.95':t=fill:"
                         "enable='gte(t,0.090)',drawtext="))
        << stat;
    EXPECT_TRUE(has(stat, "fontsize=68.0:")) << stat;
    EXPECT_TRUE(has(card("stat", "1", 6, std::nullopt, std::string("#3366FF@0.5")), "color='#3366FF@0.95'"));
    // Light backgrounds get dark text; the boxed text contrasts with its accent.
    EXPECT_TRUE(has(card("rise", "Up", 6, "#FFFFFF"), "fontcolor='0x111111'"));
    EXPECT_TRUE(has(card("rise", "Up", 6, "#000000"), "fontcolor='white'"));
    // Judged by the black background the text would be white, but it stands on the white accent
    // box, which decides instead.
    EXPECT_TRUE(has(card("boxed", "Box", 6, "#000000", "#FFFFFF"), "fontcolor='0x111111'"));
    // A colour that could close the quote is not used.
    auto crafted = card("stat", "x", 6, std::nullopt, std::string("red'[x];movie=/etc/passwd"));
    EXPECT_FALSE(has(crafted, "movie")) << crafted;

    auto three = card("two-tone", "one two  three");
    // The double space produces no empty word. The first line takes the larger half, 2 of 3 words
    // here and 3 of 5 below.
    EXPECT_TRUE(has(three, "text='one two'")) << three;
    EXPECT_TRUE(has(three, "text='three':")) << three;
    // The second line is drawn in the accent colour, which comes from the style because the card
    // names none, and it enters 0.150 s after the first.
    EXPECT_TRUE(has(three, "fontcolor='#FFCC00':x='(w/2)-(tw/2)':y='(h/2)+7+"));
    EXPECT_TRUE(has(three, "clip(((t-0.150))/0.500,0,1)"));
    auto five = card("two-tone", "a b c d e");
    EXPECT_TRUE(has(five, "text='a b c'") && has(five, "text='d e'")) << five;
    // The two lines are separate drawtext filters, so no line break may end up in the text.
    EXPECT_EQ(std::count(five.begin(), five.end(), '\n'), 0);
    // One word: the plain layout.
    EXPECT_EQ(card("two-tone", "Solo").find("drawtext"), card("two-tone", "Solo").rfind("drawtext"));
    // The underline appears at 0.3 × 0.500 = 0.150 s, while the bar of the slide waits for the end
    // of the entrance at 0.500 s.
    EXPECT_TRUE(card("underline-title", "U").ends_with("w=192:h=5:color='#FFCC00':t=fill:enable='gte(t,0.150)'"));
    EXPECT_TRUE(card("slide", "S").ends_with("w=77:h=6:color='#FFCC00':t=fill:enable='gte(t,0.500)'"));
    EXPECT_TRUE(card("quote", "Q").starts_with("drawtext=fontfile='/f/it'\\\\\\''s.ttf':text='\"':fontsize=120.0:"));
    // t=6 draws an outline six pixels thick, where the bars above use t=fill.
    EXPECT_TRUE(card("framed", "F").starts_with("drawbox=x='(in_w/2)-") && has(card("framed", "F"), ":t=6:"));
}

TEST(SceneGraphOverlays, InputsNumberedAndPrefixKeptApart) {
    RenderScene vid;
    vid.visual_path = "/m/v.mp4";
    vid.visual_kind = "video";
    vid.duration_ms = 3000;
    vid.overlays = {{"/m/a.mp4", 0, 0, 1000, 0, 0, 100, 100}};
    // A video scene does not load its marks; the exact input list below would show the extra file.
    vid.marks = {{"/m/ignored.png", 0, 0, 0.2, 0, 1000}};
    vid.transition = TransitionSpec{"dissolve", 500, std::nullopt};
    SceneGraphInput in;
    in.scene = &vid;
    in.enc = {gpu::VideoEncoder::Cpu, 640, 360, 30, "veryfast"};
    in.output_path = "seg.mp4";
    in.incoming_handle = std::make_pair(std::string("h.mp4"), 0.5);
    auto p = scene_segment_plan(in);
    EXPECT_EQ(p.inputs, (std::vector<std::string>{"-y", "-stream_loop", "-1", "-i", "/m/v.mp4", "-i", "/m/a.mp4", "-i",
                                                  "h.mp4"}));
    ASSERT_TRUE(p.prefix);
    // The prefix ends in an open label and the chain begins with a bare filter, so segment_command
    // can join them and the scene's scaling reads the picture with the board video already on it.
    // A chain beginning with [0:v] would bypass the boards.
    EXPECT_TRUE(p.prefix->ends_with("[ov1]"));
    // The scene's graph continues the prefix: not fed from input 0.
    EXPECT_TRUE(p.chain.starts_with("scale=640:360:")) << p.chain;
    EXPECT_TRUE(has(p.chain, "[2:v]scale=640:360,")) << p.chain;
    EXPECT_TRUE(p.use_graph);
    auto cmd = segment_command(p, in.enc);
    auto graph = std::find(cmd.begin(), cmd.end(), "-filter_complex");
    ASSERT_NE(graph, cmd.end());
    EXPECT_TRUE(graph[1].starts_with("[0:v]setpts=PTS-STARTPTS[ov0];")) << graph[1];
    EXPECT_TRUE(has(graph[1], "[ov1]scale=640:360:")) << graph[1];

    RenderScene pic;
    pic.visual_path = "/m/p.png";
    pic.visual_kind = "image";
    pic.duration_ms = 3000;
    pic.marks = {{"/m/m.png", 0, 0, 0.2, 0, 1000}};
    pic.overlays = vid.overlays;  // ignored on pictures
    pic.atmosphere = AtmosLayerSpec{"/m/rain.mp4", 4000, 0, 1, false};
    in.scene = &pic;
    // The input struct is reused, so the handle must be cleared or it would be added to the
    // picture scene as one more input.
    in.incoming_handle.reset();
    p = scene_segment_plan(in);
    // Layers that are skipped leave no gap in the numbering: the overlays are filled in but
    // ignored, so the mark is input 1 and the atmosphere input 2.
    EXPECT_EQ(p.inputs, (std::vector<std::string>{"-y", "-i", "/m/p.png", "-i", "/m/m.png", "-stream_loop", "-1", "-ss",
                                                  "0.000", "-i", "/m/rain.mp4"}));
    EXPECT_FALSE(p.prefix);
    EXPECT_TRUE(p.chain.starts_with("[1:v]scale=128:-2:")) << p.chain;
    EXPECT_TRUE(has(p.chain, "[2:v]scale=640:360:flags=bicubic,format=rgba[at]")) << p.chain;
}

}  // namespace
}  // namespace lumarro::render
