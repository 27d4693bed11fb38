// Filter-text pieces: escaping, colours and their injection checks, light and
// zoom pieces, transition kinds, seeks, narration inputs and time parsing.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <cmath>

#include "encoders/catalogue.hpp"
#include "render/filters.hpp"

namespace lumarro::render {
namespace {

// Checks the small helpers whose text and numbers are put together into filter graphs and ffmpeg
// commands: escaping, expressions, colours, look chains, light effects, narration inputs, timing
// and encoder settings. The tests call a helper with literal values and compare what it returns,
// and they share no state, so they can run in any order. Two helpers decide what text from outside
// may enter a graph: safe_colour swaps an unsuitable colour for a fallback, while check_look_chain
// refuses the whole chain with a message. The other cases mostly pin limits, rounding and the
// handling of unknown names.
TEST(FilterPath, EscapesBackslashColonAndApostrophe) {
    EXPECT_EQ(escape_filter_path("/tmp/a b/captions.ass"), "/tmp/a b/captions.ass");
    // An unescaped colon would end the option's value and start the next option.
    EXPECT_EQ(escape_filter_path("C:/x"), "C\\:/x");
    // The value is meant to stand in single quotes: the apostrophe closes the quote, follows as an
    // escaped character that survives two rounds of parsing, and the quote opens again.
    EXPECT_EQ(escape_filter_path("/w/it's"), "/w/it'\\\\\\''s");
    EXPECT_EQ(escape_filter_path("/w/a\\b"), "/w/a\\\\b");
}

// Backslashes have to be escaped before the other characters, or those added for the percent sign
// and the colon would be doubled in turn. The percent sign needs escaping because drawtext expands
// sequences that start with it.
TEST(Drawtext, EscapesInOrder) {
    EXPECT_EQ(escape_drawtext("50% : it's"), "50\\\\\\% \\: it'\\\\\\''s");
    EXPECT_EQ(escape_drawtext("a\\b"), "a\\\\\\\\b");
}

TEST(Expressions, EaseMotionAndFontFit) {
    // The length 0.01 is raised to 0.050, which also keeps the division away from zero. The curve
    // is 3u² - 2u³ with u clipped to 0..1, so the value rests at 0 before the start and at 1 after
    // the end.
    EXPECT_EQ(ease_expr("(t-1.000)", 0.01),
              "(3*pow(clip(((t-1.000))/0.050,0,1),2)-2*pow(clip(((t-1.000))/0.050,0,1),3))");
    auto [x, y] = motion_offsets("fade-up", "T", 0.4, "E", 1920, 1080);
    EXPECT_EQ(x, "0");
    // The text starts 86 pixels low, 8 % of 1080 rounded, and reaches its place as E goes from 0
    // to 1.
    EXPECT_EQ(y, "(86*(1-E))");
    // An unknown preset gives no movement at all rather than an error.
    EXPECT_EQ(motion_offsets("bounce", "T", 0.4, "E", 1920, 1080), std::make_pair(std::string("0"), std::string("0")));
    EXPECT_EQ(motion_offsets("slide-right", "T", 0.4, "E", 1000, 100).first, "(-140*(1-E))");
    // A Latin letter counts as 0.6 em: 40 letters are 24 em, and 88 % of 1080 pixels is 950.4, so
    // 950.4 / 24 = 39.6.
    EXPECT_NEAR(fit_font_size(100, std::string(40, 'a'), 1080), 39.6, 1e-9);
    // 200 letters would need 7.92 pixels; the size stops at 12 and the text may then run wider
    // than the limit.
    EXPECT_DOUBLE_EQ(fit_font_size(100, std::string(200, 'a'), 1080), 12);
    // Fitting only shrinks: a short text keeps the size asked for.
    EXPECT_DOUBLE_EQ(fit_font_size(20, "hi", 1080), 20);
    // Chinese and Japanese characters are a whole em wide, not 0.6: twenty
    // of them fit 88 % of 1080 pixels at 47.52 pixels.
    std::string han;
    for (int i = 0; i < 20; ++i) han += "字";
    EXPECT_NEAR(fit_font_size(100, han, 1080), 47.52, 1e-9);
    // Two letters and two wide characters make 2 × 0.6 + 2 = 3.2 em. The large requested size
    // keeps it from being the limit here.
    EXPECT_NEAR(fit_font_size(1000, "ab字字", 1080), 1080 * 0.88 / 3.2, 1e-9);
    // ffmpeg's own VP9 decoder drops the transparency of such clips, so libvpx is named for this
    // extension in whatever case it is written.
    EXPECT_EQ(input_decoder_args("/m/Clip.WEBM"), (std::vector<std::string>{"-c:v", "libvpx-vp9"}));
    EXPECT_TRUE(input_decoder_args("/m/clip.mp4").empty());
}

TEST(RealText, ShortestWithoutExponent) {
    EXPECT_EQ(real_text(0.5), "0.5");
    EXPECT_EQ(real_text(1.0), "1");
    // The usual shortest form would be 1e-05; plain digits are asked for instead.
    EXPECT_EQ(real_text(0.00001), "0.00001");
    EXPECT_EQ(real_text(-0.25), "-0.25");
}

TEST(Colours, HexParsingCardBackgroundAndTextColour) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"#1a2B3c", true},   {"0x1A2B3C", true},  {"1a2b3c", true}, {" #1A2B3C ", true}, {"#1A2B3C80", false},
                 {"0X1A2B3C", false}, {"##1A2B3C", false}, {"#FFF", false},  {"white", false}};
    // Exactly six digits count, after an optional # or lower-case 0x and with blanks around them
    // removed. Eight digits with alpha are refused here, though safe_colour lets them through.
    for (auto& c : cases) EXPECT_EQ(parse_hex_colour(c.text).has_value(), c.ok) << c.text;
    EXPECT_EQ(card_background(std::string("#ffcc00"), ""), "0xFFCC00");
    // Without a background of its own the card takes a dark tint of the second colour: red lifts
    // only the red byte, from 0x0F to 0x1C, compared with the neutral colour on the next line.
    EXPECT_EQ(card_background(std::nullopt, "#FF0000"), "0x1C1116");
    // When neither colour can be read, the neutral dark colour is used.
    EXPECT_EQ(card_background(std::string("navy"), "nope"), "0x0F1116");
    EXPECT_EQ(text_colour_on("0xFFCC00"), "0x111111");
    // For greys the switch lies between 160 and 161: up to A0 the text is white, from A1 on it is
    // dark.
    EXPECT_EQ(text_colour_on("#A0A0A0"), "white");
    EXPECT_EQ(text_colour_on("#A1A1A1"), "0x111111");
}

TEST(Colours, OnlyColourFormsReachTheGraph) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"#FFCC00", "#FFCC00"},
        {"#FFCC0080", "#FFCC0080"},
        {"0xffcc00", "0xffcc00"},
        {" white ", "white"},
        {"red@0.5", "red@0.5"},
        {"#FFCC00@0.25", "#FFCC00@0.25"},
        {"white':x=0[v];movie=/etc/passwd[m];[v][m]overlay", "FALLBACK"},
        {"red@0.5'", "FALLBACK"},
        {"#FFCC0", "FALLBACK"},
        {"", "FALLBACK"},
        {"re d", "FALLBACK"},
        {"white@", "FALLBACK"},
    };
    // The result is the trimmed text with its case kept, or the fallback as a whole; a colour with
    // something extra behind it is not cut down to its valid part.
    for (auto& c : cases) EXPECT_EQ(safe_colour(c.text, "FALLBACK"), c.expected) << c.text;
}

TEST(LookChain, AcceptsTheColourFiltersOfTheLooks) {
    // The texts the interface's look table produces.
    const char* accepted[] = {
        "curves=all='0/0 0.25/0.2 0.75/0.82 1/1',eq=contrast=1.08:saturation=0.9",
        "colorbalance=rs=-0.08:bs=0.1:rh=0.08:bh=-0.06,curves=r='0/0 1/0.95':b='0/0.03 1/1'",
        "hue=s=0,eq=contrast=1.15:brightness=-0.02",
        "unsharp=5:5:0.6",
        "format=yuv420p,vignette=angle=0.7480,noise=c0s=9:c0f=t+u",
        "format=yuv420p,drawbox=x=0:y=0:w=iw:h=132:color=black:t=fill,"
        "drawbox=x=0:y=ih-132:w=iw:h=132:color=black:t=fill",
        "eq=contrast=1.1:saturation=1.2,curves=preset=vintage",
        "colorbalance=rs=0.1,vignette=PI/5",
        "hue=s=0.8,unsharp",
    };
    // Together these show the permitted value forms: numbers, positional values, names such as
    // vintage, quoted point lists and simple expressions such as PI/5, iw or t+u.
    for (auto* c : accepted) EXPECT_TRUE(check_look_chain(c)) << c;
    // Nothing to apply is nothing to refuse.
    EXPECT_TRUE(check_look_chain(""));
    EXPECT_TRUE(check_look_chain("  "));
}

TEST(LookChain, RefusesEverythingElse) {
    struct Case {
        const char* chain;
        const char* word;  // the name the refusal quotes; "" for the statement sentence
    };
    // The chain is read from left to right and the first unsuitable part is quoted, which is why
    // the row with MOVIE reports the quoted number before it. The rows for eq also show that a
    // fifth positional value, or a positional value after a named one, is refused.
    const Case refused[] = {
        {"eq=contrast=1.1;movie=/etc/passwd", ""},
        {"null[x];[x]null", ""},
        {"lut3d=/home/u/.ssh/id_rsa", "lut3d"},
        {"curves=psfile=/etc/passwd", "psfile"},
        {"curves=plot=/tmp/out.json", "plot"},
        {"drawtext=textfile=/etc/shadow", "drawtext"},
        {"amovie=x.wav", "amovie"},
        {"eq,sendcmd=f=cmds.txt", "sendcmd"},
        {"ladspa=file=evil", "ladspa"},
        {"eq=contrast='1':x=1,MOVIE=a", "'1'"},
        // Filters with file options of their own, outside the looks' set.
        {"vidstabdetect=result=/any/path", "vidstabdetect"},
        {"removelogo=f=/etc/passwd", "removelogo"},
        {"lutyuv=y='clip(val*1.1,0,255)'", "lutyuv"},
        // Values that are not plain numbers, names or point lists.
        {"eq=contrast=1.1:saturation=/etc/passwd'", "/etc/passwd'"},
        {"curves=all='0/0 1/1':r=0/0", "0/0"},
        {"drawbox=color=black:t=fill:x=$(id)", "$(id)"},
        {"eq=1:2:3:4:5", "5"},
        {"eq=contrast=1:1", "1"},
        // ffmpeg drops quotes and backslash escapes from filter and option
        // names before it looks them up, so a name split by either is still
        // that name.
        {"drawtext=textf\\ile=/etc/shadow", "\\"},
        {"eq,mo\\vie=/etc/passwd", "\\"},
        {"eq,'mo'vie=/etc/passwd", "'mo'vie"},
        {"curves=p'sfi'le=/etc/passwd", "p'sfi'le"},
        {"eq,,hue", ""},
    };
    for (const auto& c : refused) {
        auto r = check_look_chain(c.chain);
        // This has to stop the test, because a result that was accepted holds no error to read
        // below.
        ASSERT_FALSE(r) << c.chain;
        // Rows with an empty word check only that the chain is refused, not the sentence.
        if (*c.word) {
            EXPECT_EQ(r.error(), fmt::format("The colour look can't be used: \"{}\" reads or writes files.", c.word))
                << c.chain;
        }
    }
}

TEST(LightPieces, TimingLeakGlowBlendAndZoom) {
    // Kinds are matched by exact case, so "Leak" on the next line has no timing.
    EXPECT_EQ(light_timing("leak"), std::make_pair(0.25, 0.65));
    EXPECT_FALSE(light_timing("Leak"));
    EXPECT_FALSE(light_timing("sparkle"));
    // The gradient is built at half height and twice the width of the crop, so the 960 pixel
    // window can slide across it. The offset stops at 1920 - 960 = 960, which keeps the window
    // inside; here it is there from the first frame, as 0.1 × 13440 = 1344.
    std::string leak = leak_source(4, 1920, 1080, 30, 1.5, 0.1, 0.0);
    EXPECT_TRUE(leak.starts_with("gradients=s=1920x540:r=30:d=1.500:c0=0xFFD6EC:c1=0xFF4F9A:c2=0x7A1FA2:")) << leak;
    EXPECT_NE(leak.find("x0=700:y0=199:x1=1497:y1=540,crop=960:540:'min(960,(0.100+t)*13440.00)':0"), std::string::npos)
        << leak;
    // Half of 1082 is 541, raised to the even 542, and this variant slides in the opposite
    // direction, stopping at 0.
    EXPECT_NE(leak_source(3, 1082, 1080, 30, 1, 0, 1).find("crop=542:540:'max(0,542-"), std::string::npos);
    // The blur grows with the width, about 0.029 per pixel, and does not fall below 1.0.
    EXPECT_EQ(glow_chain(20), "gblur=sigma=1.0,exposure=exposure=0.6,format=gbrp");
    EXPECT_EQ(glow_chain(1920), "gblur=sigma=55.7,exposure=exposure=0.6,format=gbrp");
    EXPECT_TRUE(screen_blend("B", "li", "L", 0.5, true).ends_with(":all_opacity=0.500:eof_action=pass"));
    // Both pictures are converted to RGB first, since screening the colour planes of YUV would
    // shift the hues. The second argument becomes the prefix of the labels, so two blends in one
    // graph need different prefixes.
    EXPECT_EQ(screen_blend("B", "lo", "L", 0.5, false),
              "B,format=gbrp[lob];L[loo];[lob][loo]blend=all_mode=screen:all_opacity=0.500");
    // The corners mark the part of the source to show, 1/z of the frame around its centre: at zoom
    // 2 a 1920 pixel frame shows 480 to 1440. The expression is evaluated per frame, so z may
    // change over time.
    EXPECT_EQ(perspective_zoom("z"),
              "perspective=x0='((W-(W/z))/2)':y0='((H-(H/z))/2)':x1='((W-(W/z))/2)+(W/z)':y1='((H-(H/z))/2)':"
              "x2='((W-(W/z))/2)':y2='((H-(H/z))/2)+(H/z)':x3='((W-(W/z))/2)+(W/z)':y3='((H-(H/z))/2)+(H/z)':"
              "sense=source:eval=frame:interpolation=linear");
    EXPECT_EQ(rectangle_view("x", "y", "w", "h", true),
              "perspective=x0='x':y0='y':x1='x+w':y1='y':x2='x':y2='y+h':x3='x+w':y3='y+h':"
              "sense=source:eval=frame:interpolation=cubic");
    EXPECT_TRUE(is_handle_transition("dissolve"));
    // A dissolve needs a handle but no clip, so the two questions have to be asked separately.
    EXPECT_FALSE(is_clip_transition("dissolve"));
    EXPECT_TRUE(is_clip_transition("ink"));
    EXPECT_FALSE(is_handle_transition("Ink"));
}

TEST(NarrationInputs, SeekVolumeAndBlankPaths) {
    EXPECT_TRUE(seek_args(0).empty());
    EXPECT_EQ(seek_args(1500), (std::vector<std::string>{"-ss", "1.500"}));
    // The blank path is dropped, so b.wav moves up to index 1 and the later entries shift with it.
    auto in = narration_inputs({{"a.wav", 10, 0, 1.0, ""},
                                {"   ", 0, 0, 1.0, ""},
                                {"b.wav", 20, 1500, 0.999, ""},
                                {"c.wav", 30, 0, 3.5, ""},
                                {"d.wav", 99999999, 0, -1, ""}});
    ASSERT_EQ(in.size(), 4u);
    // A volume of exactly 1 adds no filter, while 0.999 does; values outside 0 to 2 are limited to
    // that range.
    EXPECT_FALSE(in[0].volume_filter);
    EXPECT_EQ(in[1].path, "b.wav");
    EXPECT_EQ(in[1].seek, (std::vector<std::string>{"-ss", "1.500"}));
    EXPECT_EQ(in[1].volume_filter, "volume=0.999");
    EXPECT_EQ(in[2].volume_filter, "volume=2.000");
    EXPECT_EQ(in[3].volume_filter, "volume=0.000");
    EXPECT_EQ(in[3].start_ms, 99999999u);
}

TEST(ChunkTiming, FrameWindowsAndClockTimes) {
    // At 30 fps 1010 ms is frame 30.3 and 1020 ms is 30.6, giving 30 to 31. An empty range still
    // gets one frame.
    auto w = frame_windows({{1000, 2000}, {1010, 1020}, {0, 0}}, 30);
    EXPECT_EQ(w, (std::vector<std::pair<uint64_t, uint64_t>>{{30, 60}, {30, 31}, {0, 1}}));
    EXPECT_EQ(frame_windows({{0, 1000}}, 29.97)[0], std::make_pair(uint64_t(0), uint64_t(30)));
    EXPECT_EQ(parse_clock_seconds("0:00:05.25"), 5.25);
    // 1 × 3600 + 2 × 60 + 3.5 = 3723.5.
    EXPECT_EQ(parse_clock_seconds("1:02:03.50"), 3723.5);
    EXPECT_EQ(parse_clock_seconds(" 0:00:01.00 "), 1.0);
    // A fourth field is ignored, but fewer than three fields or one that is not a number give no
    // value.
    EXPECT_EQ(parse_clock_seconds("0:00:05:99"), 5.0);
    EXPECT_FALSE(parse_clock_seconds("00:05.25"));
    EXPECT_FALSE(parse_clock_seconds(""));
    EXPECT_FALSE(parse_clock_seconds("0:xx:05"));
}

TEST(Encoders, CatalogueAndArguments) {
    using gpu::VideoEncoder;
    // The rate is 0.15 bits per pixel: 1080 × 1920 × 30 × 0.15 is 9331k, the maximum is 1.5 times
    // and the buffer twice that, with fractions cut off. The key frame distance is two seconds of
    // frames. The preset passed in does not reach this encoder.
    auto nv = gpu::encoder_args(VideoEncoder::Nvenc, 1080, 1920, 30, "fast");
    EXPECT_EQ(nv,
              (std::vector<std::string>{"-c:v",     "h264_nvenc", "-preset", "medium",   "-rc",    "vbr",        "-b:v",
                                        "9331k",    "-maxrate",   "13996k",  "-bufsize", "18662k", "-profile:v", "main",
                                        "-pix_fmt", "yuv420p",    "-bf",     "0",        "-g",     "60"}));
    EXPECT_EQ(gpu::encoder_args(VideoEncoder::NvencOld, 1080, 1920, 30, "fast"), nv);
    // The formula gives 1036k for this size, which is raised to the minimum of 1500k.
    EXPECT_EQ(gpu::encoder_args(VideoEncoder::QsvBasic, 640, 360, 30, "x"),
              (std::vector<std::string>{"-c:v", "h264_qsv", "-b:v", "1500k", "-pix_fmt", "nv12"}));
    // Here the formula gives about 74650k, which is limited to 60000k.
    EXPECT_EQ(gpu::encoder_args(VideoEncoder::VideoToolbox, 3840, 2160, 60, "x")[5], "60000k");
    // A frame rate of 0 still yields a key frame distance of 2, not 0.
    EXPECT_EQ(gpu::encoder_args(VideoEncoder::NvencBasic, 640, 360, 0, "x"),
              (std::vector<std::string>{"-c:v", "h264_nvenc", "-b:v", "1500k", "-pix_fmt", "yuv420p", "-g", "2"}));
    // x264 works by constant quality instead of a bit rate, so the frame size has no effect, and
    // this is where the preset passed in is used.
    EXPECT_EQ(gpu::encoder_args(VideoEncoder::Cpu, 9999, 9999, 60, "veryfast"),
              (std::vector<std::string>{"-c:v", "libx264", "-preset", "veryfast", "-crf", "20", "-pix_fmt", "yuv420p",
                                        "-threads", "0"}));
    EXPECT_EQ(gpu::encoder_from_id("nvenc-old"), VideoEncoder::NvencOld);
    EXPECT_FALSE(gpu::encoder_from_id("NVENC"));
    // "auto" is a preference and not an encoder, so it has a label below but no encoder value.
    EXPECT_FALSE(gpu::encoder_from_id("auto"));
    EXPECT_EQ(gpu::preference_label("vaapi"), "VA-API");
    EXPECT_EQ(gpu::preference_label("auto"), "Automatic");
    EXPECT_EQ(gpu::preference_label("whatever"), "Automatic");
    EXPECT_EQ(gpu::encoder_label(VideoEncoder::Cpu), "CPU (x264)");
    EXPECT_FALSE(gpu::encoder_is_hardware(VideoEncoder::Cpu));
}

}  // namespace
}  // namespace lumarro::render
