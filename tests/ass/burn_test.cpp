// Burns caption scripts into a small colour video with the real ffmpeg and
// libass and checks where the caption's pixels land and which colour they
// have, so the scripts are tested as viewers see them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ass/captions.hpp"
#include "ass/golden.hpp"

namespace lumarro::ass {
namespace {

using testing::caption_request;
using testing::scene;
using testing::word;

// Runs the ffmpeg found on PATH with these arguments; answers its exit status.
int run_ffmpeg(std::vector<std::string> args) {
    // The -y flag lets repeated calls overwrite the same output file, and -nostdin keeps ffmpeg
    // from reading the test runner's terminal.
    args.insert(args.begin(), {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"});
    pid_t pid = fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        // The pointers lead into the strings of args, which outlive the call, and execvp needs the
        // null entry to find the end of the list.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp("ffmpeg", argv.data());
        // Reached only when execvp fails. _exit leaves without running the exit handlers and
        // buffer flushes copied from the test process; 127 is the shell's status for a command not
        // found.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and gives -1, so callers comparing with 0 see a
    // failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr int kW = 480, kH = 270;

struct Frame {
    std::string rgb;
    // Pixels lie row by row, three bytes each: x = 2, y = 1 starts at byte (480 + 2) * 3 = 1446.
    // The position is not range-checked, so rgb must hold a full frame.
    const unsigned char* at(int x, int y) const {
        return reinterpret_cast<const unsigned char*>(rgb.data()) + (static_cast<size_t>(y) * kW + x) * 3;
    }
};

enum class Paint { Other, White, Red, Yellow };

// The thresholds leave gaps, so blended edge pixels mostly count as Other, as do the black outline
// and the dark blue background (16, 32, 64).
Paint paint(const unsigned char* p) {
    int r = p[0], g = p[1], b = p[2];
    if (r > 180 && g > 180 && b > 180) return Paint::White;
    if (r > 160 && g < 90 && b < 90) return Paint::Red;
    if (r > 160 && g > 160 && b < 90) return Paint::Yellow;
    return Paint::Other;
}

struct Stats {
    int count = 0;
    double mean_x = 0;
};

// Pixels of one paint in the rows [y0, y1).
Stats stats(const Frame& f, Paint which, int y0, int y1) {
    Stats s;
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < kW; ++x)
            if (paint(f.at(x, y)) == which) {
                ++s.count;
                sum += x;
            }
    // With no matching pixel mean_x stays 0, which looks like the left edge, so a count has to be
    // checked before a mean tells anything.
    if (s.count) s.mean_x = sum / s.count;
    return s;
}

class Burn : public ::testing::Test {
protected:
    // Runs once for the suite, as encoding the background for each test would be slow; the result
    // is kept in ok_ for SetUp to report.
    static void SetUpTestSuite() {
        dir_ = new testing::TempDir();
        std::filesystem::create_directories(*dir_ / "fonts");
        // burn hands this folder to the ass filter as fontsdir, so libass can load the font the
        // requests name from here.
        std::filesystem::copy_file(testing::dejavu_bold(), *dir_ / "fonts" / "DejaVuSans-Bold.ttf");
        // A dark blue background video of three seconds.
        ok_ = run_ffmpeg({"-f", "lavfi", "-i", fmt::format("color=c=0x102040:s={}x{}:r=10:d=3", kW, kH), "-c:v",
                          "libx264", "-pix_fmt", "yuv420p", (*dir_ / "bg.mp4").string()}) == 0;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    // A fatal failure here makes gtest skip the test body, so no test burns onto a missing video.
    void SetUp() override { ASSERT_TRUE(ok_) << "ffmpeg could not make the background video"; }

    // The frame at `t` seconds with the request's captions burned in.
    Frame burn(const render::RenderRequest& req, double t) {
        auto script = *dir_ / fmt::format("captions{}.ass", n_++);
        auto metrics = load_caption_metrics(testing::dejavu_bold(), req.caption.size);
        testing::write_file(script, build_ass_captions(req, metrics ? &*metrics : nullptr));
        auto raw = *dir_ / "frame.raw";
        // -ss stands after the input, so ffmpeg decodes from the start and the ass filter sees the
        // original timestamps. Placed before -i it would reset them, and the captions of time 0
        // would be drawn.
        int rc = run_ffmpeg({"-i", (*dir_ / "bg.mp4").string(), "-vf",
                             fmt::format("ass=filename={}:fontsdir={}", script.string(), (*dir_ / "fonts").string()),
                             "-ss", fmt::format("{:.2f}", t), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24",
                             raw.string()});
        EXPECT_EQ(rc, 0);
        Frame f{testing::read_file(raw)};
        EXPECT_EQ(f.rgb.size(), static_cast<size_t>(kW * kH * 3));
        // After a failed run a black frame of 480 * 270 * 3 = 388800 bytes keeps Frame::at within
        // bounds, and its pixels count as Other.
        if (f.rgb.size() != static_cast<size_t>(kW * kH * 3)) f.rgb.assign(kW * kH * 3, '\0');
        return f;
    }

    // Word times are in milliseconds and should stay within the 3000 of the scene, which matches
    // the length of the background. With words_per_caption at 0 the unpunctuated words of a test
    // share one caption.
    static render::RenderRequest request(std::vector<render::WordTiming> words) {
        auto req = caption_request(1920, 1080);  // drawn at a quarter of the script size
        req.caption.size = 100;
        req.caption.color = "white";
        req.caption.highlight_color = "#FF0000";
        req.caption.words_per_caption = 0;
        req.scenes = {scene(3000, std::move(words))};
        return req;
    }

    static inline testing::TempDir* dir_ = nullptr;
    static inline bool ok_ = false;
    // gtest builds a new fixture object for each test, so the numbering restarts there, while dir_
    // is shared by the suite.
    int n_ = 0;
};

TEST_F(Burn, PositionPutsTheCaptionInItsBand) {
    auto req = request({word("Hello", 0, 1000), word("there", 1000, 2000)});
    Frame bottom = burn(req, 0.5);
    // The lower third starts at row 180; the zero count above it shows that no letter strays out
    // of the band.
    EXPECT_GT(stats(bottom, Paint::White, kH * 2 / 3, kH).count, 100);
    EXPECT_EQ(stats(bottom, Paint::White, 0, kH * 2 / 3).count, 0);
    req.caption.position = "Top";
    Frame top = burn(req, 0.5);
    EXPECT_GT(stats(top, Paint::White, 0, kH / 3).count, 100);
    EXPECT_EQ(stats(top, Paint::White, kH / 3, kH).count, 0);
}

TEST_F(Burn, LeftToRightKaraokeFillsFromTheLeft) {
    auto req = request({word("Fill", 0, 1000), word("these", 1000, 2000), word("words", 2000, 3000)});
    req.caption.animation = "karaoke";
    // At 1.5 s the first word is filled, the second is half done and the third is still white.
    Frame f = burn(req, 1.5);
    auto red = stats(f, Paint::Red, kH / 2, kH), white = stats(f, Paint::White, kH / 2, kH);
    ASSERT_GT(red.count, 50);
    ASSERT_GT(white.count, 50);
    EXPECT_LT(red.mean_x, white.mean_x);
}

TEST_F(Burn, RightToLeftKaraokeFillsInSpokenOrderFromTheRight) {
    // The first spoken word stands on the right and fills first.
    auto req = request({word("שלום", 0, 1000), word("לכל", 1000, 2000), word("העולם", 2000, 3000)});
    req.caption.animation = "karaoke";
    Frame early = burn(req, 0.6);
    auto red = stats(early, Paint::Red, kH / 2, kH), white = stats(early, Paint::White, kH / 2, kH);
    ASSERT_GT(red.count, 30);
    ASSERT_GT(white.count, 50);
    EXPECT_GT(red.mean_x, white.mean_x);
    // By 2.5 s two words are filled and the third is half done, so there is more red and its mean
    // moves left.
    Frame later = burn(req, 2.5);
    auto red2 = stats(later, Paint::Red, kH / 2, kH);
    EXPECT_GT(red2.count, red.count);
    EXPECT_LT(red2.mean_x, red.mean_x);  // the fill has moved on to the left
}

TEST_F(Burn, RightToLeftHighlightPicksTheWordOnTheRight) {
    auto req = request({word("שלום", 0, 1000), word("לכל", 1000, 2000), word("העולם", 2000, 3000)});
    req.caption.highlight_current_word = true;
    Frame first = burn(req, 0.5);
    auto red = stats(first, Paint::Red, kH / 2, kH), white = stats(first, Paint::White, kH / 2, kH);
    ASSERT_GT(red.count, 30);
    EXPECT_GT(red.mean_x, white.mean_x);
    // At 2.5 s the third word is current, and it stands leftmost.
    Frame last = burn(req, 2.5);
    auto red3 = stats(last, Paint::Red, kH / 2, kH), white3 = stats(last, Paint::White, kH / 2, kH);
    ASSERT_GT(red3.count, 30);
    EXPECT_LT(red3.mean_x, white3.mean_x);
}

TEST_F(Burn, AWordWiderThanTheFrameStaysInsideIt) {
    auto req = request({word("Supercalifragilisticexpialidociousandevenlongerwords", 0, 2000)});
    Frame f = burn(req, 0.5);
    auto all = stats(f, Paint::White, 0, kH);
    // Without this check an empty frame would pass the edge test below.
    EXPECT_GT(all.count, 300);
    // Nothing touches the outer columns of the frame.
    int edge = 0;
    // The side margins of 40 script units are 10 pixels here, so the four outer columns on each
    // side must stay free.
    for (int y = 0; y < kH; ++y)
        for (int x : {0, 1, 2, 3, kW - 4, kW - 3, kW - 2, kW - 1})
            if (paint(f.at(x, y)) == Paint::White) ++edge;
    EXPECT_EQ(edge, 0);
}

TEST_F(Burn, BackgroundStyleDrawsABoxBehindTheWord) {
    auto req = request({word("Boxed", 0, 1000), word("word", 1000, 2000)});
    req.caption.highlight_current_word = true;
    req.caption.highlight_style = "background";
    req.caption.highlight_color = "#FFFF00";
    req.caption.highlight_bg_color = "#FF0000";
    // At 0.5 s "Boxed" is current: yellow letters on a red box, with "word" in white to its right.
    Frame f = burn(req, 0.5);
    auto box = stats(f, Paint::Red, kH / 2, kH), letters = stats(f, Paint::Yellow, kH / 2, kH),
         rest = stats(f, Paint::White, kH / 2, kH);
    EXPECT_GT(box.count, 100);
    EXPECT_GT(letters.count, 30);
    EXPECT_LT(letters.mean_x, rest.mean_x);
}

}  // namespace
}  // namespace lumarro::ass
