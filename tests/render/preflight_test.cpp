/*
 * Tries the checks made on a render's files beforehand, from a single path up to whole requests.
 * Small builders make scenes, layers and sounds with just the fields a case needs; a test puts
 * them into a request, runs check_request and hands the answer to expect_problems, which compares
 * it entry by entry. The files are real ones in a temporary folder, and what they are (empty, a
 * folder, a link, a pipe, a broken picture) decides the outcome. The last tests go through the
 * command dispatcher and the built command line tool, so the JSON forms are covered too.
 */
#include "render/preflight.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/ffmpeg.hpp"
#include "support/build_paths.hpp"
#include "support/call.hpp"
#include "support/pictures.hpp"

namespace lumarro {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

TEST(RenderPreflight, FileProblemMatrix) {
    TempDir d;
    write_file(d / "ok.png", "x");
    write_file(d / "empty.png", "");
    fs::create_directory(d / "folder");
    fs::create_symlink(d / "ok.png", d / "link.png");
    fs::create_symlink(d / "gone.png", d / "dangling.png");
    fs::create_symlink(d / "folder", d / "link-to-folder");
    // Nobody writes to this pipe, so a plain blocking open for reading would hang the test rather
    // than fail it.
    ASSERT_EQ(mkfifo((d / "pipe").c_str(), 0600), 0);
    write_file(d / "locked.png", "x");
    fs::permissions(d / "locked.png", fs::perms::none);

    // The last case treats a plain file as a folder. The system reports that differently from a
    // missing entry, hence a text other than "file not found".
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"ok.png", std::nullopt},
        {"missing.png", "file not found"},
        {"", "file not found"},
        {"empty.png", "file is empty"},
        {"folder", "not a file"},
        {"link.png", std::nullopt},  // a link is judged by what it points to
        {"dangling.png", "file not found"},
        {"link-to-folder", "not a file"},
        {"pipe", "not a file"},  // opened without waiting for a writer
        {"ok.png/inside", "file can't be opened"},
    };
    for (const auto& [name, want] : cases) {
        // An empty name has to stay an empty path; joined to d it would name the folder itself.
        std::string path = name.empty() ? std::string() : (d / name).string();
        EXPECT_EQ(file_problem(path), want) << name;
    }
    // Root can read a file without any permission bits, so the problem would not show there.
    if (geteuid() != 0) {
        EXPECT_EQ(file_problem((d / "locked.png").string()), "file can't be opened");
    }
}

// With an empty origin the scene is named by its place, counted from 1, as in "Part 2".
render::RenderScene picture(std::string origin, std::optional<std::string> path, uint64_t ms = 10000) {
    render::RenderScene s;
    s.visual_kind = "image";
    s.visual_path = std::move(path);
    s.duration_ms = ms;
    s.origin = std::move(origin);
    return s;
}

// Layers with only the fields the preflight looks at.
render::OverlaySpec overlay(std::string path, uint64_t start, uint64_t duration) {
    render::OverlaySpec o;
    o.path = std::move(path);
    o.start_ms = start;
    o.duration_ms = duration;
    return o;
}
render::AudioClipSpec audio(std::string path, uint64_t start, double volume) {
    render::AudioClipSpec a;
    a.path = std::move(path);
    a.start_ms = start;
    a.duration_ms = 10;
    a.volume = volume;
    return a;
}
// Without an origin the clip is named by its start, as in "Voice at 1:01"; otherwise by the origin
// alone.
render::NarrationClipSpec voice(std::string path, uint64_t start, std::string origin = "") {
    render::NarrationClipSpec c;
    c.path = std::move(path);
    c.start_ms = start;
    c.origin = std::move(origin);
    return c;
}
render::SfxSpec effects(double volume, const std::vector<std::string>& files) {
    render::SfxSpec s;
    s.volume = volume;
    for (const auto& f : files) {
        render::SfxCueSpec c;
        c.file = f;
        s.cues.push_back(c);
    }
    return s;
}
template <class T>
T with_path(std::string path) {
    T t;
    t.path = std::move(path);
    return t;
}

struct Entry {
    bool fatal;
    std::string origin, problem, path;
};

// The order of the problems is part of what is checked. A differing count ends this helper before
// the loop could read past the shorter list, but not the test that called it; the problems found
// are then printed as JSON, one a line.
void expect_problems(const std::vector<RenderProblem>& got, const std::vector<Entry>& want) {
    ASSERT_EQ(got.size(), want.size()) << [&] {
        std::string s;
        for (const auto& p : got) s += to_json(p).dump() + "\n";
        return s;
    }();
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].fatal, want[i].fatal) << i;
        EXPECT_EQ(got[i].origin, want[i].origin) << i;
        EXPECT_EQ(got[i].problem, want[i].problem) << i;
        EXPECT_EQ(got[i].path, want[i].path) << i;
    }
}

TEST(RenderPreflight, EveryLayerWithItsOrigin) {
    TempDir d;
    testing::make_picture(d / "ok.png", 4, 4, {0});
    write_file(d / "empty.wav", "");
    const std::string ok = (d / "ok.png").string(), gone = (d / "gone.png").string(),
                      empty = (d / "empty.wav").string();
    fs::create_directories(d / "sfx");
    write_file(d / "sfx" / "CREDITS.txt", "x");
    write_file(d / "sfx" / "whoosh.wav", "x");

    render::RenderRequest req;
    // 5,000,000 ms is 83:20, long enough for a layer at 75:00 to start within the video and show
    // that minutes are not turned into hours.
    req.scenes.push_back(picture("Intro", gone, 5'000'000));
    req.scenes.push_back(picture("", gone));
    req.scenes.push_back(picture("", std::nullopt));
    auto card = picture("", std::nullopt);
    card.graphic = render::GraphicCardSpec{"stat", "42", {}, {}};
    req.scenes.push_back(card);
    auto layered = picture("Layered", ok);
    layered.overlays.push_back(with_path<render::BoardVideoSpec>(gone));
    layered.marks.push_back(with_path<render::MarkLayerSpec>((d / "mark.png").string()));
    layered.atmosphere = with_path<render::AtmosLayerSpec>((d / "dust.webm").string());
    // A loop length above zero puts the atmosphere to use; the "Still" scene leaves it at its
    // default, and its missing file is not reported.
    layered.atmosphere->loop_ms = 4000;
    req.scenes.push_back(layered);
    // Marks and atmosphere are not drawn on a video scene, nor an unused
    // atmosphere on a picture.
    auto video = picture("Clip", ok);
    video.visual_kind = "video";
    video.marks.push_back(with_path<render::MarkLayerSpec>(gone));
    video.atmosphere = with_path<render::AtmosLayerSpec>(gone);
    video.atmosphere->loop_ms = 4000;
    req.scenes.push_back(video);
    auto still = picture("Still", ok);
    still.atmosphere = with_path<render::AtmosLayerSpec>(gone);
    req.scenes.push_back(still);

    // With one recording set for the whole video, the separate voice clips are not looked at: the
    // missing clip below is absent from the expected list.
    req.narration = with_path<render::NarrationSpec>(empty);
    req.narration_clips.push_back(voice(gone, 0));
    req.silent_scenes = {4, 7};
    // The volume stays at its default here and the missing song is not reported; the tests that
    // expect a music problem set it to 0.5.
    req.music = with_path<render::MusicSpec>(gone);
    const uint64_t end = render::video_end_ms(req.scenes);
    // The first two are reported. The others start just as the video ends, last 0 ms or have a
    // blank path, and are passed over.
    req.overlays = {overlay(gone, 65000, 10), overlay(gone, 75 * 60000, 10), overlay(gone, end, 10),
                    overlay(gone, 0, 0), overlay("   ", 0, 10)};
    req.audio_clips = {audio(gone, 1000, 1), audio(gone, 0, 0)};
    req.pen_clips = {with_path<render::PenClipSpec>(gone)};
    // Unlike a layer, a doodle board's sound is checked even when it starts after the end. Its
    // label is worked out from end: if that is the plain sum of the scene lengths, 5,060,000 ms,
    // it reads 84:25.
    req.pen_clips[0].start_ms = end + 5000;
    // zz.wav comes first and three times, yet it is told once and after aa.wav: names are made
    // unique and sorted.
    req.sfx = effects(1, {"zz.wav", "whoosh.wav", "zz.wav", "zz.wav", "aa.wav"});

    const std::string mark = (d / "mark.png").string(), dust = (d / "dust.webm").string();
    // Fatal problems come before warnings, so the dark "Part 3" is listed after the layers and
    // sounds although its scene is the third.
    expect_problems(check_request(req, d / "sfx"),
                    {
                        {true, "Intro", "Picture: file not found", gone},
                        {true, "Part 2", "Picture: file not found", gone},
                        {true, "Layered", "Video on the board: file not found", gone},
                        {true, "Layered", "Mark: file not found", mark},
                        {true, "Layered", "Atmosphere: file not found", dust},
                        {true, "Voiceover", "Recording: file is empty", empty},
                        {true, "Layer at 1:05", "Layer: file not found", gone},
                        {true, "Layer at 75:00", "Layer: file not found", gone},
                        {true, "Sound layer at 0:01", "Sound: file not found", gone},
                        {true, fmt::format("Doodle board at {}:{:02}", (end + 5000) / 60000, (end + 5000) / 1000 % 60),
                         "Drawing sound: file not found", gone},
                        {false, "Part 3", "No picture yet, so this part will be a dark frame", ""},
                        {false, "Scene 4", "No voice, so this scene will be silent", ""},
                        {false, "Scene 7", "No voice, so this scene will be silent", ""},
                        {false, "Sound effects", "aa.wav is missing, so its cuts will have no sound", ""},
                        {false, "Sound effects", "zz.wav is missing, so its cuts will have no sound", ""},
                    });
}

TEST(RenderPreflight, VoiceClipsMusicAndSoundEffectsWithoutLibrary) {
    TempDir d;
    const std::string gone = (d / "gone.wav").string();
    render::RenderRequest req;
    req.scenes.push_back(picture("", std::nullopt));
    req.scenes[0].graphic = render::GraphicCardSpec{};
    // The clip with a blank path is passed over without a problem or a warning.
    req.narration_clips = {voice(gone, 61000), voice("  ", 0), voice(gone, 0, "Line 3")};
    req.music = with_path<render::MusicSpec>(gone);
    req.music->volume = 0.5;
    req.sfx = effects(1, {"a.wav", "b.wav"});
    // Without a library folder one warning stands for both cues, instead of one for each file.
    expect_problems(
        check_request(req, std::nullopt),
        {
            {true, "Voice at 1:01", "Voice: file not found", gone},
            {true, "Line 3", "Voice: file not found", gone},
            {true, "Background music", "Music: file not found", gone},
            {false, "Sound effects", "The library is missing from this install, so cuts will have no sound", ""},
        });
    // Effects switched off or without cues need no library.
    req.sfx->volume = 0;
    // The two voices and the music remain.
    EXPECT_EQ(check_request(req, std::nullopt).size(), 3u);
    req.sfx = effects(1, {});
    EXPECT_EQ(check_request(req, std::nullopt).size(), 3u);
}

TEST(RenderPreflight, PicturesAndMusicAreCheckedForWhatTheyHold) {
    TempDir d;
    auto bad = testing::write_bad_pictures(d.path());
    write_file(d / "song.mp3", "{\"error\":\"not audio\"}");
    testing::make_picture(d / "cover.mp3", 8, 8, {0});
    render::RenderRequest req;
    std::vector<Entry> want;
    for (const auto& b : bad) {
        const std::string path = (d / b.name).string();
        req.scenes.push_back(picture(b.name, path));
        // An empty file is told as the file check tells it.
        want.push_back({true, b.name, "Picture: " + (b.problem == "it is empty" ? "file is empty" : b.problem), path});
    }
    // The kind is set so that the layer is read as a picture. Its problem text is used as it
    // stands, so bad[1] must not be the empty file, which is worded differently above.
    auto layer = overlay((d / bad[1].name).string(), 0, 10);
    layer.kind = "image";
    req.overlays = {layer};
    want.push_back({true, "Layer at 0:00", "Layer: " + bad[1].problem, layer.path});
    req.music = with_path<render::MusicSpec>((d / "song.mp3").string());
    req.music->volume = 0.5;
    // Music is reported before layers, so its entry goes in ahead of the last one, the layer's.
    want.insert(want.end() - 1,
                {true, "Background music", "Music: it has no sound the app can read", (d / "song.mp3").string()});
    expect_problems(check_request(req, std::nullopt), want);

    // A picture named as music has no sound either, nor a stream that no
    // decoder reads; a real recording passes.
    req = {};
    req.scenes.push_back(picture("", std::nullopt));
    req.scenes[0].graphic = render::GraphicCardSpec{};
    req.music = with_path<render::MusicSpec>((d / "cover.mp3").string());
    req.music->volume = 0.5;
    expect_problems(check_request(req, std::nullopt),
                    {{true, "Background music", "Music: it has no sound the app can read", req.music->path}});
    // The pieces holding zero bytes need their explicit lengths; without them each would stop at
    // its first zero and the file would come out short.
    std::string odd_wav = "RIFF" + std::string("\x34\x00\x00\x00", 4) + "WAVEfmt " + std::string("\x10\0\0\0", 4) +
                          std::string("\x34\x12\x01\x00\x40\x1f\x00\x00\x80\x3e\x00\x00\x02\x00\x10\x00", 16) + "data" +
                          std::string("\x10\0\0\0", 4) + std::string(16, 'a');
    write_file(d / "odd.wav", odd_wav);
    req.music->path = (d / "odd.wav").string();
    expect_problems(check_request(req, std::nullopt),
                    {{true, "Background music", "Music: it has no sound the app can read", req.music->path}});
    testing::TestApp app;
    // Just the music file differs from the failing check before, so an empty answer shows that the
    // problem came from what the file held.
    ASSERT_TRUE(run_ffmpeg(app.host, {"-f", "lavfi", "-i", "sine=duration=0.3", (d / "tone.mp3").string()}));
    req.music->path = (d / "tone.mp3").string();
    EXPECT_TRUE(check_request(req, std::nullopt).empty());
}

TEST(RenderPreflight, CommandsAnswerRealRequests) {
    testing::TestApp app;
    testing::make_picture(app.dir / "ok.png", 4, 4, {0});
    ASSERT_EQ(mkfifo((app.dir / "pipe").c_str(), 0600), 0);
    // The library shipped with the application's resources.
    write_file(app.dir / "resources" / "resources" / "sfx" / "CREDITS.txt", "x");

    // nlohmann makes a braced list an object only if each element is a pair that starts with a
    // string. The caption starts with true, so it becomes an array, whose values are told apart by
    // position.
    nlohmann::ordered_json req = {
        {"fps", 30},
        {"width", 1280},
        {"height", 720},
        {"outPath", (app.dir / "out.mp4").string()},
        {"scenes",
         {{{"visualKind", "image"}, {"visualPath", (app.dir / "ok.png").string()}, {"durationMs", 3000}},
          {{"visualKind", "image"}, {"visualPath", (app.dir / "pipe").string()}, {"durationMs", 3000}}}},
        {"caption", {true, "", 40, "#fff", "#000", 2, "bottom", 3, false, "x", "#f00", "#000"}},
        {"sfx", {{"volume", 1}, {"cues", {{{"file", "boom.wav"}, {"startMs", 0}}}}}},
    };
    auto a = testing::call(app.dispatcher, "render_check", nlohmann::ordered_json{{"req", req}}.dump());
    ASSERT_TRUE(a.ok) << a.text;
    // That boom.wav is named, rather than the whole library being reported missing, shows that the
    // command found the folder under the resources by itself.
    EXPECT_EQ(a.value(), json::Out::parse(fmt::format(
                             R"([{{"fatal":true,"origin":"Part 2","problem":"Picture: not a file","path":"{}"}},
                                 {{"fatal":false,"origin":"Sound effects","problem":"boom.wav is missing, so its cuts will have no sound","path":""}}])",
                             (app.dir / "pipe").string())));

    auto m = testing::call(app.dispatcher, "render_missing_files",
                           fmt::format(R"({{"paths":["{0}","{1}","{0}","{2}"]}})", (app.dir / "nope").string(),
                                       (app.dir / "ok.png").string(), (app.dir / "pipe").string()));
    ASSERT_TRUE(m.ok) << m.text;
    // Order and duplicates are kept, and the pipe is listed although it exists: the answer covers
    // paths that can't be used as files, not just absent ones.
    EXPECT_EQ(m.value(), json::Out::parse(fmt::format(R"(["{0}","{0}","{1}"])", (app.dir / "nope").string(),
                                                      (app.dir / "pipe").string())));
    EXPECT_EQ(testing::call(app.dispatcher, "render_missing_files", R"({"paths":[]})").text, "[]");
    // A wrong type is turned down with a text that names the argument and the command, not taken
    // for an empty list.
    EXPECT_EQ(
        testing::call(app.dispatcher, "render_missing_files", R"({"paths":"a"})").text,
        "invalid args `paths` for command `render_missing_files`: invalid type: string \"a\", expected a sequence");
}

TEST(RenderPreflight, CommandLineTool) {
    TempDir d;
    testing::make_picture(d / "ok.png", 4, 4, {0});
    // The JSON passes through the shell in single quotes, so the temporary path must not contain
    // one. The doubled braces are fmt's way of writing a single one.
    std::string args = fmt::format(
        R"('{{"req":{{"fps":30,"width":640,"height":360,"outPath":"o.mp4","scenes":[{{"visualKind":"image","visualPath":"{}","durationMs":1000}}],"caption":[false,"",40,"#fff","#000",2,"bottom",3,false,"x","#f00","#000"]}}}}')",
        (d / "ok.png").string());
    std::string cmd = testing::cmd_path().string() + " render_check " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256] = {};
    // The output is read before pclose, which waits for the tool and gives its exit status.
    // Anything past 255 bytes is cut off, but output that long could not match the three bytes
    // expected anyway.
    size_t n = fread(buf, 1, sizeof buf - 1, p);
    EXPECT_EQ(pclose(p), 0);
    EXPECT_EQ(std::string(buf, n), "[]\n");
}

}  // namespace
}  // namespace lumarro
