// Progress events from ffmpeg's progress output, their detail lines and the
// encoder event.
#include <gtest/gtest.h>

#include "platform/headless_host.hpp"
#include "render/progress.hpp"

namespace lumarro::render {
namespace {

// Feeds lines as ffmpeg prints them for its progress output into a ProgressReader and reads back
// the events the headless host recorded. A StepProgress maps the step's own fraction onto its
// slice of the whole bar. The reader holds pointers to host and step, so both must outlive it.
platform::HeadlessHost make_host() {
    return platform::HeadlessHost(platform::AppFolders{"/nonexistent", "/nonexistent", "/nonexistent"});
}

TEST(Progress, TimeTexts) {
    // Seconds are rounded before they are split, so 59.5 carries into the minute; a negative time
    // reads as zero.
    struct Case {
        double s;
        const char* text;
    } cases[] = {{59.4, "0:59"},      {59.5, "1:00"}, {3599, "59:59"},  {3600, "1:00:00"},
                 {36000, "10:00:00"}, {-3, "0:00"},   {4000, "1:06:40"}};
    for (auto& c : cases) EXPECT_EQ(time_text(c.s), c.text) << c.s;
}

TEST(Progress, ReaderCountsFramesAndThrottlesFractions) {
    auto host = make_host();
    StepProgress step = step_progress(0.40, 0.80, "layers", "Compositing layers…", 10);
    ProgressReader r{&host, &step};
    r.line("frame=  120");
    EXPECT_EQ(r.frames, 120u);
    // Empty, non-numeric or negative counts leave the last good one standing.
    r.line("frame=");
    r.line("frame=abc");
    r.line("frame=-3");
    EXPECT_EQ(r.frames, 120u);
    r.line("out_time_us=N/A");
    r.line("out_time_us=-5000");
    EXPECT_TRUE(host.events().empty());
    // 2.5 s of 10 s is a quarter of the way from 0.40 to 0.80, hence 0.5; the detail rounds it up
    // to 0:03.
    r.line("out_time_ms=2500000");  // microseconds despite the name
    r.line("out_time_us=2510000");  // less than 0.002 more: nothing
    r.line("out_time_us=2530000");
    // Past the 10 s total the fraction stops at 1, so the value stays at 0.80.
    r.line("out_time_us=99000000");
    r.line("out_time_us=99000000");  // a full fraction is always sent
    auto ev = host.events();
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].name, "render://progress");
    EXPECT_DOUBLE_EQ(ev[0].payload["value"].get<double>(), 0.5);
    EXPECT_EQ(ev[0].payload["detail"], "0:03 of 0:10");
    EXPECT_NEAR(ev[1].payload["value"].get<double>(), 0.40 + 0.4 * 0.253, 1e-12);
    EXPECT_EQ(ev[2].payload["detail"], "0:10 of 0:10");
    EXPECT_EQ(ev[3].payload.dump(),
              R"({"phase":"layers","value":0.8,"message":"Compositing layers…","detail":"0:10 of 0:10"})");
}

TEST(Progress, CounterDetailClampAndEncoderEvent) {
    auto host = make_host();
    StepProgress step = step_progress(0.9, 1.2, "scenes", "Rendering scenes · CPU (x264)", 5);
    step.counter = std::make_pair(3u, 12u);
    // Even a fraction of 1 would give 1.2 here, so the value itself is capped; the counter
    // replaces the time text.
    report_step_progress(step, host, 2.0, 1.0);
    emit_render_progress(host, "prepare", -1, "Checking your files…", "");
    emit_encoder_event(host, gpu::VideoEncoder::Cpu, std::nullopt);
    auto ev = host.events();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].payload["detail"], "Scene 3 of 12");
    EXPECT_EQ(ev[0].payload["value"].get<double>(), 1.0);
    EXPECT_EQ(ev[1].payload["value"].get<double>(), 0.0);
    EXPECT_EQ(ev[2].name, "render://encoder");
    EXPECT_EQ(ev[2].payload.dump(), R"j({"label":"CPU (x264)","hardware":false,"device":null})j");
}

TEST(Progress, ZeroTotalGivesAFullFraction) {
    auto host = make_host();
    StepProgress step = step_progress(0, 1, "audio", "Mixing the sound…", 0);
    ProgressReader r{&host, &step};
    // With no total, any time counts as done instead of dividing by zero.
    r.line("out_time_us=5000");
    ASSERT_EQ(host.events().size(), 1u);
    EXPECT_EQ(host.events()[0].payload["value"].get<double>(), 1.0);
}

}  // namespace
}  // namespace lumarro::render
