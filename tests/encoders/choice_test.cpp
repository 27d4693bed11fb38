// The encoder choice against fake ffmpeg scripts and a fake adapter list:
// preference × adapters × probe results → encoder, tested list and note; the
// race against x264; the remembered choice and its fingerprint; a probe that
// hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "encoders/choice.hpp"
#include "fakes/fake_ffmpeg.hpp"
#include "settings/settings.hpp"
#include "support/call.hpp"
#include "support/slowdown.hpp"

namespace fs = std::filesystem;

namespace lumarro::gpu {
namespace {

using fakes::FakeCodec;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The vendor string steers which encoders get tried. In the automatic cases below, the nvidia
// adapter leads to NVENC, the intel one to Quick Sync and then VA-API, and the "other" one to no
// probe.
const GpuInfo kGeForce{"nvidia", "NVIDIA GeForce RTX 3060"};
const GpuInfo kIris{"intel", "Intel Iris Xe Graphics"};
const GpuInfo kBasic{"other", "Microsoft Basic Display Adapter"};

// A settings folder of its own, an empty session cache, and fake ffmpeg builds.
struct ChoiceFixture : ::testing::Test {
    testing::TempDir dir;
    // Both fake builds append to this one log, so calls() shows a single order across them.
    fs::path log = dir / "calls.log";
    // The adapter lambda reads this at each call, so a test can swap the list after SetUp without
    // touching machine.
    std::vector<GpuInfo> gpus;
    EncoderMachine machine;

    // The recorded folder and the session cache outlive a test object, so both are cleared before
    // the new temporary folder is recorded. The fixture starts with a main build that offers no
    // codec and with no older build.
    void SetUp() override {
        forget_app_data_dir();
        record_app_data_dir(dir.path());
        encoder_status_reset();
        machine.list_adapters = [this] { return gpus; };
        machine.probe_limit = seconds(5);
        use({}, {});
    }
    // Dropping the cached status and the recorded folder keeps the next test from seeing a
    // decision, or a path, that belonged to this one.
    void TearDown() override {
        encoder_status_reset();
        forget_app_data_dir();
    }

    // The main build answers `main`; the older build, when given, `older`.
    void use(std::vector<FakeCodec> main, std::optional<std::vector<FakeCodec>> older) {
        // Each call writes new scripts and replaces ffmpeg_for, so a test can change builds
        // midway. It leaves gpus, probe_limit and has_vaapi_device as they were.
        auto main_path = fakes::write_fake_ffmpeg(dir / "main" / "ffmpeg", main, log);
        std::optional<fs::path> older_path;
        if (older) older_path = fakes::write_fake_ffmpeg(dir / "older" / "ffmpeg", *older, log);
        machine.has_older_ffmpeg = older.has_value();
        // The paths are captured by value because they are locals of use(), while the lambda is
        // called later, from choose_encoder.
        machine.ffmpeg_for = [main_path, older_path](VideoEncoder e) -> Result<fs::path> {
            if (!encoder_uses_older_build(e)) return main_path;
            if (!older_path) return fail("the older ffmpeg is not installed");
            return *older_path;
        };
    }
    std::vector<std::string> calls() const { return fakes::fake_ffmpeg_calls(log); }
};

// Flattens the probe results to short strings in the order tried, so one comparison checks which
// variants ran, their order and their outcome.
std::vector<std::string> tested_text(const GpuStatus& s) {
    std::vector<std::string> out;
    for (const auto& t : s.tested) out.push_back(t.id + (t.ok ? " ok" : " failed"));
    return out;
}

TEST_F(ChoiceFixture, PreferenceAdaptersAndProbesDecide) {
    const FakeCodec nvenc_fast{.codec = "h264_nvenc"};
    // Where the hardware should win the race, x264 runs past its limit, so
    // the verdict does not hang on how fast a loaded machine starts scripts.
    const FakeCodec x264_slow{.codec = "libx264", .timed_seconds = 30};
    struct Case {
        const char* name;
        std::string preference;
        std::vector<GpuInfo> gpus;
        std::vector<FakeCodec> main;
        // nullopt means the older build is not installed, so nvenc-old is not tried. An empty
        // vector means it is installed but opens nothing, which adds "nvenc-old failed" to the
        // tested list.
        std::optional<std::vector<FakeCodec>> older;
        bool vaapi_node;
        std::string label;
        std::vector<std::string> tested;
        std::optional<std::string> note;
    };
    // Expected lists follow one pattern: a variant that opens ends the probing. With Quick Sync
    // failing and VA-API opening, the list is qsv, qsv-basic, vaapi and nothing after. An "ok"
    // here only means the probe passed; the timed encode can still send the choice back to the
    // CPU.
    const std::vector<Case> cases = {
        {"cpu probes nothing",
         "cpu",
         {kGeForce},
         {nvenc_fast, x264_slow},
         std::nullopt,
         false,
         "CPU (x264)",
         {},
         std::nullopt},
        {"auto, GeForce, NVENC beats x264",
         "auto",
         {kGeForce},
         {nvenc_fast, x264_slow},
         std::nullopt,
         false,
         "NVIDIA NVENC",
         {"nvenc ok"},
         std::nullopt},
        {"auto, a basic adapter only",
         "auto",
         {kBasic},
         {nvenc_fast},
         std::nullopt,
         false,
         "CPU (x264)",
         {},
         "No GPU encoder was found \u2014 rendering on the CPU."},
        {"auto, no adapters listed: every candidate",
         "auto",
         {},
         {},
         std::nullopt,
         false,
         "CPU (x264)",
         {"nvenc failed", "nvenc-basic failed", "qsv failed", "qsv-basic failed", "amf failed", "amf-basic failed"},
         "No GPU encoder could be opened \u2014 rendering on the CPU."},
        {"vaapi without a render node",
         "vaapi",
         {kIris},
         {},
         std::nullopt,
         false,
         "CPU (x264)",
         {},
         "VA-API is not available on this system \u2014 rendering on the CPU."},
        {"videotoolbox is never probed",
         "videotoolbox",
         {},
         {},
         std::nullopt,
         false,
         "CPU (x264)",
         {},
         "Apple VideoToolbox is not available on this system \u2014 rendering on the CPU."},
        {"nvenc with the older build, all failing",
         "nvenc",
         {},
         {},
         std::vector<FakeCodec>{},
         false,
         "CPU (x264)",
         {"nvenc failed", "nvenc-basic failed", "nvenc-old failed"},
         "No GPU encoder could be opened \u2014 rendering on the CPU."},
        {"nvenc where only the older build opens",
         "nvenc",
         {},
         {},
         std::vector<FakeCodec>{nvenc_fast},
         false,
         "NVIDIA NVENC (older driver)",
         {"nvenc failed", "nvenc-basic failed", "nvenc-old ok"},
         "Your graphics driver is older than the app's main FFmpeg accepts, so renders use the older FFmpeg for "
         "NVIDIA NVENC. A newer driver, if the maker offers one, lets the main one run."},
        {"auto, NVENC opens but fails the test encode",
         "auto",
         {kGeForce},
         {{.codec = "h264_nvenc", .timed_exit = 1}, x264_slow},
         std::nullopt,
         false,
         "CPU (x264)",
         {"nvenc ok"},
         "NVIDIA NVENC opened but could not finish the test encode \u2014 rendering on the CPU."},
        {"auto, Intel: Quick Sync fails, VA-API opens",
         "auto",
         {kIris},
         {{.codec = "h264_vaapi"}, x264_slow},
         std::nullopt,
         true,
         "VA-API",
         {"qsv failed", "qsv-basic failed", "vaapi ok"},
         std::nullopt},
        {"qsv preference ignores the adapters",
         "qsv",
         {kGeForce},
         {{.codec = "h264_qsv"}},
         std::nullopt,
         false,
         "Intel Quick Sync",
         {"qsv ok"},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        encoder_status_reset();
        // Removing the log makes the empty-calls check for the cpu case cover that case alone.
        // Removing a file that does not exist is not an error.
        fs::remove(log);
        ASSERT_TRUE(settings_set("gpuPreference", c.preference));
        gpus = c.gpus;
        use(c.main, c.older);
        machine.has_vaapi_device = c.vaapi_node;

        // The refresh flag is true because gpuChoice stays in the settings from the case before,
        // and a match on it would skip the probes being checked.
        EncoderChoice choice = choose_encoder(machine, true);
        EXPECT_EQ(choice.status.label, c.label);
        EXPECT_EQ(encoder_label(choice.encoder), c.label);
        EXPECT_EQ(tested_text(choice.status), c.tested);
        EXPECT_EQ(choice.status.note, c.note);
        EXPECT_EQ(choice.status.preference, c.preference);
        // No separate column is needed: every label other than the x264 one stands for a hardware
        // encoder.
        EXPECT_EQ(choice.status.hardware, c.label != "CPU (x264)");
        // The choice is remembered with this machine's fingerprint.
        auto saved = parse_saved_choice(settings_get("gpuChoice").value_or(""));
        // An ASSERT leaves the whole test body, so a failure here also skips the remaining cases.
        // It has to stop, since the next lines dereference saved.
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->fingerprint, encoder_fingerprint(c.preference, c.gpus));
        EXPECT_EQ(saved->encoder, encoder_id(choice.encoder));
        if (c.preference == "cpu") {
            EXPECT_TRUE(calls().empty());
        }
    }
}

TEST_F(ChoiceFixture, TheRaceIsRecordedAndItsVerdictExplained) {
    ASSERT_TRUE(settings_set("gpuPreference", "auto"));
    gpus = {kGeForce};
    // The hardware encode sleeps two seconds and x264 finishes at once, so x264 wins by a wide
    // margin even when scripts start slowly.
    use({{.codec = "h264_nvenc", .timed_seconds = 2.0}, {.codec = "libx264"}}, std::nullopt);
    EncoderChoice slow = choose_encoder(machine, true);
    EXPECT_EQ(slow.encoder, VideoEncoder::Cpu);
    ASSERT_TRUE(slow.status.benchmark);
    EXPECT_EQ(slow.status.benchmark->hardware_label, "NVIDIA NVENC");
    // Only a lower bound is certain: starting the script adds an unknown amount to the two
    // seconds.
    EXPECT_GE(slow.status.benchmark->hardware_ms, 2000u);
    ASSERT_TRUE(slow.status.benchmark->cpu_ms);
    ASSERT_TRUE(slow.status.note);
    EXPECT_TRUE(slow.status.note->starts_with("NVIDIA NVENC works, but x264 encoded the test faster on this machine ("))
        << *slow.status.note;
    // One probe, then the two timed runs, hardware before x264.
    EXPECT_EQ(calls(), (std::vector<std::string>{"h264_nvenc 5", "h264_nvenc 240", "libx264 240"}));

    // The exact sentence and the ten per cent rule.
    RaceVerdict close = judge_race("NVIDIA NVENC", milliseconds(3000), milliseconds(3200));
    EXPECT_FALSE(close.keep_hardware);
    EXPECT_EQ(close.note,
              "NVIDIA NVENC works, but x264 encoded the test faster on this machine (3.2s against 3.0s), "
              "so renders use the CPU. Pick NVIDIA NVENC below to force it.");
    EXPECT_TRUE(judge_race("NVIDIA NVENC", milliseconds(2000), milliseconds(5000)).keep_hardware);
    // The hardware has to come in under nine tenths of the x264 time. Against 1000 ms the bar is
    // 900 ms: exactly 900 loses, 899 on the next line wins.
    EXPECT_FALSE(judge_race("AMD AMF", milliseconds(900), milliseconds(1000)).keep_hardware);
    EXPECT_TRUE(judge_race("AMD AMF", milliseconds(899), milliseconds(1000)).keep_hardware);
    // No x264 time means x264 did not finish within its limit, so there is nothing to beat and the
    // hardware stays.
    EXPECT_TRUE(judge_race("NVIDIA NVENC", milliseconds(1000), std::nullopt).keep_hardware);
    EXPECT_EQ(x264_race_limit(seconds(1)), seconds(3));
    EXPECT_EQ(x264_race_limit(seconds(2)), seconds(4));
}

TEST_F(ChoiceFixture, AnX264RunPastItsLimitLeavesTheHardwareIn) {
    ASSERT_TRUE(settings_set("gpuPreference", "auto"));
    gpus = {kGeForce};
    use({{.codec = "h264_nvenc"}, {.codec = "libx264", .timed_seconds = 30}}, std::nullopt);
    auto started = std::chrono::steady_clock::now();
    EncoderChoice choice = choose_encoder(machine, true);
    // The bound is built from 20 seconds, less than the 30 the fake x264 would take, so it is
    // meant to catch a race that waits for x264 to end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, testing::hang_guard(seconds(20)));
    EXPECT_EQ(choice.encoder, VideoEncoder::Nvenc);
    ASSERT_TRUE(choice.status.benchmark);
    // The benchmark is still recorded, with the hardware time alone. The missing x264 time is how
    // a run that was cut off is told from one that finished.
    EXPECT_FALSE(choice.status.benchmark->cpu_ms);
    EXPECT_EQ(choice.status.note, std::nullopt);
}

TEST_F(ChoiceFixture, AHangingProbeIsKilledAtItsLimit) {
    ASSERT_TRUE(settings_set("gpuPreference", "nvenc"));
    use({{.codec = "h264_nvenc", .probe_seconds = 30}}, std::nullopt);
    // This replaces the five seconds from SetUp, so the hanging probe costs a fraction of a
    // second.
    machine.probe_limit = milliseconds(300);
    auto started = std::chrono::steady_clock::now();
    EncoderChoice choice = choose_encoder(machine, true);
    EXPECT_LT(std::chrono::steady_clock::now() - started, testing::hang_guard(seconds(10)));
    EXPECT_EQ(choice.encoder, VideoEncoder::Cpu);
    // A probe that times out counts as failed and the search moves on to the next variant. The
    // list stops at two because no older build is installed.
    EXPECT_EQ(tested_text(choice.status), (std::vector<std::string>{"nvenc failed", "nvenc-basic failed"}));
}

TEST_F(ChoiceFixture, TheRememberedChoiceHoldsWhileTheFingerprintDoes) {
    ASSERT_TRUE(settings_set("gpuPreference", "nvenc"));
    gpus = {kIris, kGeForce};
    use({{.codec = "h264_nvenc"}}, std::nullopt);
    EncoderChoice first = choose_encoder(machine, false);
    EXPECT_EQ(first.encoder, VideoEncoder::Nvenc);
    // One call, the probe: an encoder picked by name is not raced against x264, whereas the
    // automatic choice above made three calls.
    EXPECT_EQ(calls().size(), 1u);

    // The session's decision: nothing runs, not even the adapter listing.
    gpus.push_back(kBasic);
    EncoderChoice cached = choose_encoder(machine, false);
    // Comparing the JSON covers the whole reported status, not just the encoder.
    EXPECT_EQ(to_json(cached.status), to_json(first.status));
    EXPECT_EQ(calls().size(), 1u);

    // A new session with the same adapters, listed in another order, reuses
    // the remembered choice without a probe.
    encoder_status_reset();
    // The fingerprint sorts the names, so both orders give "nvenc|Intel Iris Xe Graphics,NVIDIA
    // GeForce RTX 3060".
    gpus = {kGeForce, kIris};
    EncoderChoice reused = choose_encoder(machine, false);
    EXPECT_EQ(reused.encoder, VideoEncoder::Nvenc);
    // An empty tested list marks a choice taken from the settings; a fresh detection would list
    // nvenc.
    EXPECT_TRUE(reused.status.tested.empty());
    EXPECT_EQ(calls().size(), 1u);

    // Another adapter list changes the fingerprint: detected again.
    encoder_status_reset();
    gpus = {kGeForce};
    EXPECT_EQ(choose_encoder(machine, false).encoder, VideoEncoder::Nvenc);
    EXPECT_EQ(calls().size(), 2u);

    // A remembered older-driver choice without the older build is not reused.
    encoder_status_reset();
    // The fingerprint is made to match on purpose, so the missing older build is the only reason
    // left to detect again.
    ASSERT_TRUE(settings_set("gpuChoice", saved_choice_text({encoder_fingerprint("nvenc", gpus), "nvenc-old",
                                                             std::nullopt, std::nullopt, std::nullopt})));
    EXPECT_EQ(choose_encoder(machine, false).encoder, VideoEncoder::Nvenc);
    EXPECT_EQ(calls().size(), 3u);

    // A refresh always detects.
    choose_encoder(machine, true);
    // The session cache was filled a moment ago and gpuChoice matches; the refresh passes over
    // both.
    EXPECT_EQ(calls().size(), 4u);
}

TEST_F(ChoiceFixture, SettingThePreferenceDecidesAgain) {
    use({{.codec = "h264_qsv"}}, std::nullopt);
    // The name must match in case as well. A refused value is turned away before anything is
    // stored, which the check on the setting below confirms.
    auto refused = set_gpu_preference(machine, "NVENC");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "unknown GPU preference 'NVENC'");
    EXPECT_EQ(settings_get("gpuPreference"), std::nullopt);

    auto chosen = set_gpu_preference(machine, "qsv");
    ASSERT_TRUE(chosen) << chosen.error();
    EXPECT_EQ(chosen->encoder, VideoEncoder::Qsv);
    EXPECT_EQ(settings_get("gpuPreference"), "qsv");
    // A successful change does three things: it stores the preference, detects, and fills the
    // session cache, so a status read straight after already shows the new encoder.
    auto cached = encoder_status_cached();
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->encoder_id, "qsv");
    EXPECT_EQ(read_gpu_preference(), "qsv");
    // Parsing and dumping again makes the text predictable: nlohmann::json sorts object keys, so
    // id comes before label, while the array keeps the order in which options are offered.
    auto options = nlohmann::json::parse(to_json(chosen->status).dump())["options"];
    // The last piece needs the j delimiter because the label "CPU (x264)" contains a parenthesis
    // followed by a quote, which would end a plain raw string early.
    EXPECT_EQ(options.dump(), R"([{"id":"auto","label":"Automatic"},{"id":"nvenc","label":"NVIDIA NVENC"},)"
                              R"({"id":"qsv","label":"Intel Quick Sync"},{"id":"amf","label":"AMD AMF"},)"
                              R"j({"id":"vaapi","label":"VA-API"},{"id":"cpu","label":"CPU (x264)"}])j");
    // This writes past set_gpu_preference, as an edited settings file could, and reading still
    // gives the listed id.
    ASSERT_TRUE(settings_set("gpuPreference", "Auto"));
    EXPECT_EQ(read_gpu_preference(), "auto");
}

TEST(EncoderChoice, FingerprintAndSavedChoiceText) {
    // Only the preference and the sorted names go in; the vendor does not. With no adapters the
    // bar stays, as in "cpu|".
    EXPECT_EQ(encoder_fingerprint("auto", {{"other", "b"}, {"other", "A"}}), "auto|A,b");
    EXPECT_EQ(encoder_fingerprint("auto", {{"other", "A"}, {"other", "b"}}), "auto|A,b");
    EXPECT_EQ(encoder_fingerprint("cpu", {}), "cpu|");

    SavedChoice c{"auto|A", "nvenc", "NVIDIA NVENC", 2000, std::nullopt};
    // Absent values are written as null rather than left out, and the round trip below turns null
    // back into an empty optional.
    EXPECT_EQ(
        saved_choice_text(c),
        R"({"fingerprint":"auto|A","encoder":"nvenc","hardware_label":"NVIDIA NVENC","hardware_ms":2000,"cpu_ms":null})");
    auto back = parse_saved_choice(saved_choice_text(c));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->hardware_ms, 2000u);
    EXPECT_EQ(back->cpu_ms, std::nullopt);
    // Only fingerprint and encoder are required; the label and both times may be missing.
    EXPECT_TRUE(parse_saved_choice(R"({"fingerprint":"x|","encoder":"cpu"})"));
    // Rejected in turn: no encoder, a repeated key, a number as fingerprint, an optional time
    // given as text, an array, and text that is not JSON. An optional field may be absent but not
    // of the wrong type.
    for (const char* bad : {R"({"fingerprint":"x|"})", R"({"fingerprint":"x|","encoder":"cpu","encoder":"nvenc"})",
                            R"({"fingerprint":1,"encoder":"cpu"})",
                            R"({"fingerprint":"x|","encoder":"cpu","cpu_ms":"5"})", "[]", "not json"})
        EXPECT_FALSE(parse_saved_choice(bad)) << bad;
}

}  // namespace
}  // namespace lumarro::gpu
