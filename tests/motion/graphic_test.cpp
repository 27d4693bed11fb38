/*
 * Drives the graphics commands from frame upload to finished clip, mostly through the
 * application's dispatcher, and checks the answers, the files left on disk and the clips as
 * ffprobe and ffmpeg read them. A picture sent with only a job and an index is stored as a
 * numbered file and encoded at the finish; raw pixels, or a picture that also brings a rate and
 * transparency, go into a running encoder in index order, and an upload waits there for its
 * predecessors. Either way a job ends with a finish, which puts the clip among the project's
 * visuals and prunes the scene's older ones, or with a discard. The fixture points XDG_RUNTIME_DIR
 * at its own folder for the whole process, so two of these tests must not overlap in one process.
 * ffmpeg and ffprobe must be on the path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "core/log.hpp"
#include "library/paths.hpp"
#include "motion/frames.hpp"
#include "motion/graphic_job.hpp"
#include "platform/known_folders.hpp"
#include "support/setup_app.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using testing::call;
using testing::call_raw;
using testing::read_file;
using testing::write_file;

// A set-up application whose workspace lies in its own folder; the folder
// name holds a "%" and a blank, which the frame pattern given to ffmpeg must
// survive.
struct GraphicApp : testing::SetUpApp {
    // The base is constructed before the members, so `dir` is already set here.
    fs::path runtime = dir / "run 100%";
    // Taken before the constructor body changes the variable, and copied into a string because a
    // later setenv may invalidate the pointer getenv returned.
    std::optional<std::string> saved =
        getenv("XDG_RUNTIME_DIR") ? std::optional<std::string>(getenv("XDG_RUNTIME_DIR")) : std::nullopt;
    GraphicApp() {
        fs::create_directories(runtime);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    // A variable that was absent is removed again rather than set to an empty string, which getenv
    // would report as present.
    ~GraphicApp() {
        if (saved)
            setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    // Expects the reduced job id, the one used as the folder name: "abc" for a job sent as
    // "a/b..c". The root is looked up at each call and so needs the fixture's environment.
    fs::path job_dir(const std::string& job) const { return platform::workspace_root() / "graphics" / job; }
    fs::path visuals(const std::string& project) const { return root() / project / "visuals"; }

    // The index is text, so a test can also send forms such as "+7" or "-1".
    testing::Answer frame(const std::string& job, const std::string& index, std::string bytes) {
        return call_raw(dispatcher, "graphic_frame", RawBody{std::move(bytes), {{"x-job", job}, {"x-index", index}}});
    }
    // A frame of raw 32x32 RGBA pixels; `size`, `fps` and `alpha` are its headers.
    testing::Answer raw(const std::string& job, uint32_t index, std::string bytes, const std::string& size = "32x32",
                        const std::string& fps = "10", const std::string& alpha = "0") {
        // The default headers fit 32 · 32 · 4 = 4096 bytes; a test that changes the size must
        // change the bytes as well, or it meets the length check.
        return call_raw(dispatcher, "graphic_frame",
                        RawBody{std::move(bytes),
                                {{"x-job", job},
                                 {"x-index", std::to_string(index)},
                                 {"x-size", size},
                                 {"x-fps", fps},
                                 {"x-alpha", alpha}}});
    }
    // An encoded picture streamed into the job's encoder: "x-fps" and "x-alpha" without "x-size".
    testing::Answer streamed(const std::string& job, uint32_t index, std::string bytes,
                             const std::string& alpha = "0") {
        return call_raw(
            dispatcher, "graphic_frame",
            RawBody{std::move(bytes),
                    {{"x-job", job}, {"x-index", std::to_string(index)}, {"x-fps", "10"}, {"x-alpha", alpha}}});
    }
    // The rate and transparency are stated again here and must equal those the frames were
    // streamed with; a difference ends the job with an error. Clips finished under the same scene
    // prune each other unless they are listed as kept.
    testing::Answer finish(const std::string& job, uint32_t fps, bool alpha, const std::string& scene = "s1") {
        return call(
            dispatcher, "graphic_finish",
            nlohmann::json{{"projectId", "p1"}, {"sceneId", scene}, {"job", job}, {"fps", fps}, {"alpha", alpha}}
                .dump());
    }
};

// A missing folder gives an empty set instead of an exception, so an empty result does not prove
// that the folder exists.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.insert(e.path().filename().string());
    return out;
}

// A valid PNG signature followed by text: enough to pass the upload check, but ffmpeg cannot
// decode it.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";
const std::string kJpg = "\xFF\xD8\xFF";

// Ten 32x32 frames drawn by ffmpeg; PNG ones with an alpha that changes across the frame and from frame to frame.
std::vector<std::string> make_frames(const fs::path& dir, const std::string& ext) {
    fs::create_directories(dir);
    // The alpha expression gives pixel X = 10, Y = 5 of frame N = 2 the value 80 + 20 + 50 = 150,
    // so lost, swapped or shifted transparency changes the decoded pixels.
    std::string filter =
        ext == "png"
            ? "testsrc2=s=32x32:r=10,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='mod(8*X+4*Y+25*N,256)'"
            : "testsrc2=s=32x32:r=10";
    auto run = testing::run_shell("ffmpeg -nostdin -v error -f lavfi -i " + testing::shell_quote(filter) +
                                  " -frames:v 10 " + testing::shell_quote((dir / ("%d." + ext)).string()));
    // The ASSERT macros need a function returning void, so a failure is recorded here and the
    // function carries on.
    EXPECT_EQ(run.status, 0) << run.out;
    std::vector<std::string> frames;
    // ffmpeg numbers its files from 1 while the jobs count from 0: file 1 becomes frames[0].
    for (int i = 1; i <= 10; ++i) frames.push_back(read_file(dir / (std::to_string(i) + "." + ext)));
    return frames;
}

// Ten frames of 32x32 raw RGBA pixels, half-transparent, frame i all of the grey 20 + 20 i.
std::vector<std::string> make_raw_frames() {
    std::vector<std::string> frames;
    for (int i = 0; i < 10; ++i) {
        std::string frame;
        // Three equal colour bytes and an alpha of 0x80 for each of 1024 pixels make 4096 bytes.
        // The greys run from 20 to 200 in steps of 20, far enough apart to tell the frames from
        // each other after lossy encoding.
        for (int px = 0; px < 32 * 32; ++px) frame += std::string(3, static_cast<char>(20 + 20 * i)) + '\x80';
        frames.push_back(frame);
    }
    return frames;
}

// Every frame of a clip decoded by ffmpeg into RGB bytes, one frame after another; with `alpha`, RGBA
// bytes read through libvpx, whose decoder also reads the alpha channel of a VP9 clip.
std::string decoded_rgb(const fs::path& clip, bool alpha = false) {
    // The codec option stands before the input, so it selects the decoder for the clip and not an
    // encoder for the output.
    auto run = testing::run_shell("ffmpeg -nostdin -v error " + std::string(alpha ? "-c:v libvpx-vp9 " : "") + "-i " +
                                  testing::shell_quote(clip.string()) + " -f rawvideo -pix_fmt " +
                                  (alpha ? "rgba" : "rgb24") + " -");
    EXPECT_EQ(run.status, 0) << run.out;
    return run.out;
}

// Codec, size, frame count and alpha flag of a clip's video stream.
nlohmann::json probe(const fs::path& clip) {
    // Counting frames makes ffprobe decode the stream, so nb_read_frames is what can really be
    // read and not a number from the container. It arrives as a string, whereas width and height
    // are numbers.
    auto run = testing::run_shell(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=codec_name,width,height,nb_read_frames:stream_tags=alpha_mode -of json " +
        testing::shell_quote(clip.string()));
    EXPECT_EQ(run.status, 0) << run.out;
    return nlohmann::json::parse(run.out)["streams"][0];
}

TEST(GraphicFrames, HeaderIndexAndNameReaders) {
    // An empty `index` marks a refusal. One leading plus and leading zeros are accepted; blanks on
    // either side, a sign without digits, a fraction and a hexadecimal prefix are not. 4294967295
    // is the largest value that fits, and one more is refused instead of wrapping to 0.
    struct {
        const char* text;
        std::optional<uint32_t> index;
    } indices[] = {{"+7", 7}, {"007", 7}, {"4294967295", 4294967295u}, {"-1", {}}, {"7.0", {}}, {" 7", {}},
                   {"", {}},  {"+", {}},  {"4294967296", {}},          {"7 ", {}}, {"0x7", {}}};
    for (const auto& c : indices) EXPECT_EQ(motion::parse_frame_index(c.text), c.index) << c.text;

    // Unsuitable characters are dropped, not replaced, so different ids can meet in one folder:
    // "a/b..c" and "abc" are the same job. Dots and slashes go too, so an id cannot climb out of
    // its parent folder.
    EXPECT_EQ(motion::reduce_job_id("a/b..c"), "abc");
    EXPECT_EQ(motion::reduce_job_id("job_1-x\xC3\xA9"), "job_1-x");
    // Five digits are enough for the highest index an upload may carry, 17999.
    EXPECT_EQ(motion::frame_file_name(1234, "jpg"), "f_01234.jpg");

    EXPECT_EQ(motion::percent_decode("C%3A%5Cclips%5Cold.wav"), "C:\\clips\\old.wav");
    // A percent sign without two hexadecimal digits after it stays as it is; decoding never fails.
    EXPECT_EQ(motion::percent_decode("100%"), "100%");
    EXPECT_EQ(motion::percent_decode("%zz"), "%zz");
    EXPECT_EQ(motion::percent_decode("%41%4"), "A%4");
    // A lone 0xFF byte is not UTF-8 and becomes the three bytes of U+FFFD.
    EXPECT_EQ(motion::percent_decode("%FF"), "\xEF\xBF\xBD");

    // A tab is allowed inside a value, but a line break or a byte outside ASCII makes the header
    // count as missing, with the same message as one that was not sent.
    std::map<std::string, std::string> headers{{"x-job", "\tj b"}, {"x-bad", "caf\xC3\xA9"}, {"x-nl", "a\nb"}};
    EXPECT_EQ(*motion::request_header(headers, "x-job"), "\tj b");
    EXPECT_EQ(motion::request_header(headers, "x-bad").error(), "missing x-bad header");
    EXPECT_EQ(motion::request_header(headers, "x-nl").error(), "missing x-nl header");
    EXPECT_EQ(motion::request_header(headers, "x-index").error(), "missing x-index header");

    EXPECT_EQ(motion::last_error_lines("one\ntwo\n"), "one | two");
    // Blank lines count among the last three, which is why the middle entry is empty; the final
    // line break adds no line of its own.
    EXPECT_EQ(motion::last_error_lines("a\r\nb\n\nc\r\n"), "b |  | c");
    EXPECT_EQ(motion::clamp_fps(0), 1u);
    EXPECT_EQ(motion::clamp_fps(500), 120u);
    // The rate is the fifth argument and is clamped here as well; this position must move along if
    // the argument list changes.
    EXPECT_EQ(motion::encode_args(500, "in", false, "out")[4], "120");
}

TEST(GraphicFrames, UploadsAreCheckedAndStoredUnchanged) {
    GraphicApp app;
    struct {
        RawBody body;
        const char* error;
    } refused[] = {
        {{kPng, {{"x-index", "0"}}}, "missing x-job header"},
        {{kPng, {{"x-job", "j"}}}, "missing x-index header"},
        {{kPng, {{"x-job", "j"}, {"x-index", "1\x01"}}}, "missing x-index header"},
        {{kPng, {{"x-job", "j"}, {"x-index", "-1"}}}, "bad x-index header"},
        {{kPng, {{"x-job", "j"}, {"x-index", "18000"}}}, "frame 18000 is past the 18000-frame limit"},
        {{"\x89PN", {{"x-job", "j"}, {"x-index", "0"}}}, "frame is not a PNG or JPEG"},
        {{"", {{"x-job", "j"}, {"x-index", "0"}}}, "frame is not a PNG or JPEG"},
        {{kPng, {{"x-job", "../.. /"}, {"x-index", "0"}}}, "empty graphics job id"},
    };
    // The limit counts frames, so 18000 is the first index refused; 17999 is accepted further
    // down.
    for (auto& c : refused) {
        auto a = call_raw(app.dispatcher, "graphic_frame", c.body);
        EXPECT_FALSE(a.ok);
        EXPECT_EQ(a.text, c.error);
    }
    // The same command called with JSON arguments carries no raw body and is refused before any
    // header is asked for.
    auto json_body = call(app.dispatcher, "graphic_frame", R"({"job":"j","index":0})");
    EXPECT_EQ(json_body.text, "expected raw image bytes");

    // "+7" and "7" name the same stored frame, and the later upload replaces the earlier one
    // without an error. A streamed job answers a repeated index with an error instead.
    ASSERT_TRUE(app.frame("a/b..c", "+7", kPng).ok);
    ASSERT_TRUE(app.frame("a/b..c", "17999", kJpg).ok);
    ASSERT_TRUE(app.frame("a/b..c", "7", kPng + "second").ok);
    EXPECT_EQ(names_in(app.job_dir("abc")), (std::set<std::string>{"f_00007.png", "f_17999.jpg"}));
    EXPECT_EQ(read_file(app.job_dir("abc") / "f_00007.png"), kPng + "second");
    EXPECT_EQ(read_file(app.job_dir("abc") / "f_17999.jpg"), kJpg);
    EXPECT_FALSE(fs::exists(app.runtime / "lumarro" / "graphics" / "a"));

    // Discarding reduces the id the same way as an upload does, so the original spelling finds the
    // folder "abc".
    EXPECT_EQ(call(app.dispatcher, "graphic_discard", R"({"job":"a/b..c"})").text, "null");
    EXPECT_FALSE(fs::exists(app.job_dir("abc")));
    // Discarding an unknown job succeeds and creates nothing, so a caller may discard without
    // knowing whether a frame was stored.
    EXPECT_EQ(call(app.dispatcher, "graphic_discard", R"({"job":"never-used"})").text, "null");
    EXPECT_FALSE(fs::exists(app.job_dir("never-used")));
    // An id that reduces to nothing must be refused: joined to the path it would name the folder
    // holding all jobs.
    EXPECT_EQ(call(app.dispatcher, "graphic_discard", R"({"job":"/.."})").text, "empty graphics job id");
}

TEST(GraphicFinish, EncodesOpaqueAndTransparentClipsAndPrunesTheScene) {
    GraphicApp app;
    auto png = make_frames(app.dir / "png", "png");
    for (size_t i = 0; i < png.size(); ++i) ASSERT_TRUE(app.frame("job-1", std::to_string(i), png[i]).ok);
    // A frame after a gap is not part of the clip.
    ASSERT_TRUE(app.frame("job-1", "12", png[0]).ok);

    fs::path visuals = app.visuals("p1");
    fs::create_directories(visuals);
    // Both names begin with the scene's id and an underscore. Only the first is the scene's own
    // picture, so pruning by a bare prefix would also delete the recording, which has to survive
    // the finish below.
    write_file(visuals / "s1_1700000000000.png", "older");
    write_file(visuals / "s1__boardsound_1700000000000.wav", "sound");

    // Leaving out `alpha` gives an opaque MP4, and a rate of 0 is accepted rather than refused.
    auto first = call(app.dispatcher, "graphic_finish", R"({"projectId":"p1","sceneId":"s1","job":"job-1","fps":0})");
    ASSERT_TRUE(first.ok) << first.text;
    auto asset = nlohmann::json::parse(first.text);
    // The answer holds exactly `kind`, `source` and `path`; an additional field fails here.
    EXPECT_EQ(asset.size(), 3u);
    EXPECT_EQ(asset["kind"], "video");
    EXPECT_EQ(asset["source"], "graphic");
    fs::path mp4 = asset["path"].get<std::string>();
    EXPECT_EQ(mp4.parent_path(), visuals);
    EXPECT_TRUE(std::regex_match(mp4.filename().string(), std::regex(R"(s1_\d{13}\.mp4)"))) << mp4;
    auto p = probe(mp4);
    EXPECT_EQ(p["codec_name"], "h264");
    EXPECT_EQ(p["width"], 32);
    EXPECT_EQ(p["height"], 32);
    EXPECT_EQ(p["nb_read_frames"], "10");
    EXPECT_FALSE(fs::exists(app.job_dir("job-1")));
    // The older picture is gone although its extension differs from the new clip's: pruning goes
    // by scene and not by file type.
    EXPECT_EQ(names_in(visuals), (std::set<std::string>{mp4.filename().string(), "s1__boardsound_1700000000000.wav"}));

    for (size_t i = 0; i < png.size(); ++i) ASSERT_TRUE(app.frame("job-2", std::to_string(i), png[i]).ok);
    // The second clip belongs to the same scene, so only `keep` saves the first from being pruned.
    // The rate of 500 is above the limit of 120 and must not make the finish fail.
    auto second = call(app.dispatcher, "graphic_finish",
                       nlohmann::json{{"projectId", "p1"},
                                      {"sceneId", "s1"},
                                      {"job", "job-2"},
                                      {"fps", 500},
                                      {"keep", {mp4.string()}},
                                      {"alpha", true}}
                           .dump());
    ASSERT_TRUE(second.ok) << second.text;
    fs::path webm = nlohmann::json::parse(second.text)["path"].get<std::string>();
    EXPECT_EQ(webm.extension(), ".webm");
    auto w = probe(webm);
    EXPECT_EQ(w["codec_name"], "vp9");
    EXPECT_EQ(w["width"], 32);
    EXPECT_EQ(w["nb_read_frames"], "10");
    EXPECT_EQ(w["tags"]["alpha_mode"], "1");
    EXPECT_TRUE(fs::exists(mp4)) << "a kept clip stays";
    EXPECT_FALSE(fs::exists(app.job_dir("job-2")));

    // Frame 0 decides the kind: PNG frames beside JPEG ones are not read.
    auto jpg = make_frames(app.dir / "jpg", "jpg");
    for (size_t i = 0; i < jpg.size(); ++i) ASSERT_TRUE(app.frame("job-3", std::to_string(i), jpg[i]).ok);
    // These indices follow the ten JPEG frames without a gap, so counting by index alone would
    // give 13 frames instead of 10.
    for (size_t i = 10; i < 13; ++i) ASSERT_TRUE(app.frame("job-3", std::to_string(i), png[0]).ok);
    auto third = call(app.dispatcher, "graphic_finish", R"({"projectId":"p1","sceneId":"s2","job":"job-3","fps":25})");
    ASSERT_TRUE(third.ok) << third.text;
    EXPECT_EQ(probe(nlohmann::json::parse(third.text)["path"].get<std::string>())["nb_read_frames"], "10");
    EXPECT_TRUE(fs::exists(webm)) << "another scene's clip stays";
}

TEST(GraphicFinish, FailuresAlwaysRemoveTheJob) {
    GraphicApp app;
    auto args = [&](const std::string& job, bool alpha) {
        return nlohmann::json{{"projectId", "p1"}, {"sceneId", "s1"}, {"job", job}, {"fps", 30}, {"alpha", alpha}}
            .dump();
    };

    // Frame 0 is missing.
    ASSERT_TRUE(app.frame("gap", "1", kPng).ok);
    // The clip starts at index 0, so a job that holds only frame 1 counts as empty.
    EXPECT_EQ(call(app.dispatcher, "graphic_finish", args("gap", false)).text, "no frames were drawn");
    EXPECT_FALSE(fs::exists(app.job_dir("gap")));

    // JPEG frames cannot carry transparency.
    ASSERT_TRUE(app.frame("jpeg", "0", kJpg).ok);
    EXPECT_EQ(call(app.dispatcher, "graphic_finish", args("jpeg", true)).text,
              "a clip with a transparent background needs PNG frames");
    EXPECT_FALSE(fs::exists(app.job_dir("jpeg")));

    // A frame that only starts like a PNG: ffmpeg fails, its last lines are
    // the message and no half-written clip is left among the visuals.
    ASSERT_TRUE(app.frame("broken", "0", kPng).ok);
    auto broken = call(app.dispatcher, "graphic_finish", args("broken", false));
    EXPECT_FALSE(broken.ok);
    EXPECT_TRUE(broken.text.starts_with("ffmpeg could not encode the graphic: ")) << broken.text;
    EXPECT_FALSE(fs::exists(app.job_dir("broken")));
    // Checks the folder itself, since an encoder may create its output file before it fails.
    EXPECT_TRUE(names_in(app.visuals("p1")).empty());

    // A negative rate does not fit the unsigned type and fails while the arguments are read,
    // before the job is looked at: job "j" has no frames, yet the message is about the type. A
    // rate of 0, by contrast, is clamped.
    auto bad_type = call(app.dispatcher, "graphic_finish", R"({"projectId":"p1","sceneId":"s1","job":"j","fps":-1})");
    EXPECT_FALSE(bad_type.ok);
    EXPECT_NE(bad_type.text.find("expected u32"), std::string::npos) << bad_type.text;
}

// Raw frames go straight into an encoder in index order, whatever order they arrive in; the clip
// shows the frames' own pixels.
TEST(GraphicRawFrames, StreamIntoTheClipInIndexOrder) {
    GraphicApp app;
    auto frames = make_raw_frames();
    struct {
        const char* job;
        bool alpha;
        std::vector<uint32_t> order;
        const char* codec;
    } cases[] = {
        {"raw-mp4", false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "h264"},
        {"raw-shuffled", false, {2, 0, 1, 5, 4, 3, 9, 6, 8, 7}, "h264"},
        {"raw-webm", true, {1, 0, 3, 2, 4, 5, 7, 6, 9, 8}, "vp9"},
    };
    // Empty in the first round, where the check that the older clip is gone passes trivially; from
    // the second round on it names a real file, because the three jobs finish under the same
    // scene.
    fs::path previous;
    for (const auto& c : cases) {
        // Sent all at once, as the page's uploads in flight are: a frame is answered once the encoder took it.
        std::vector<std::future<testing::Answer>> sent;
        // Each upload needs its own running thread. In the shuffled case frame 2 comes first and
        // is answered only after frames 0 and 1 were taken; sent one after another, or deferred
        // until get(), it would wait for frames not yet sent. `i` is captured by copy because the
        // loop moves on while the threads run.
        for (uint32_t i : c.order)
            sent.push_back(std::async(std::launch::async, [&, i] {
                return app.raw(c.job, i, frames[i], "32x32", "10", c.alpha ? "1" : "0");
            }));
        // Collects each answer before the finish, so no upload is still in flight when the clip is
        // closed.
        for (auto& answer : sent) ASSERT_TRUE(answer.get().ok) << c.job;
        auto done = app.finish(c.job, 10, c.alpha);
        ASSERT_TRUE(done.ok) << c.job << ": " << done.text;
        fs::path clip = nlohmann::json::parse(done.text)["path"].get<std::string>();
        EXPECT_EQ(clip.parent_path(), app.visuals("p1")) << c.job;
        EXPECT_EQ(clip.extension(), c.alpha ? ".webm" : ".mp4") << c.job;
        auto p = probe(clip);
        EXPECT_EQ(p["codec_name"], c.codec) << c.job;
        EXPECT_EQ(p["width"], 32) << c.job;
        EXPECT_EQ(p["nb_read_frames"], "10") << c.job;
        if (c.alpha) {
            EXPECT_EQ(p["tags"]["alpha_mode"], "1");
        }
        EXPECT_FALSE(fs::exists(app.job_dir(c.job))) << c.job;
        EXPECT_FALSE(fs::exists(previous)) << "the scene's older clip is pruned";
        previous = clip;
        if (c.alpha) continue;
        // Frames in the right order: decoded frame i is frame i's grey.
        std::string rgb = decoded_rgb(clip);
        // Ten frames of 3072 bytes make 30720; the length has to hold before the loop below
        // indexes into the text.
        ASSERT_EQ(rgb.size(), 10u * 32 * 32 * 3) << c.job;
        // Byte 500 of a frame belongs to pixel 166, row 5, column 6; any pixel would do, as a
        // frame has a single grey. The tolerance of 4 covers colour conversion and lossy encoding,
        // while two swapped frames differ by at least 20.
        for (size_t f = 0; f < 10; ++f)
            EXPECT_NEAR(static_cast<unsigned char>(rgb[f * 32 * 32 * 3 + 500]), 20 + 20 * f, 4)
                << c.job << " frame " << f;
    }
}

TEST(GraphicRawFrames, RefusalsEndTheJobWithoutAClip) {
    GraphicApp app;
    std::string frame(4096, '\x40');
    // A `bytes` of 0 means that the full 4096-byte frame is sent, so only the header under test is
    // wrong; the last row keeps good headers and is one byte short. Unlike an index, a size
    // accepts no leading plus.
    struct {
        const char* size;
        const char* fps;
        const char* alpha;
        size_t bytes;
        const char* error;
    } refused[] = {
        {"0x32", "10", "0", 0, "bad x-size header \"0x32\""},
        {"32x", "10", "0", 0, "bad x-size header \"32x\""},
        {"8193x2", "10", "0", 0, "bad x-size header \"8193x2\""},
        {"32x32x1", "10", "0", 0, "bad x-size header \"32x32x1\""},
        {"+32x32", "10", "0", 0, "bad x-size header \"+32x32\""},
        {"32x32", "ten", "0", 0, "bad x-fps header"},
        {"32x32", "10", "yes", 0, "bad x-alpha header"},
        {"32x32", "10", "0", 4095, "frame 0 has 4095 bytes; 32x32 pixels need 4096"},
    };
    // All rows use the same job id, so a refused first frame must leave nothing behind that would
    // change the answer to the next one.
    for (const auto& c : refused) {
        auto a = app.raw("bad", 0, c.bytes ? std::string(c.bytes, 'x') : frame, c.size, c.fps, c.alpha);
        EXPECT_FALSE(a.ok) << c.size;
        EXPECT_EQ(a.text, c.error);
    }
    // A size header makes the frame a raw one, and the rate is then required.
    auto missing = call_raw(app.dispatcher, "graphic_frame",
                            RawBody{frame, {{"x-job", "bad"}, {"x-index", "0"}, {"x-size", "32x32"}}});
    EXPECT_EQ(missing.text, "missing x-fps header");

    // Within one job: a repeated frame, one too far ahead, a different size.
    ASSERT_TRUE(app.raw("odd", 0, frame).ok);
    // These four refusals leave the job running, with frame 1 still the next one awaited; frame 17
    // lies 16 past it.
    EXPECT_EQ(app.raw("odd", 0, frame).text, "frame 0 came twice");
    EXPECT_EQ(app.raw("odd", 17, frame).text, "frame 17 came too far ahead of frame 1");
    // Sixteen bytes are right for 2x2 pixels, so the frame passes its own length check and fails
    // only on the comparison with the first.
    EXPECT_EQ(app.raw("odd", 1, std::string(16, 'x'), "2x2").text,
              "a frame's size, rate, type or transparency differs from the first");
    EXPECT_EQ(app.raw("odd", 1, frame, "32x32", "25").text,
              "a frame's size, rate, type or transparency differs from the first");
    // Frame 3 waits for frames 1 and 2, which never come, until the job is discarded.
    auto waiting = std::async(std::launch::async, [&] { return app.raw("odd", 3, frame); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    // The discard must come before get(): it is what releases the waiting upload, which then
    // reports the discard as its error.
    EXPECT_EQ(call(app.dispatcher, "graphic_discard", R"({"job":"odd"})").text, "null");
    EXPECT_EQ(waiting.get().text, "the clip was discarded");
    EXPECT_FALSE(fs::exists(app.job_dir("odd")));

    struct {
        const char* job;
        uint32_t fps;
        bool alpha;
        const char* error;
    } mismatched[] = {
        {"alpha", 10, true, "the clip's transparency differs from the one its frames were encoded with"},
        {"rate", 30, false, "the clip's frame rate differs from the one its frames were encoded with"},
    };
    // The first frame is streamed at rate 10 and opaque, which fixes both for the encoder. The
    // finish cannot change them any more, and a mismatch removes the job as other failures do.
    for (const auto& c : mismatched) {
        ASSERT_TRUE(app.raw(c.job, 0, frame).ok);
        EXPECT_EQ(app.finish(c.job, c.fps, c.alpha).text, c.error);
        EXPECT_FALSE(fs::exists(app.job_dir(c.job))) << c.job;
    }
    EXPECT_TRUE(names_in(app.visuals("p1")).empty());

    // A discarded job stops its encoder; the same id then starts afresh.
    ASSERT_TRUE(app.raw("again", 0, frame).ok);
    ASSERT_TRUE(app.raw("again", 1, frame).ok);
    EXPECT_EQ(call(app.dispatcher, "graphic_discard", R"({"job":"again"})").text, "null");
    EXPECT_FALSE(fs::exists(app.job_dir("again")));
    ASSERT_TRUE(app.raw("again", 0, frame).ok);
    // The discarded run had taken two frames and the new one takes a single frame, so the count of
    // 1 below shows that nothing was carried over.
    auto fresh = app.finish("again", 10, false);
    ASSERT_TRUE(fresh.ok) << fresh.text;
    EXPECT_EQ(probe(nlohmann::json::parse(fresh.text)["path"].get<std::string>())["nb_read_frames"], "1");
}

// A frame that waits past its limit for an earlier one that never comes ends the job: it, the frames after it and the
// finish answer one plain sentence, and the log says which frame never came.
TEST(GraphicRawFrames, AStalledJobEndsWithAPlainSentenceAndLogsTheMissingFrame) {
    GraphicApp app;
    std::string frame(32 * 32 * 4, '\x40');
    // Calls the storing function directly, since that is where the waiting limit can be passed;
    // 300 ms keeps the test short.
    auto stored = [&](uint32_t index) {
        return store_graphic_frame(RawBody{frame,
                                           {{"x-job", "stalled"},
                                            {"x-index", std::to_string(index)},
                                            {"x-size", "32x32"},
                                            {"x-fps", "10"},
                                            {"x-alpha", "0"}}},
                                   std::chrono::milliseconds(300));
    };
    ASSERT_TRUE(log::init({app.dir / "log", "Lumarro", 5'242'880, false, {}}));
    ASSERT_TRUE(stored(0));
    // Frame 2 waits for frame 1, which never comes.
    auto waited = stored(2);
    auto after = stored(3);
    auto done = app.finish("stalled", 10, false);
    // The log's path is asked for while the log is still open. Shutdown stands before the ASSERTs
    // below because a failing one leaves the test at once and would skip it.
    auto log_file = log::current_file();
    log::shutdown();
    ASSERT_FALSE(waited);
    EXPECT_EQ(waited.error(), kFramesStalled);
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error(), kFramesStalled);
    EXPECT_FALSE(done.ok);
    EXPECT_EQ(done.text, kFramesStalled);
    EXPECT_FALSE(fs::exists(app.job_dir("stalled")));
    EXPECT_TRUE(names_in(app.visuals("p1")).empty());
    std::string log_text = read_file(log_file);
    // The message names the awaited frame 1 and the frame that ran out of time, 2, not the later
    // frame 3; the 0.3 s is the limit passed in above.
    EXPECT_NE(log_text.find("graphics job stalled: frame 1 never came within 0.3 s while frame 2 waited for it"),
              std::string::npos)
        << log_text;
}

// Encoded pictures streamed into the encoder as they arrive give the same clip as the same pictures stored and
// encoded at the end, whatever order they come in.
TEST(GraphicStreamedPictures, GiveTheClipOfTheStoredPictures) {
    GraphicApp app;
    struct {
        const char* job;
        const char* ext;
        bool alpha;
        std::vector<uint32_t> order;
        const char* codec;
    } cases[] = {
        {"png-mp4", "png", false, {2, 0, 1, 5, 4, 3, 9, 6, 8, 7}, "h264"},
        {"jpg-mp4", "jpg", false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "h264"},
        {"png-webm", "png", true, {1, 0, 3, 2, 4, 5, 7, 6, 9, 8}, "vp9"},
    };
    for (const auto& c : cases) {
        auto frames = make_frames(app.dir / c.job, c.ext);
        std::vector<std::future<testing::Answer>> sent;
        for (uint32_t i : c.order)
            sent.push_back(std::async(std::launch::async,
                                      [&, i] { return app.streamed(c.job, i, frames[i], c.alpha ? "1" : "0"); }));
        for (auto& answer : sent) ASSERT_TRUE(answer.get().ok) << c.job;
        // Accepts both a missing folder and one without the picture, as names_in returns an empty
        // set for a folder that is not there.
        EXPECT_TRUE(names_in(app.job_dir(c.job)).count(motion::frame_file_name(0, c.ext)) == 0)
            << c.job << ": streamed pictures are not stored";
        // The streamed and the stored clip finish under different scene names. Under a shared one
        // the second finish would prune the first clip before the two are compared.
        auto done = app.finish(c.job, 10, c.alpha, std::string("live-") + c.job);
        ASSERT_TRUE(done.ok) << c.job << ": " << done.text;
        fs::path live = nlohmann::json::parse(done.text)["path"].get<std::string>();

        std::string stored_job = std::string("stored-") + c.job;
        // Stored pictures do not wait for each other, so they can be sent in turn from this
        // thread.
        for (uint32_t i = 0; i < frames.size(); ++i)
            ASSERT_TRUE(app.frame(stored_job, std::to_string(i), frames[i]).ok);
        auto stored = app.finish(stored_job, 10, c.alpha, stored_job);
        ASSERT_TRUE(stored.ok) << c.job << ": " << stored.text;
        fs::path reference = nlohmann::json::parse(stored.text)["path"].get<std::string>();

        auto p = probe(live);
        EXPECT_EQ(p["codec_name"], c.codec) << c.job;
        EXPECT_EQ(p["nb_read_frames"], "10") << c.job;
        if (c.alpha) {
            EXPECT_EQ(p["tags"]["alpha_mode"], "1") << c.job;
        }
        EXPECT_EQ(live.extension(), c.alpha ? ".webm" : ".mp4") << c.job;
        EXPECT_FALSE(fs::exists(app.job_dir(c.job))) << c.job;
        // Compares decoded pixels rather than file bytes, since two files can differ in their
        // container data and still show the same pictures. Both go through the same decoder, with
        // alpha included for the transparent case.
        std::string got = decoded_rgb(live, c.alpha), want = decoded_rgb(reference, c.alpha);
        ASSERT_EQ(got.size(), want.size()) << c.job;
        // Without the absolute size, two equally empty or truncated clips would pass as equal.
        // With alpha it is 40960 bytes, otherwise 30720.
        ASSERT_EQ(got.size(), 10u * 32 * 32 * (c.alpha ? 4 : 3)) << c.job;
        // Comparing inside EXPECT_TRUE keeps a failure from printing tens of thousands of binary
        // bytes.
        EXPECT_TRUE(got == want) << c.job << ": the streamed clip differs from the stored pictures' clip";
    }
}

TEST(GraphicStreamedPictures, RefusalsEndTheJobWithoutAClip) {
    GraphicApp app;
    auto png = make_frames(app.dir / "png", "png");
    auto jpg = make_frames(app.dir / "jpg", "jpg");
    struct {
        std::string bytes;
        const char* alpha;
        const char* error;
    } refused[] = {
        {"not a picture", "0", "frame is not a PNG or JPEG"},
        {jpg[0], "1", "a clip with a transparent background needs PNG frames"},
        {png[0], "maybe", "bad x-alpha header"},
    };
    for (const auto& c : refused) EXPECT_EQ(app.streamed("bad", 0, c.bytes, c.alpha).text, c.error);
    // The folder may remain after a refusal, but only empty.
    EXPECT_FALSE(fs::exists(app.job_dir("bad")) && !names_in(app.job_dir("bad")).empty());

    // A JPEG among a job's PNG pictures, or a raw frame among them, ends nothing else but is refused.
    ASSERT_TRUE(app.streamed("mixed", 0, png[0]).ok);
    // A refused picture does not use up its index: the right PNG is accepted as frame 1 below, and
    // the clip ends up with two frames.
    EXPECT_EQ(app.streamed("mixed", 1, jpg[1]).text,
              "a frame's size, rate, type or transparency differs from the first");
    EXPECT_EQ(app.raw("mixed", 1, std::string(32 * 32 * 4, 'x')).text,
              "a frame's size, rate, type or transparency differs from the first");
    ASSERT_TRUE(app.streamed("mixed", 1, png[1]).ok);
    auto done = app.finish("mixed", 10, false);
    ASSERT_TRUE(done.ok) << done.text;
    EXPECT_EQ(probe(nlohmann::json::parse(done.text)["path"].get<std::string>())["nb_read_frames"], "2");
}

TEST(GraphicSound, StoresTheRecordingAndPrunesItsMediaName) {
    GraphicApp app;
    // The parts add up to 4 + 4 + 4 + 32 = 44 bytes, the length of a plain WAV header. The upload
    // cut to 43 bytes still begins with the right marks and is refused for its length.
    std::string wav = "RIFF" + std::string(4, '\x01') + "WAVE" + std::string(32, '\x02');
    auto upload = [&](std::string body, std::map<std::string, std::string> headers) {
        return call_raw(app.dispatcher, "graphic_sound", RawBody{std::move(body), std::move(headers)});
    };
    EXPECT_EQ(upload(wav, {{"x-media", "s1__boardsound"}}).text, "missing x-project header");
    EXPECT_EQ(upload(wav, {{"x-project", "p1"}}).text, "missing x-media header");
    EXPECT_EQ(upload(wav.substr(0, 43), {{"x-project", "p1"}, {"x-media", "m"}}).text, "sound is not a WAV file");
    EXPECT_EQ(call(app.dispatcher, "graphic_sound", R"({"x":1})").text, "expected raw WAV bytes");

    fs::path visuals = app.visuals("p1");
    fs::create_directories(visuals);
    fs::path kept = visuals / "s1__boardsound_1700000000001.wav";
    write_file(kept, "kept");
    // Same media name as the kept file but not listed in the header, so it is the one that has to
    // go; the scene picture has another name and must stay.
    write_file(visuals / "s1__boardsound_1700000000002.wav", "old");
    write_file(visuals / "s1_1700000000003.png", "scene picture");

    std::string keep_header;
    // Escapes only the slashes, which is enough to show that the header is decoded before it is
    // compared with the files.
    for (char c : kept.string()) keep_header += c == '/' ? std::string("%2F") : std::string(1, c);
    auto stored = upload(wav, {{"x-project", "p1"}, {"x-media", "s1__boardsound"}, {"x-keep", keep_header}});
    ASSERT_TRUE(stored.ok) << stored.text;
    // The answer is a bare JSON string with the path, not an object as from graphic_finish.
    fs::path path = nlohmann::json::parse(stored.text).get<std::string>();
    EXPECT_TRUE(std::regex_match(path.filename().string(), std::regex(R"(s1__boardsound_\d{13}\.wav)"))) << path;
    EXPECT_EQ(read_file(path), wav);
    EXPECT_EQ(names_in(visuals),
              (std::set<std::string>{path.filename().string(), kept.filename().string(), "s1_1700000000003.png"}));

    // In a media name each unsuitable character becomes an underscore instead of being dropped as
    // in a job id: the blank gives one and "/../" gives four. The result stays a single file name
    // directly in the visuals folder.
    auto odd = upload(wav, {{"x-project", "p1"}, {"x-media", "b d/../x"}});
    ASSERT_TRUE(odd.ok) << odd.text;
    fs::path odd_path = nlohmann::json::parse(odd.text).get<std::string>();
    EXPECT_EQ(odd_path.parent_path(), visuals);
    EXPECT_TRUE(odd_path.filename().string().starts_with("b_d____x_")) << odd_path;

    // Without a keep header every earlier recording of the name goes.
    ASSERT_TRUE(upload(wav, {{"x-project", "p1"}, {"x-media", "s1__boardsound"}}).ok);
    auto left = names_in(visuals);
    // The earlier keep header counted for its own upload only; the file is not protected for good.
    EXPECT_FALSE(left.contains(kept.filename().string()));
    EXPECT_TRUE(left.contains("s1_1700000000003.png"));
}

}  // namespace
}  // namespace lumarro
