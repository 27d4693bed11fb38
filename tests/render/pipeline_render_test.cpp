// End-to-end renders through the render_video command with real ffmpeg and
// generated media: the picture, sound and captions of the result, progress
// events, cancel, chunked compositing and folded sound lists.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "commands/command_context.hpp"
#include "commands/render.hpp"
#include "encoders/status.hpp"
#include "fakes/fake_ffmpeg.hpp"
#include "json/value.hpp"
#include "platform/process.hpp"
#include "render/scene_stream.hpp"
#include "settings/settings.hpp"
#include "support/call.hpp"
#include "support/scoped_env.hpp"
#include "support/slowdown.hpp"

namespace lumarro {
namespace {

namespace fs = std::filesystem;
using testing::call;

std::string run_tool(const std::string& tool, const std::vector<std::string>& args) {
    auto program = platform::find_program(tool);
    if (!program) ADD_FAILURE() << tool << " not found";
    auto out = platform::run_process(*program, args);
    if (!out || !out->status.success()) {
        ADD_FAILURE() << tool << " failed: " << (out ? out->err : out.error());
        return {};
    }
    return out->out;
}

void ffmpeg(std::vector<std::string> args) {
    args.insert(args.begin(), {"-v", "error", "-y"});
    run_tool("ffmpeg", args);
}

// A render with its own workspace (in a folder whose name holds an apostrophe
// and a colon, which every graph and list must survive), a fonts folder and
// settings of its own that pin the CPU encoder.
struct RenderApp : testing::TestApp {
    fs::path media = dir / "media";
    fs::path workspace = dir / "it's: work";
    RenderApp() {
        fs::create_directories(media);
        fs::create_directories(workspace);
        setenv("XDG_RUNTIME_DIR", workspace.c_str(), 1);
        fs::create_directories(dir / "resources" / "fonts");
        std::error_code ec;
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dir / "resources" / "fonts" / "DejaVuSans.ttf",
                      ec);
        fs::create_directories(dir / "data");
        forget_app_data_dir();
        record_app_data_dir(dir / "data");
        gpu::encoder_status_reset();
        EXPECT_TRUE(settings_set("gpuPreference", "cpu"));
    }
    ~RenderApp() {
        gpu::encoder_status_reset();
        forget_app_data_dir();
        if (saved_runtime_dir)
            setenv("XDG_RUNTIME_DIR", saved_runtime_dir->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    std::optional<std::string> saved_runtime_dir =
        getenv("XDG_RUNTIME_DIR") ? std::optional<std::string>(getenv("XDG_RUNTIME_DIR")) : std::nullopt;
    fs::path segments() const { return workspace / "lumarro" / "segments"; }
    std::string m(const std::string& name) const { return (media / name).string(); }
};

nlohmann::json probe(const fs::path& file) {
    std::string out = run_tool("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                                           "stream=codec_type,codec_name,width,height,r_frame_rate,nb_read_frames,"
                                           "sample_rate,channels,duration",
                                           "-of", "json", file.string()});
    return nlohmann::json::parse(out.empty() ? "{}" : out);
}

// One frame as 8-bit grey pixels.
std::string grey_frame(const fs::path& file, double t, int w, int h) {
    std::string out =
        run_tool("ffmpeg", {"-v", "error", "-ss", fmt::format("{:.3f}", t), "-i", file.string(), "-frames:v", "1", "-f",
                            "rawvideo", "-pix_fmt", "gray", "-s", fmt::format("{}x{}", w, h), "-"});
    EXPECT_EQ(out.size(), size_t(w * h));
    return out;
}

// The share of pixels of a band of rows that differ clearly between two frames.
double changed_share(const std::string& a, const std::string& b, int w, int row0, int row1) {
    int changed = 0;
    for (int y = row0; y < row1; ++y)
        for (int x = 0; x < w; ++x)
            if (std::abs(int(uint8_t(a[y * w + x])) - int(uint8_t(b[y * w + x]))) > 40) ++changed;
    return double(changed) / double((row1 - row0) * w);
}

// The level of one frequency in a time window of the mixed sound (Goertzel).
double tone_level(const std::vector<float>& pcm, double freq, double t0, double t1) {
    size_t a = size_t(t0 * 44100), b = std::min(pcm.size(), size_t(t1 * 44100));
    double k = 2 * std::cos(2 * M_PI * freq / 44100), s1 = 0, s2 = 0;
    for (size_t i = a; i < b; ++i) {
        double s = pcm[i] + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - k * s1 * s2) / double(b - a);
}

std::vector<float> mono_pcm(const fs::path& file) {
    std::string raw =
        run_tool("ffmpeg", {"-v", "error", "-i", file.string(), "-ac", "1", "-ar", "44100", "-f", "f32le", "-"});
    std::vector<float> pcm(raw.size() / 4);
    std::memcpy(pcm.data(), raw.data(), pcm.size() * 4);
    return pcm;
}

double integrated_loudness(const fs::path& file) {
    auto program = platform::find_program("ffmpeg");
    auto out = platform::run_process(*program, {"-nostats", "-i", file.string(), "-af", "ebur128", "-f", "null", "-"});
    EXPECT_TRUE(out.has_value());
    auto at = out->err.rfind("I:");
    EXPECT_NE(at, std::string::npos);
    return std::strtod(out->err.c_str() + at + 2, nullptr);
}

const char* kCaption = R"({"enabled":true,"font":"DejaVu Sans","size":64,"color":"#FFFFFF","outlineColor":"#000000",
  "outlineSize":3,"position":"bottom","wordsPerCaption":3,"highlightCurrentWord":true,"highlightStyle":"color",
  "highlightColor":"#FFCC00","highlightBgColor":"#000000"})";

// Four scenes: a picture with a camera move, a looped 0.6 s video, a colour
// scene and a captioned picture; narration with pauses; music ducked under it.
std::string main_request(RenderApp& app, const std::string& out) {
    ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=960x540", "-frames:v", "1", app.m("pic.png")});
    ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=640x360:r=30:d=0.6", "-c:v", "libx264", "-pix_fmt", "yuv420p",
            app.m("loop.mp4")});
    // Voice (300 Hz) on for 1.5 s of every 3 s; music at 3000 Hz.
    ffmpeg({"-f", "lavfi", "-i", "aevalsrc='0.5*sin(2*PI*300*t)*lt(mod(t,3),1.5)':s=44100:d=5.7", app.m("voice.wav")});
    ffmpeg({"-f", "lavfi", "-i", "aevalsrc='0.2*sin(2*PI*3000*t)':s=44100:d=2", app.m("music.wav")});
    return fmt::format(R"({{"req":{{"fps":30,"width":640,"height":360,"outPath":"{}","scenes":[
      {{"visualPath":"{}","visualKind":"image","durationMs":1000,
        "kenBurns":{{"startZoom":1,"endZoom":1.3,"startX":0.2,"endX":0.8}}}},
      {{"visualPath":"{}","visualKind":"video","durationMs":1200}},
      {{"visualKind":"image","durationMs":1000,"graphic":{{"template":"statement","text":"Hi","accentColor":"#3366FF"}}}},
      {{"visualPath":"{}","visualKind":"image","durationMs":2500,
        "words":[{{"word":"Hello","startMs":500,"endMs":1100}},{{"word":"world.","startMs":1100,"endMs":2000}}]}}],
      "caption":{},"narration":{{"path":"{}"}},"music":{{"path":"{}","volume":0.5,"duck":0.9}},"loudness":true}}}})",
                       out, app.m("pic.png"), app.m("loop.mp4"), app.m("pic.png"), kCaption, app.m("voice.wav"),
                       app.m("music.wav"));
}

// The settings x264 wrote into a video file ("" when it holds none).
std::string x264_settings(const fs::path& file) {
    std::string bytes = testing::read_file(file);
    auto at = bytes.find("x264 - core");
    if (at == std::string::npos) return "";
    return bytes.substr(at, bytes.find('\0', at) - at);
}

// The video files of a folder that hold a lossy encode (anything but x264 at
// quantiser 0), by name.
std::set<std::string> lossy_videos(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& f : fs::directory_iterator(folder)) {
        auto ext = f.path().extension();
        if (ext != ".mp4" && ext != ".mkv" && ext != ".mov") continue;
        std::string settings = x264_settings(f.path()) + " ";
        if (settings.find(" rc=cqp ") == std::string::npos || settings.find(" qp=0 ") == std::string::npos)
            names.insert(f.path().filename().string());
    }
    return names;
}

// A digest of a file's video packets as stored (equal only for a copy).
std::string video_packets(const fs::path& file) {
    return run_tool("ffmpeg", {"-v", "error", "-i", file.string(), "-map", "0:v", "-c", "copy", "-f", "md5", "-"});
}

int phase_rank(const std::string& phase) {
    static const std::vector<std::string> order{"prepare", "scenes", "concat", "layers", "captions", "audio"};
    return int(std::find(order.begin(), order.end(), phase) - order.begin());
}

TEST(RenderPipeline, MainRoadToAPlayableMp4) {
    RenderApp app;
    const fs::path out = app.dir / "out.mp4";
    auto answer = call(app.dispatcher, "render_video", main_request(app, out.string()), std::chrono::minutes(10));
    ASSERT_TRUE(answer.ok) << answer.text;
    EXPECT_EQ(answer.text, nlohmann::json(out.string()).dump());
    EXPECT_FALSE(fs::exists(out.string() + ".part"));

    // One H.264 stream at the size and rate with every scene's frames, one AAC stream.
    auto info = probe(out);
    ASSERT_EQ(info["streams"].size(), 2u) << info.dump();
    const auto& v = info["streams"][0];
    const auto& a = info["streams"][1];
    EXPECT_EQ(v["codec_name"], "h264");
    EXPECT_EQ(v["width"], 640);
    EXPECT_EQ(v["height"], 360);
    EXPECT_EQ(v["r_frame_rate"], "30/1");
    EXPECT_EQ(v["nb_read_frames"], "171");  // 30 + 36 + 30 + 75
    EXPECT_EQ(a["codec_name"], "aac");
    EXPECT_EQ(a["sample_rate"], "44100");
    EXPECT_EQ(a["channels"], 2);
    EXPECT_NEAR(std::stod(a["duration"].get<std::string>()), 5.7, 0.05);

    EXPECT_NEAR(integrated_loudness(out), -14.0, 1.5);

    // The music is lower while the voice speaks than in the pause after it.
    auto pcm = mono_pcm(out);
    double under_voice = tone_level(pcm, 3000, 0.6, 1.4);
    double in_pause = tone_level(pcm, 3000, 2.4, 2.95);
    EXPECT_GT(in_pause, 2.0 * under_voice) << under_voice << " " << in_pause;
    EXPECT_GT(tone_level(pcm, 300, 0.6, 1.4), 5 * tone_level(pcm, 300, 2.0, 2.9));

    // Captions: against the same video rendered without them, the picture
    // changes only in the bottom band and only while a caption shows.
    const fs::path combined = app.dir / "plain.mp4";
    std::string plain = main_request(app, combined.string());
    plain.replace(plain.find(R"("enabled":true)"), 14, R"("enabled":false)");
    const size_t events_before = app.host.events().size();
    const auto grants = app.host.grants();
    ASSERT_TRUE(call(app.dispatcher, "render_video", plain, std::chrono::minutes(10)).ok);
    auto quiet_out = grey_frame(out, 0.5, 640, 360), quiet_in = grey_frame(combined, 0.5, 640, 360);
    EXPECT_LT(changed_share(quiet_out, quiet_in, 640, 0, 360), 0.002);
    auto cap_out = grey_frame(out, 4.5, 640, 360), cap_in = grey_frame(combined, 4.5, 640, 360);
    EXPECT_GT(changed_share(cap_out, cap_in, 640, 280, 345), 0.01);
    EXPECT_LT(changed_share(cap_out, cap_in, 640, 0, 240), 0.002);

    // Progress: phases in order, values never going back, ending with "Done".
    auto events = app.host.events();
    events.resize(events_before);
    int last_rank = 0;
    double last_value = 0;
    bool encoder = false;
    for (const auto& e : events) {
        if (e.name == "render://encoder") {
            encoder = true;
            EXPECT_EQ(e.payload.dump(), R"j({"label":"CPU (x264)","hardware":false,"device":null})j");
            continue;
        }
        ASSERT_EQ(e.name, "render://progress");
        int rank = phase_rank(e.payload["phase"]);
        double value = e.payload["value"];
        EXPECT_GE(rank, last_rank) << e.payload.dump();
        EXPECT_GE(value, last_value) << e.payload.dump();
        last_rank = rank;
        last_value = value;
    }
    EXPECT_TRUE(encoder);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().payload.dump(), R"({"phase":"audio","value":1.0,"message":"Done","detail":""})");
    ASSERT_FALSE(grants.empty());
    EXPECT_EQ(grants.back().path, out);
}

std::vector<int> ffmpeg_children() {
    std::vector<int> pids;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, comm, state;
        int ppid = 0;
        if (!(stat >> pid >> comm >> state >> ppid)) continue;
        if (ppid == getpid() && comm == "(ffmpeg)") pids.push_back(std::stoi(pid));
    }
    return pids;
}

// With the loudness switch on, the video lands at -14 LUFS whatever the level
// and shape of the narration: a quiet reading with sharp peaks and pauses
// (where the mix's own loudness filter falls 3 LU short), the same reading
// loud, and a steady tone.
TEST(RenderPipeline, LoudnessLandsOnTheTargetWhateverTheSource) {
    RenderApp app;
    ffmpeg({"-f", "lavfi", "-i", "color=c=gray:s=320x180:d=1", "-frames:v", "1", app.m("still.png")});
    struct Case {
        const char* name;
        const char* source;
    };
    const Case cases[] = {
        {"peaky-quiet",
         "anoisesrc=d=12:c=white:a=0.3:seed=7,lowpass=f=4000,"
         "volume='if(lt(mod(t,2.1),1.5),0.05+0.95*pow(abs(sin(t*PI*2.7)),40),0)':eval=frame"},
        {"peaky-loud",
         "anoisesrc=d=12:c=white:a=0.9:seed=7,lowpass=f=4000,"
         "volume='if(lt(mod(t,2.1),1.5),0.05+0.95*pow(abs(sin(t*PI*2.7)),40),0)':eval=frame"},
        {"tone", "sine=frequency=300:duration=12,volume=0.1"},
    };
    for (const auto& c : cases) {
        const std::string voice = app.m(std::string(c.name) + ".wav");
        ffmpeg({"-f", "lavfi", "-i", c.source, "-ar", "48000", "-ac", "1", voice});
        const fs::path out = app.dir / (std::string(c.name) + ".mp4");
        auto request = fmt::format(R"({{"req":{{"fps":10,"width":320,"height":180,"outPath":"{}","scenes":[
          {{"visualPath":"{}","visualKind":"image","durationMs":12000}}],"caption":{},"narration":{{"path":"{}"}},
          "loudness":true}}}})",
                                   out.string(), app.m("still.png"), kCaption, voice);
        auto answer = call(app.dispatcher, "render_video", request, std::chrono::minutes(10));
        ASSERT_TRUE(answer.ok) << c.name << ": " << answer.text;
        EXPECT_NEAR(integrated_loudness(out), -14.0, 1.0) << c.name;
    }
}

// At full HD the sound is mixed once the picture is done rather than beside
// it: the video still gets all of its sound, at the loudness target; and a
// render cancelled while its sound waits for the picture ends at once, with
// no ffmpeg left.
TEST(RenderPipeline, AFullHdRenderMixesItsSoundAfterThePicture) {
    RenderApp app;
    ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=2400x1350", "-frames:v", "1", app.m("pic.png")});
    ffmpeg({"-f", "lavfi", "-i", "aevalsrc='0.5*sin(2*PI*300*t)*lt(mod(t,1),0.6)':s=44100:d=40", app.m("voice.wav")});
    ffmpeg({"-f", "lavfi", "-i", "aevalsrc='0.2*sin(2*PI*3000*t)':s=44100:d=1", app.m("music.wav")});
    auto request = [&](const fs::path& out, uint64_t ms) {
        return fmt::format(R"({{"req":{{"fps":30,"width":1920,"height":1080,"outPath":"{}","scenes":[
          {{"visualPath":"{}","visualKind":"image","durationMs":{},"kenBurns":{{"startZoom":1,"endZoom":1.2}}}},
          {{"visualPath":"{}","visualKind":"image","durationMs":{},"transition":{{"kind":"dissolve","durationMs":300}}}}],
          "caption":{},"narration":{{"path":"{}"}},"music":{{"path":"{}","volume":0.4,"duck":0.8}},
          "loudness":true}}}})",
                           out.string(), app.m("pic.png"), ms, app.m("pic.png"), ms, kCaption, app.m("voice.wav"),
                           app.m("music.wav"));
    };

    const fs::path out = app.dir / "hd.mp4";
    auto answer = call(app.dispatcher, "render_video", request(out, 1000), std::chrono::minutes(10));
    ASSERT_TRUE(answer.ok) << answer.text;
    auto info = probe(out);
    ASSERT_EQ(info["streams"].size(), 2u) << info.dump();
    EXPECT_EQ(info["streams"][0]["width"], 1920);
    EXPECT_EQ(info["streams"][0]["nb_read_frames"], "60");
    EXPECT_NEAR(std::stod(info["streams"][1]["duration"].get<std::string>()), 2.0, 0.05);
    EXPECT_NEAR(integrated_loudness(out), -14.0, 1.5);

    const fs::path cancelled = app.dir / "cancelled.mp4";
    std::mutex m;
    std::condition_variable cv;
    bool encoding = false;
    app.host.on_event([&](const platform::HeadlessHost::Event& e) {
        if (e.name == "render://progress" && e.payload["phase"] == "scenes" && e.payload["value"] > 0.02) {
            std::lock_guard g(m);
            encoding = true;
            cv.notify_all();
        }
    });
    testing::Answer stopped;
    std::thread render(
        [&] { stopped = call(app.dispatcher, "render_video", request(cancelled, 20000), std::chrono::minutes(10)); });
    {
        std::unique_lock lk(m);
        ASSERT_TRUE(cv.wait_for(lk, testing::hang_guard(std::chrono::seconds(60)), [&] { return encoding; }));
    }
    EXPECT_TRUE(call(app.dispatcher, "render_cancel").ok);
    render.join();
    EXPECT_EQ(stopped.text, "cancelled");
    testing::eventually([] { return ffmpeg_children().empty(); }, std::chrono::seconds(10),
                        std::chrono::milliseconds(100));
    EXPECT_TRUE(ffmpeg_children().empty());
    EXPECT_FALSE(fs::exists(cancelled));
}

TEST(RenderPipeline, CancelStopsFfmpegAndKeepsTheEarlierFile) {
    RenderApp app;
    const fs::path out = app.dir / "keep.mp4";
    testing::write_file(out, "an earlier render");
    ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=1280x720", "-frames:v", "1", app.m("pic.png")});
    std::string scenes;
    for (int i = 0; i < 4; ++i)
        scenes += fmt::format(R"({}{{"visualPath":"{}","visualKind":"image","durationMs":20000,
                                  "kenBurns":{{"startZoom":1,"endZoom":2}}}})",
                              i ? "," : "", app.m("pic.png"));
    std::string req = fmt::format(R"({{"req":{{"fps":30,"width":1280,"height":720,"outPath":"{}","scenes":[{}],
                                     "caption":{}}}}})",
                                  out.string(), scenes, kCaption);

    std::mutex m;
    std::condition_variable cv;
    bool scene_started = false;
    app.host.on_event([&](const platform::HeadlessHost::Event& e) {
        if (e.name == "render://progress" && e.payload["phase"] == "scenes") {
            std::lock_guard g(m);
            scene_started = true;
            cv.notify_all();
        }
    });
    testing::Answer answer;
    std::thread render([&] { answer = call(app.dispatcher, "render_video", req, std::chrono::minutes(10)); });
    {
        std::unique_lock lk(m);
        ASSERT_TRUE(cv.wait_for(lk, testing::hang_guard(std::chrono::seconds(60)), [&] { return scene_started; }));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto cancelled_at = std::chrono::steady_clock::now();
    auto cancel = call(app.dispatcher, "render_cancel");
    EXPECT_TRUE(cancel.ok);
    EXPECT_EQ(cancel.text, "null");
    render.join();
    auto took = std::chrono::steady_clock::now() - cancelled_at;
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.text, "cancelled");
    // The render left would take far longer: a generous bound shows the cancel
    // stopped it, without depending on how loaded the machine is.
    EXPECT_LT(took, testing::hang_guard(std::chrono::seconds(10)));
    EXPECT_TRUE(ffmpeg_children().empty());
    EXPECT_FALSE(app.render.running());
    EXPECT_EQ(testing::read_file(out), "an earlier render");
    EXPECT_FALSE(fs::exists(out.string() + ".part"));
}

// A cancel while several scenes draw at once ends every ffmpeg of the render
// and leaves no output.
TEST(RenderPipeline, CancelWhileScenesDrawSideBySideEndsEveryChild) {
    RenderApp app;
    const fs::path out = app.dir / "parallel.mp4";
    ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=1280x720", "-frames:v", "1", app.m("pic.png")});
    // The first two scenes are drawn by graphs of their own (plain colour
    // under a dissolve), the others here (a picture under a camera move).
    std::string scenes;
    for (int i = 0; i < 6; ++i)
        scenes += fmt::format(R"({}{{{}"visualKind":"image","durationMs":30000,
                                  "transition":{{"kind":"dissolve","durationMs":500}},
                                  "kenBurns":{{"startZoom":1,"endZoom":2}}}})",
                              i ? "," : "", i < 2 ? "" : fmt::format(R"("visualPath":"{}",)", app.m("pic.png")));
    std::string req = fmt::format(R"({{"req":{{"fps":30,"width":1280,"height":720,"outPath":"{}","scenes":[{}],
                                     "caption":{}}}}})",
                                  out.string(), scenes, kCaption);
    testing::Answer answer;
    std::thread render([&] { answer = call(app.dispatcher, "render_video", req, std::chrono::minutes(10)); });
    // The encoder and at least two scene graphs at once (one on a machine
    // with too few cores to draw two).
    const size_t wanted = 1 + std::min<size_t>(render::scene_workers({.width = 1280, .height = 720}), 2);
    testing::eventually([&] { return ffmpeg_children().size() >= wanted; }, std::chrono::seconds(60),
                        std::chrono::milliseconds(100));
    EXPECT_GE(ffmpeg_children().size(), wanted);
    auto cancel = call(app.dispatcher, "render_cancel");
    EXPECT_TRUE(cancel.ok);
    render.join();
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.text, "cancelled");
    // Generous: the children were killed, only their ending may lag.
    testing::eventually([] { return ffmpeg_children().empty(); }, std::chrono::seconds(10),
                        std::chrono::milliseconds(100));
    EXPECT_TRUE(ffmpeg_children().empty());
    EXPECT_FALSE(app.render.running());
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out.string() + ".part"));
}

// A cancel stops the renders asked for before it: one sent after render_video
// was received but before its job started stops that render; one sent while
// nothing rendered does not stop the next render.
TEST(RenderPipeline, ACancelSentBeforeTheJobStartsIsKept) {
    RenderApp app;
    const fs::path out = app.dir / "early.mp4";
    const std::string req = fmt::format(
        R"({{"req":{{"fps":25,"width":160,"height":90,"outPath":"{}",
        "scenes":[{{"visualKind":"image","durationMs":800}}],"caption":{}}}}})",
        out.string(), kCaption);
    auto context = [&](std::string name, std::string_view args, uint64_t sequence) {
        return std::make_unique<CommandContext>(std::move(name), Payload(*json::parse(args)), app.host, app.render,
                                                sequence);
    };
    // The work of an earlier render, which a render that never starts leaves alone.
    testing::write_file(app.segments() / "picture.mp4", "earlier");
    auto video = context("render_video", req, 11);
    ASSERT_TRUE(commands::render_cancel(*context("render_cancel", "{}", 12)));
    auto cancelled = commands::render_video(*video);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error(), "cancelled");
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out.string() + ".part"));
    // It ended before any step: no progress, no encoder chosen, no frame drawn.
    EXPECT_TRUE(app.host.events().empty()) << app.host.events().front().name;
    EXPECT_TRUE(fs::exists(app.segments() / "picture.mp4"));

    auto rendered = commands::render_video(*context("render_video", req, 13));
    ASSERT_TRUE(rendered) << rendered.error();
    EXPECT_TRUE(fs::exists(out));
}

TEST(RenderPipeline, ChunkedCompositingAndFoldedSound) {
    RenderApp app;
    const fs::path out = app.dir / "many.mp4";
    ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=32x32", "-frames:v", "1", app.m("dot.png")});
    ffmpeg({"-f", "lavfi", "-i", "sine=f=800:d=0.2", "-ar", "44100", app.m("blip.wav")});
    std::string overlays, clips;
    for (int i = 0; i < 26; ++i)  // all over the first scene: one chunk of 26 overlays
        overlays += fmt::format(R"({}{{"path":"{}","kind":"image","startMs":{},"durationMs":300,"x":{},"y":0.5,
                                    "scale":0.05,"opacity":0.8,"fadeMs":100}})",
                                i ? "," : "", app.m("dot.png"), i * 25, 0.03 + i * 0.036);
    for (int i = 0; i < 40; ++i)
        clips += fmt::format(R"({}{{"path":"{}","startMs":{},"durationMs":150,"volume":0.5}})", i ? "," : "",
                             app.m("blip.wav"), i * 45);
    std::string req = fmt::format(R"({{"req":{{"fps":30,"width":320,"height":180,"outPath":"{}","scenes":[
        {{"visualKind":"image","durationMs":1000}},{{"visualKind":"image","durationMs":1000,
          "words":[{{"word":"Many","startMs":100,"endMs":600}}]}}],
        "caption":{},"overlays":[{}],"audioClips":[{}],
        "graphics":[{{"kind":"text","startMs":0,"durationMs":2000,"preset":"pop","x":0.5,"y":0.2,"scale":0.7,
                      "opacity":1,"text":"Title: 100%","color":"red'[x];movie=/etc/passwd"}}]}}}})",
                                  out.string(), kCaption, overlays, clips);
    auto answer = call(app.dispatcher, "render_video", req, std::chrono::minutes(10));
    ASSERT_TRUE(answer.ok) << answer.text;
    auto info = probe(out);
    ASSERT_EQ(info["streams"].size(), 2u) << info.dump();
    EXPECT_EQ(info["streams"][0]["codec_name"], "h264");
    EXPECT_EQ(info["streams"][0]["nb_read_frames"], "60");
    EXPECT_EQ(info["streams"][1]["codec_name"], "aac");
    EXPECT_NEAR(std::stod(info["streams"][1]["duration"].get<std::string>()), 2.0, 0.05);
    // Two chunks; the first drawn in two passes (24 overlays, then the rest).
    EXPECT_TRUE(fs::exists(app.segments() / "chunk_00000_000.mkv"));
    EXPECT_TRUE(fs::exists(app.segments() / "chunk_00000.mp4"));
    EXPECT_TRUE(fs::exists(app.segments() / "chunk_00001.mp4"));
    EXPECT_TRUE(fs::exists(app.segments() / "chunk_00001.ass"));
    // The scenes and the first pass are kept lossless; each frame is encoded
    // with loss once, in its chunk, and the chunks are joined as they are.
    EXPECT_EQ(lossy_videos(app.segments()), (std::set<std::string>{"chunk_00000.mp4", "chunk_00001.mp4", "stage.mp4"}));
    EXPECT_EQ(video_packets(out), video_packets(app.segments() / "stage.mp4"));
    // Forty clips folded into groups of 32 and 8.
    EXPECT_TRUE(fs::exists(app.segments() / "layers_0_00000.wav"));
    EXPECT_TRUE(fs::exists(app.segments() / "layers_0_00001.wav"));
    EXPECT_FALSE(fs::exists(app.segments() / "layers_0_00002.wav"));
    auto pcm = mono_pcm(out);
    EXPECT_GT(tone_level(pcm, 800, 0.0, 1.8), 0.01);
    // Progress through the passes and the folded groups never goes back.
    double last_value = 0;
    for (const auto& e : app.host.events()) {
        if (e.name != "render://progress") continue;
        double value = e.payload["value"];
        EXPECT_GE(value, last_value) << e.payload.dump();
        last_value = value;
    }
}

TEST(RenderPipeline, RefusesEmptyRequestsAndCraftedLooks) {
    RenderApp app;
    auto empty =
        call(app.dispatcher, "render_video",
             fmt::format(R"({{"req":{{"fps":30,"width":64,"height":64,"outPath":"x.mp4","scenes":[],"caption":{}}}}})",
                         kCaption));
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.text, "no scenes to render");
    EXPECT_TRUE(app.host.events().empty());
    auto crafted = call(app.dispatcher, "render_video",
                        fmt::format(R"({{"req":{{"fps":30,"width":64,"height":64,"outPath":"x.mp4",
                                    "scenes":[{{"visualKind":"image","durationMs":500}}],"caption":{},
                                    "look":{{"finish":"eq=contrast=1.1;movie=/etc/passwd"}}}}}})",
                                    kCaption));
    EXPECT_FALSE(crafted.ok);
    EXPECT_NE(crafted.text.find("colour look"), std::string::npos) << crafted.text;
}

TEST(RenderPipeline, TheOutputIsALocalFileAndNoLinkIsFollowed) {
    RenderApp app;
    auto render_to = [&](const std::string& out) {
        return call(app.dispatcher, "render_video",
                    fmt::format(R"({{"req":{{"fps":30,"width":64,"height":64,"outPath":"{}",
                                "scenes":[{{"visualKind":"image","durationMs":400}}],"caption":{}}}}})",
                                out, kCaption));
    };
    // Web addresses, devices, folders and relative paths are refused before
    // any work starts.
    struct Refused {
        std::string out;
        std::string sentence;
    };
    const Refused refused[] = {
        {"http://127.0.0.1:9/video.mp4",
         "The video can't be saved at \"http://127.0.0.1:9/video.mp4\": choose a full path on this computer."},
        {"video.mp4", "The video can't be saved at \"video.mp4\": choose a full path on this computer."},
        {"/dev/null", "The video can't be saved over \"/dev/null\": it is not a regular file."},
        {app.dir.path().string(),
         fmt::format("The video can't be saved over \"{}\": it is not a regular file.", app.dir.path().string())},
        {(app.dir / "no-such-folder" / "v.mp4").string(),
         fmt::format("The folder to save the video in does not exist: {}", (app.dir / "no-such-folder").string())},
    };
    for (const auto& r : refused) {
        auto answer = render_to(r.out);
        EXPECT_FALSE(answer.ok) << r.out;
        EXPECT_EQ(answer.text, r.sentence);
    }
    struct stat null_stat{};
    ASSERT_EQ(::stat("/dev/null", &null_stat), 0);
    EXPECT_TRUE(S_ISCHR(null_stat.st_mode));
    EXPECT_TRUE(app.host.events().empty());

    // A link planted where the unfinished file goes is replaced, not written
    // through; the file it points to keeps its bytes.
    const fs::path victim = app.dir / "victim.txt";
    testing::write_file(victim, "keep me");
    const fs::path out = app.dir / "video.mp4";
    fs::create_symlink(victim, out.string() + ".part");
    auto answer = render_to(out.string());
    ASSERT_TRUE(answer.ok) << answer.text;
    EXPECT_EQ(testing::read_file(victim), "keep me");
    EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(out.string() + ".part"))));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out)));
    EXPECT_FALSE(probe(out)["streams"].empty());
}

TEST(RenderPipeline, AFailedMixKeepsTheEarlierFile) {
    RenderApp app;
    const fs::path out = app.dir / "keep.mp4";
    testing::write_file(out, "an earlier render");
    // The preflight only sees that the recording is there; the mix finds it
    // holds no sound.
    testing::write_file(app.media / "voice.mp3", "this is no sound file");
    auto answer = call(app.dispatcher, "render_video",
                       fmt::format(R"({{"req":{{"fps":30,"width":64,"height":64,"outPath":"{}",
                                   "scenes":[{{"visualKind":"image","durationMs":500}}],"caption":{},
                                   "narration":{{"path":"{}"}}}}}})",
                                   out.string(), kCaption, app.m("voice.mp3")));
    EXPECT_FALSE(answer.ok);
    EXPECT_TRUE(answer.text.starts_with("ffmpeg failed (exit Some(")) << answer.text;
    EXPECT_EQ(testing::read_file(out), "an earlier render");
    EXPECT_FALSE(fs::exists(out.string() + ".part"));
}

}  // namespace
}  // namespace lumarro

namespace lumarro {
namespace {

// The mean red, green and blue of one frame.
std::array<double, 3> mean_rgb(const fs::path& file, double t, int w, int h) {
    std::string out = run_tool("ffmpeg", {"-v", "error", "-ss", fmt::format("{:.3f}", t), "-i", file.string(),
                                          "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    EXPECT_EQ(out.size(), size_t(w * h * 3));
    std::array<double, 3> sum{};
    for (size_t i = 0; i + 2 < out.size(); i += 3)
        for (int c = 0; c < 3; ++c) sum[c] += uint8_t(out[i + c]);
    for (auto& v : sum) v /= std::max<size_t>(out.size() / 3, 1);
    return sum;
}

// A red scene opening on a white flash and dissolving into a blue one that
// fades out, with a sound effect from the library (a 1 kHz tone from 0.5 s to
// 1.2 s).
TEST(RenderPipeline, SceneTransitionsAndSoundEffectsReallyAppear) {
    RenderApp app;
    const fs::path out = app.dir / "fx.mp4";
    ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=160x90", "-frames:v", "1", app.m("red.png")});
    ffmpeg({"-f", "lavfi", "-i", "color=c=blue:s=160x90", "-frames:v", "1", app.m("blue.png")});
    const fs::path library = app.dir / "resources" / "resources" / "sfx";
    fs::create_directories(library);
    testing::write_file(library / "CREDITS.txt", "tone: generated\n");
    ffmpeg({"-f", "lavfi", "-i", "sine=f=1000:d=1", "-ac", "2", "-ar", "44100", "-c:a", "pcm_s16le",
            (library / "tone.wav").string()});
    std::string req = fmt::format(R"({{"req":{{"fps":10,"width":160,"height":90,"outPath":"{}","scenes":[
        {{"visualPath":"{}","visualKind":"image","durationMs":1000,"lightIn":{{"kind":"flash","strength":1}}}},
        {{"visualPath":"{}","visualKind":"image","durationMs":1000,"fadeOutMs":300,
          "transition":{{"kind":"dissolve","durationMs":400}}}}],"caption":{},
        "sfx":{{"volume":1,"cues":[{{"file":"tone.wav","startMs":500,"durationMs":700}}]}}}}}})",
                                  out.string(), app.m("red.png"), app.m("blue.png"), kCaption);
    auto answer = call(app.dispatcher, "render_video", req, std::chrono::minutes(5));
    ASSERT_TRUE(answer.ok) << answer.text;
    // One lossy encode between the pictures and the file, cross transition
    // included: the work folder holds one lossy video, which the file copies.
    EXPECT_EQ(lossy_videos(app.segments()), std::set<std::string>{"picture.mp4"});
    EXPECT_EQ(video_packets(out), video_packets(app.segments() / "picture.mp4"));
    EXPECT_EQ(fs::file_size(app.segments() / "sfx.wav"), 44u + 4 * 88200);
    auto info = probe(out);
    ASSERT_EQ(info["streams"].size(), 2u) << info.dump();
    EXPECT_EQ(info["streams"][0]["nb_read_frames"], "20");
    auto pcm = mono_pcm(out);
    EXPECT_GT(tone_level(pcm, 1000, 0.6, 1.1), 20 * tone_level(pcm, 1000, 1.3, 1.9));
    EXPECT_GT(tone_level(pcm, 1000, 0.6, 1.1), 0.05);
    bool placing = false;
    for (const auto& e : app.host.events())
        if (e.name == "render://progress" && e.payload["message"] == "Placing sound effects…") placing = true;
    EXPECT_TRUE(placing);

    auto flash = mean_rgb(out, 0, 160, 90);
    EXPECT_GT(flash[1], 150);
    auto red = mean_rgb(out, 0.5, 160, 90), mid = mean_rgb(out, 1.2, 160, 90), blue = mean_rgb(out, 1.5, 160, 90),
         fading = mean_rgb(out, 1.9, 160, 90);
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[2], 60);
    // Half-way through the dissolve both scenes show.
    EXPECT_GT(mid[0], 60);
    EXPECT_GT(mid[2], 60);
    EXPECT_LT(mid[0], 200);
    EXPECT_GT(blue[2], 200);
    EXPECT_LT(blue[0], 60);
    // The fade-out darkens the scene's end.
    EXPECT_LT(fading[2], blue[2] - 60);
}

TEST(RenderPipeline, TheChosenHardwareEncoderFallsBackToTheCpu) {
    RenderApp app;
    // An ffmpeg whose NVENC opens in the probe but that is the real ffmpeg
    // for everything else, where NVENC cannot run on this machine.
    auto real = platform::find_program("ffmpeg");
    ASSERT_TRUE(real);
    const fs::path bin = app.dir / "bin";
    fakes::write_fake_ffmpeg(bin / "ffmpeg", {{.codec = "h264_nvenc"}}, app.dir / "calls.log", *real);
    testing::ScopedEnv path("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str());
    ASSERT_TRUE(settings_set("gpuPreference", "nvenc"));

    const fs::path out = app.dir / "nvenc.mp4";
    std::string req = fmt::format(R"({{"req":{{"fps":25,"width":160,"height":90,"outPath":"{}","scenes":[
        {{"visualKind":"image","durationMs":400}},{{"visualKind":"image","durationMs":400}}],"caption":{}}}}})",
                                  out.string(), kCaption);
    auto answer = call(app.dispatcher, "render_video", req, std::chrono::minutes(10));
    ASSERT_TRUE(answer.ok) << answer.text;
    EXPECT_EQ(fakes::fake_ffmpeg_calls(app.dir / "calls.log"), std::vector<std::string>{"h264_nvenc 5"});

    // Announced on NVENC, then on the CPU once NVENC failed in the first scene.
    std::vector<std::string> encoders;
    for (const auto& e : app.host.events())
        if (e.name == "render://encoder")
            encoders.push_back(e.payload["label"].get<std::string>() +
                               (e.payload["hardware"].get<bool>() ? " hw" : ""));
    EXPECT_EQ(encoders, (std::vector<std::string>{"NVIDIA NVENC hw", "CPU (x264)"}));
    auto info = probe(out);
    ASSERT_FALSE(info["streams"].empty()) << info.dump();
    EXPECT_EQ(info["streams"][0]["codec_name"], "h264");
    EXPECT_EQ(info["streams"][0]["nb_read_frames"], "20");
}

TEST(RenderPipeline, TheCommandLineToolWritesAPlayableFile) {
    RenderApp app;
    const fs::path out = app.dir / "tool.mp4";
    std::string req = fmt::format(
        R"({{"req":{{"fps":25,"width":160,"height":90,"outPath":"{}","scenes":[{{"visualKind":"image","durationMs":800,
        "words":[{{"word":"Hi","startMs":0,"endMs":500}}]}}],"caption":{},"loudness":true}}}})",
        out.string(), kCaption);
    auto run = testing::run_tool(app.dir, "render_video " + testing::shell_quote(req));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("event render://encoder {\"label\":\"CPU (x264)\""), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.ends_with(nlohmann::json(out.string()).dump())) << run.out;
    auto info = probe(out);
    ASSERT_EQ(info["streams"].size(), 2u) << info.dump();
    EXPECT_EQ(info["streams"][0]["nb_read_frames"], "20");
    EXPECT_EQ(info["streams"][1]["codec_name"], "aac");
}

// A request of many scenes, over the system's limit for one command-line
// argument (128 KiB; a render of half an hour is some 300 KB), renders when
// the tool reads it from a file.
TEST(RenderPipeline, TheCommandLineToolRendersALongRequestFromAFile) {
    RenderApp app;
    const fs::path out = app.dir / "long.mp4";
    ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x180", "-frames:v", "1", app.m("pic.png")});
    nlohmann::json scenes = nlohmann::json::array();
    for (int i = 0; i < 12; ++i) {
        nlohmann::json words = nlohmann::json::array();
        for (int k = 0; k < 400; ++k)
            words.push_back({{"word", fmt::format("narrated{}", k)}, {"startMs", k}, {"endMs", k + 1}});
        scenes.push_back({{"visualPath", app.m("pic.png")},
                          {"visualKind", "image"},
                          {"durationMs", 500},
                          {"kenBurns", {{"startZoom", 1.0}, {"endZoom", 1.2}}},
                          {"words", words}});
    }
    nlohmann::json req = {{"req",
                           {{"fps", 30},
                            {"width", 160},
                            {"height", 90},
                            {"outPath", out.string()},
                            {"scenes", scenes},
                            {"caption", nlohmann::json::parse(kCaption)}}}};
    const std::string text = req.dump();
    ASSERT_GT(text.size(), size_t(200 * 1024));
    testing::write_file(app.dir / "request.json", text);
    auto run = testing::run_tool(app.dir, "render_video @" + testing::shell_quote((app.dir / "request.json").string()));
    ASSERT_EQ(run.status, 0) << run.out.substr(0, 2000);
    EXPECT_TRUE(run.out.ends_with(nlohmann::json(out.string()).dump())) << run.out.substr(0, 2000);
    auto info = probe(out);
    ASSERT_FALSE(info["streams"].empty()) << info.dump();
    EXPECT_EQ(info["streams"][0]["nb_read_frames"], "180");
}

}  // namespace
}  // namespace lumarro
