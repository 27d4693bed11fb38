// The render's ffmpeg runner (graph files, length guard, error tail, progress,
// real runs) and the picture helpers (concat lists, chunk plans, chunk captions).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/headless_host.hpp"
#include "platform/process.hpp"
#include "render/picture.hpp"
#include "render/runner.hpp"
#include "support/call.hpp"

namespace lumarro::render {
namespace {

namespace fs = std::filesystem;

// Moved options keep their positions: the name changes in its slot and the value after it becomes
// the path handed out by file_for, which is why args[2] and args[6] can be opened as files.
TEST(RenderRunner, GraphsGoToFilesInEitherSyntax) {
    testing::TempDir dir;
    auto file_for = [&](uint64_t n) -> Result<fs::path> { return dir / ("g" + std::to_string(n) + ".txt"); };
    std::vector<std::string> args{
        "-y",   "-vf",         "scale=2:2", "-af",   "anull", "-filter_complex", "[0:v]null[v]", "-FILTER_COMPLEX",
        "keep", "-filter:v:0", "keep",      "-lavfi"};
    auto old_form = move_graphs_to_files(args, GraphSyntax::ScriptOption, file_for);
    ASSERT_TRUE(old_form);
    ASSERT_EQ(old_form->files.size(), 3u);
    EXPECT_EQ(old_form->args[1], "-filter_script:v");
    EXPECT_EQ(old_form->args[3], "-filter_script:a");
    EXPECT_EQ(old_form->args[5], "-filter_complex_script");
    EXPECT_EQ(testing::read_file(old_form->args[2]), "scale=2:2");
    EXPECT_EQ(testing::read_file(old_form->args[6]), "[0:v]null[v]");
    // Other spellings and a trailing option stay on the command line.
    EXPECT_EQ(std::vector<std::string>(old_form->args.begin() + 7, old_form->args.end()),
              (std::vector<std::string>{"-FILTER_COMPLEX", "keep", "-filter:v:0", "keep", "-lavfi"}));
    // The slash form keeps the option's own name, except that the alias -lavfi comes out as
    // filter_complex. Here -lavfi has a value, so unlike the trailing one above it is moved.
    auto new_form = move_graphs_to_files({"-filter:v", "null", "-lavfi", "x"}, GraphSyntax::SlashOption, file_for);
    ASSERT_TRUE(new_form);
    EXPECT_EQ(new_form->args[0], "-/filter:v");
    EXPECT_EQ(new_form->args[2], "-/filter_complex");

    // The path is handed out without complaint but its folder doesn't exist, so the error has to
    // come from writing the file.
    auto broken = move_graphs_to_files({"-vf", "null"}, GraphSyntax::ScriptOption,
                                       [&](uint64_t) -> Result<fs::path> { return dir / "missing" / "g.txt"; });
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().starts_with("failed to write the filter graph: ")) << broken.error();
}

TEST(RenderRunner, EstimateAndStderrTail) {
    // 2 + 0 + 4 characters plus 3 for each of the three arguments make 15; an empty argument still
    // costs its 3.
    EXPECT_EQ(command_estimate({"ab", "", "cdef"}), 15u);
    StderrTail tail;
    for (int i = 1; i <= 30; ++i) tail.feed("line " + std::to_string(i) + "\n");
    EXPECT_EQ(tail.last(6), "line 25 | line 26 | line 27 | line 28 | line 29 | line 30");
    StderrTail split;
    // A carriage return ends a line as a newline does, and blank lines are dropped. Text is not
    // joined across feeds, so "hal" and "f" stay two entries. The byte 0xFF is not valid UTF-8 and
    // comes out as U+FFFD.
    split.feed("frame=1\rframe=2\r\n\nhal");
    split.feed("f\xff");
    EXPECT_EQ(split.last(6), "frame=1 | frame=2 | hal | f\xEF\xBF\xBD");
}

// Points XDG_RUNTIME_DIR into the test's temporary folder, so the runner's graph files land in
// run/lumarro/tmp, where a test can look for leftovers. The variable belongs to the whole process,
// so two of these must not overlap.
struct RunnerApp : testing::TestApp {
    // Copied before the constructor body calls setenv, which may invalidate getenv's pointer. An
    // empty optional means the variable was unset, and the destructor unsets it again rather than
    // leaving an empty string.
    std::optional<std::string> saved =
        getenv("XDG_RUNTIME_DIR") ? std::optional<std::string>(getenv("XDG_RUNTIME_DIR")) : std::nullopt;
    RunnerApp() {
        fs::create_directories(dir / "run");
        setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    }
    ~RunnerApp() {
        if (saved)
            setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
};

// The length of a file's sound in seconds, as ffprobe reads it (0 when unreadable).
double sound_seconds(const fs::path& file) {
    auto probe = platform::find_program("ffprobe");
    if (!probe) return 0;
    auto out = platform::run_process(
        *probe, {"-v", "error", "-show_entries", "stream=duration", "-of", "default=nw=1:nk=1", file.string()});
    if (!out || !out->status.success()) return 0;
    return std::atof(out->out.c_str());
}

TEST(RenderRunner, RealRunsReportProgressFramesAndFailures) {
    RunnerApp app;
    reset_graph_syntax_probe();
    // The step covers the bar from 0.2 to 0.4 and lasts 1 second, so the first event must show 0.2
    // and the last 0.4. How many come between depends on ffmpeg's pace.
    StepProgress step = step_progress(0.2, 0.4, "concat", "Joining scenes…", 1.0);
    auto out = app.dir / "t.mp4";
    // The -vf gives the runner a graph to move into a file; without one, finding the tmp folder
    // empty afterwards would show little.
    auto frames = run_render_ffmpeg(app.host, app.render, gpu::VideoEncoder::Cpu,
                                    {"-y", "-f", "lavfi", "-i", "testsrc2=s=64x64:r=30:d=1", "-vf", "hflip", "-c:v",
                                     "libx264", "-preset", "ultrafast", out.string()},
                                    &step);
    ASSERT_TRUE(frames) << frames.error();
    EXPECT_EQ(*frames, 30u);
    auto events = app.host.events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().payload["value"].get<double>(), 0.2);
    EXPECT_EQ(events.back().payload["value"].get<double>(), 0.4);
    EXPECT_EQ(events.back().payload["detail"], "0:01 of 0:01");
    EXPECT_FALSE(app.render.running());
    // Graph files are removed after the run.
    EXPECT_TRUE(fs::is_empty(app.dir / "run" / "lumarro" / "tmp"));

    auto bad = run_render_ffmpeg(app.host, app.render, gpu::VideoEncoder::Cpu,
                                 {"-f", "lavfi", "-i", "nosuchsource", "-f", "null", "-"}, nullptr);
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().starts_with("ffmpeg failed (exit Some(")) << bad.error();

    // The flag goes up before the run starts, so a runner that cleared it on entry would fail
    // here.
    app.render.cancel = true;
    auto cancelled = run_render_ffmpeg(app.host, app.render, gpu::VideoEncoder::Cpu,
                                       {"-f", "lavfi", "-i", "testsrc2=d=60", "-f", "null", "-"}, nullptr);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error(), "cancelled");

    // An input is not a graph, so this argument can't be moved to a file. The four arguments hold
    // 30009 characters, and 3 more for each make 30021; the other 26 in the message are not from
    // this list.
    std::vector<std::string> huge{"-f", "lavfi", "-i", std::string(30000, 'x')};
    app.render.cancel = false;
    auto too_long = run_render_ffmpeg(app.host, app.render, gpu::VideoEncoder::Cpu, huge, nullptr);
    ASSERT_FALSE(too_long);
    EXPECT_EQ(too_long.error(),
              "this render step needs a 30047-character command, more than Windows allows; please send this message "
              "to support");
}

// Two steps piped into one another: the sound reaches the file whole, with
// the progress read from the second; the step that failed is the one named,
// and a source stopped because its sink had all it needed is no failure.
TEST(RenderRunner, PipedStepsPassTheSoundAndNameTheStepThatFailed) {
    RunnerApp app;
    reset_graph_syntax_probe();
    // Raw samples carry no header, so the format, rate and channels written here must match those
    // that encode declares for its input.
    auto raw = [](const std::string& source) {
        return std::vector<std::string>{"-f",    "lavfi", "-i", source, "-c:a",  "pcm_f32le", "-ar",
                                        "44100", "-ac",   "2",  "-f",   "f32le", "pipe:1"};
    };
    // Standing after the input, -t limits the output: the encoder ends after that many seconds
    // even if the source is still writing.
    auto encode = [](const std::string& seconds, const fs::path& out) {
        return std::vector<std::string>{"-y", "-f",     "f32le", "-ar",   "44100", "-ac", "2",
                                        "-i", "pipe:0", "-t",    seconds, "-c:a",  "aac", out.string()};
    };
    StepProgress step = step_progress(0.5, 0.9, "audio", "Mixing the sound…", 2.0);
    const fs::path whole = app.dir / "whole.m4a";
    auto piped = run_render_pipe(app.host, app.render, raw("sine=d=2"), encode("2", whole), &step);
    ASSERT_TRUE(piped) << piped.error();
    // An AAC frame holds 1024 samples, about 0.023 s at 44100 Hz, so 0.05 leaves room for two
    // frames.
    EXPECT_NEAR(sound_seconds(whole), 2.0, 0.05);
    auto events = app.host.events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().payload["value"].get<double>(), 0.5);
    EXPECT_EQ(events.back().payload["value"].get<double>(), 0.9);
    EXPECT_EQ(events.back().payload["detail"], "0:02 of 0:02");

    struct Case {
        const char* name;
        std::vector<std::string> from, into;
        std::string error;  // a piece of the error; empty: the run succeeds
    };
    const Case cases[] = {
        {"the source fails", raw("nosuchsource"), encode("2", app.dir / "a.m4a"), "nosuchsource"},
        {"the sink fails", raw("sine=d=2"), encode("2", app.dir / "missing" / "b.m4a"), "missing"},
        // Ten hours of sound would keep the source busy for minutes.
        {"the sink has all it needs", raw("sine=d=36000"), encode("1", app.dir / "c.m4a"), ""},
    };
    for (const auto& c : cases) {
        auto run = run_render_pipe(app.host, app.render, c.from, c.into, nullptr);
        if (c.error.empty()) {
            EXPECT_TRUE(run) << c.name << ": " << run.error();
        } else {
            ASSERT_FALSE(run) << c.name;
            EXPECT_TRUE(run.error().starts_with("ffmpeg failed (exit Some(")) << c.name << ": " << run.error();
            // The word looked for occurs in one step's arguments alone. When one end dies the
            // other loses its pipe and may fail too, so this shows whose error was told.
            EXPECT_NE(run.error().find(c.error), std::string::npos) << c.name << ": " << run.error();
        }
        EXPECT_FALSE(app.render.running()) << c.name;
    }
    // A readable length of 1 s shows that the sink finished its file and was not stopped along
    // with the source.
    EXPECT_NEAR(sound_seconds(app.dir / "c.m4a"), 1.0, 0.05);

    app.render.cancel = true;
    auto cancelled = run_render_pipe(app.host, app.render, raw("sine=d=2"), encode("2", app.dir / "d.m4a"), nullptr);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error(), "cancelled");
}

TEST(Picture, ConcatListsAndPictureGraphs) {
    // Nothing can be escaped inside single quotes, so a quote in a path closes the string, adds \'
    // and opens it again.
    EXPECT_EQ(concat_list({"/w/a.mp4", "/w/it's.mp4", "/w/c.mp4"}),
              "file '/w/a.mp4'\nfile '/w/it'\\''s.mp4'\nfile '/w/c.mp4'\n");
    EXPECT_EQ(picture_pass_graph(std::string("eq"), std::string("ass='a'")), "eq,ass='a'");
    EXPECT_EQ(picture_pass_graph(std::nullopt, std::string("ass='a'")), "ass='a'");
    EXPECT_FALSE(picture_pass_graph(std::nullopt, std::nullopt));
    platform::HeadlessHost host(platform::AppFolders{"/nonexistent", "/nonexistent", "/nonexistent"});
    // Two parsers read this path. The graph's turns the \\\' between the quoted parts into \' and
    // leaves the quoted \: alone; the filter's options then turn these into a plain quote and
    // colon, giving back "it's: here".
    EXPECT_EQ(captions_filter(host, "/w/it's: here/captions.ass"), "ass='/w/it'\\\\\\''s\\: here/captions.ass'");
}

TEST(Picture, ChunkPlans) {
    // 24 overlays over one scene of three: one chunk; a 25th over the next scene starts a new one.
    std::vector<std::pair<uint64_t, uint64_t>> overlays(24, {0, 30});
    auto one = plan_chunks({30, 30, 30}, overlays, {}, 30);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].end_scene, 3u);
    overlays.push_back({40, 50});
    auto two = plan_chunks({30, 30, 30}, overlays, {}, 30);
    // Scenes 1 and 2 together would hold 24 + 1 = 25 overlays, so the cut falls between them.
    // end_scene is exclusive.
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].end_scene, 1u);
    EXPECT_EQ(two[1].start_frame, 30u);
    EXPECT_EQ(two[1].end_frame, 90u);
    // One scene longer than ten minutes is still one chunk; a second one starts another.
    auto long_scenes = plan_chunks({20000, 10}, {}, {}, 30);
    // 20000 frames at 30 a second are about 667 s, past the 18000 frames of ten minutes, yet the
    // scene is not split.
    ASSERT_EQ(long_scenes.size(), 2u);
    std::vector<std::pair<uint64_t, uint64_t>> graphics(121, {0, 1});
    EXPECT_EQ(plan_chunks({30, 30}, {}, graphics, 30).size(), 2u);
}

TEST(Picture, ChunkCaptionsShiftToTheWindow) {
    std::string script =
        "[Script Info]\r\nPlayResY: 1080\n"
        "Dialogue: 0,0:00:01.00,0:00:03.00,Default,,0,0,0,,before, into\n"
        "Dialogue: 0,0:00:04.00,0:00:12.50,Default,,0,0,0,,inside\n"
        "Dialogue: 0,0:00:11.00,0:00:12.00,Default,,0,0,0,,after\n"
        "Dialogue: 0,0:00:00.00,0:00:02.00,Default,,0,0,0,,gone\n"
        "Dialogue: 0,bad,0:00:05.00,x\n";
    // The window runs from 2 to 10 s and times move back by 2. A start of 1.00 is held at 0, while
    // an end of 12.50 becomes 10.50, uncut. Lines that start after 10 or end by 2 are left out, as
    // is the one with an unreadable start.
    EXPECT_EQ(chunk_captions(script, 2.0, 10.0),
              "[Script Info]\nPlayResY: 1080\n"
              "Dialogue: 0,0:00:00.00,0:00:01.00,Default,,0,0,0,,before, into\n"
              "Dialogue: 0,0:00:02.00,0:00:10.50,Default,,0,0,0,,inside\n");
    // 1 h, 2 min and 3.456 s, rounded to hundredths.
    EXPECT_EQ(ass_time(3723.456), "1:02:03.46");
}

}  // namespace
}  // namespace lumarro::render
