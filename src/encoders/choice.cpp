/*
 * Decides which encoder renders use and explains the decision in a GpuStatus. choose_encoder tries
 * three sources in turn: the cached decision, the choice remembered in settings, and a fresh
 * detection that runs short ffmpeg encodes. Detection takes the first hardware encoder that opens
 * and, under "auto", races it against x264. The remembered choice counts only while its
 * fingerprint of preference and adapter names still matches. An EncoderMachine supplies everything
 * known about the hardware, so the logic itself does not touch devices.
 */
#include "encoders/choice.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <algorithm>

#include "encoders/adapters.hpp"
#include "json/value.hpp"
#include "platform/process.hpp"
#include "settings/settings.hpp"

namespace lumarro::gpu {

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// The hardware encoders tried, in this order. VA-API closes the list: it is
// the way to Intel and AMD encoders on Linux when the vendors' own do not open.
constexpr std::array<VideoEncoder, 11> kProbeOrder{
    VideoEncoder::Nvenc,    VideoEncoder::NvencBasic, VideoEncoder::NvencOld,   VideoEncoder::Qsv,
    VideoEncoder::QsvBasic, VideoEncoder::QsvOld,     VideoEncoder::Amf,        VideoEncoder::AmfBasic,
    VideoEncoder::AmfOld,   VideoEncoder::Vaapi,      VideoEncoder::VaapiBasic,
};

bool is_preference(std::string_view text) {
    return std::find(kPreferences.begin(), kPreferences.end(), text) != kPreferences.end();
}

// Whether a listed adapter can carry an encoder family.
bool family_fits(std::string_view family, const std::vector<GpuInfo>& gpus) {
    // Vendor words must be spelled as list_video_adapters gives them. VA-API fits two vendors, and
    // a family without a rule here is let through.
    auto has = [&](std::string_view vendor) {
        return std::any_of(gpus.begin(), gpus.end(), [&](const GpuInfo& g) { return g.vendor == vendor; });
    };
    if (family == "nvenc") return has("nvidia");
    if (family == "qsv") return has("intel");
    if (family == "amf") return has("amd");
    if (family == "vaapi") return has("intel") || has("amd");
    return true;
}

// "auto", the families of the probe order once each, "cpu".
std::vector<EncoderOption> encoder_options() {
    std::vector<EncoderOption> options{{"auto", preference_label("auto")}};
    // Variants collapse into their family, so Nvenc, NvencBasic and NvencOld give one "nvenc"
    // entry. The result is auto, nvenc, qsv, amf, vaapi, cpu.
    for (VideoEncoder e : kProbeOrder) {
        std::string family(encoder_family(e));
        bool seen = std::any_of(options.begin(), options.end(), [&](const auto& o) { return o.id == family; });
        if (!seen) options.push_back({family, preference_label(family)});
    }
    options.push_back({"cpu", preference_label("cpu")});
    return options;
}

// The status carries the family, not the exact variant: NvencBasic is reported as "nvenc" and
// differs from Nvenc only in its label. Code that needs the variant must keep the encoder id
// beside the status, as EncoderDecision does.
GpuStatus make_status(VideoEncoder e, std::vector<GpuInfo> gpus, std::string preference,
                      std::vector<TestedEncoder> tested, std::optional<std::string> note,
                      std::optional<EncoderBenchmark> benchmark) {
    GpuStatus s;
    s.gpus = std::move(gpus);
    s.preference = std::move(preference);
    s.encoder = encoder_family(e);
    s.codec = encoder_codec(e);
    s.label = encoder_label(e);
    s.hardware = encoder_is_hardware(e);
    s.tested = std::move(tested);
    s.note = std::move(note);
    s.options = encoder_options();
    s.benchmark = std::move(benchmark);
    return s;
}

// Whether this machine can still run a remembered encoder.
bool usable(const EncoderMachine& m, VideoEncoder e) {
    // Only cheap presence checks are made here; for the other encoders the answer is yes, and
    // test_encode finds out whether they open.
    if (encoder_uses_older_build(e)) return m.has_older_ffmpeg;
    if (encoder_is_vaapi(e)) return m.has_vaapi_device;
    return true;
}

// One test encode: a black second (probe) or 240 frames of a test picture
// (timed). Its duration when ffmpeg exited with 0 within the limit.
std::optional<nanoseconds> test_encode(const EncoderMachine& m, VideoEncoder e, bool timed, nanoseconds limit) {
    auto program = m.ffmpeg_for(e);
    if (!program) return std::nullopt;
    std::vector<std::string> args{
        "-hide_banner", "-nostdin", "-f",
        "lavfi",        "-i",       timed ? "testsrc2=s=1080x1920:r=30" : "color=c=black:s=1080x1920:r=30:d=1"};
    // Frames reach a VA-API encoder only uploaded to the device.
    if (encoder_is_vaapi(e)) args.insert(args.end(), {"-vf", "format=nv12,hwupload"});
    for (auto& a : encoder_args(e, 1080, 1920, 30, timed ? "fast" : "veryfast")) args.push_back(std::move(a));
    // The null output discards the result, so nothing is written to disk. A probe stops after 5
    // frames, enough to show that the encoder opens; the timed run's 240 frames are 8 seconds of
    // video at 30 fps.
    args.insert(args.end(), {"-frames:v", timed ? "240" : "5", "-an", "-f", "null", "-"});

    platform::SpawnOptions options;
    // Rounded up so that the limit is never shorter than asked, and a positive one below a
    // millisecond does not become 0.
    options.time_limit = std::chrono::ceil<milliseconds>(limit);
    // The measured time includes starting ffmpeg and opening the encoder. Both sides of the race
    // are measured this way, so they compare like with like.
    const auto started = std::chrono::steady_clock::now();
    auto process = platform::Process::start(*program, args, options);
    if (!process) return std::nullopt;
    platform::ExitStatus status = (*process)->wait();
    const auto took = std::chrono::steady_clock::now() - started;
    if (status.timed_out || !status.success()) return std::nullopt;
    return std::chrono::duration_cast<nanoseconds>(took);
}

uint64_t whole_ms(nanoseconds d) { return static_cast<uint64_t>(std::chrono::duration_cast<milliseconds>(d).count()); }

// Restores the last detected choice without running ffmpeg. It gives nothing, which leads to a new
// detection, when the text is missing or malformed, the preference or adapters have changed, the
// id is unknown, or the machine has lost the older build or render node the encoder needs. The
// restored status has no tested list and no note.
std::optional<EncoderChoice> remembered(const EncoderMachine& m, const std::string& fingerprint,
                                        const std::vector<GpuInfo>& gpus, const std::string& preference) {
    auto text = settings_get("gpuChoice");
    if (!text) return std::nullopt;
    auto saved = parse_saved_choice(*text);
    if (!saved || saved->fingerprint != fingerprint) return std::nullopt;
    auto e = encoder_from_id(saved->encoder);
    if (!e || !usable(m, *e)) return std::nullopt;
    std::optional<EncoderBenchmark> bench;
    // A missing x264 time is still a valid benchmark: it means x264 did not finish within its
    // limit.
    if (saved->hardware_label && saved->hardware_ms)
        bench = EncoderBenchmark{*saved->hardware_label, *saved->hardware_ms, saved->cpu_ms};
    return EncoderChoice{*e, make_status(*e, gpus, preference, {}, std::nullopt, std::move(bench))};
}

// Filters the probe order to candidates, opens them one by one until one works, races the winner
// under "auto", then saves the outcome. The CPU is the starting choice, so each failure on the way
// ends in a working answer with a note saying why.
EncoderChoice detect(const EncoderMachine& m, const std::vector<GpuInfo>& gpus, const std::string& preference) {
    std::vector<TestedEncoder> tested;
    std::optional<std::string> note;
    std::optional<EncoderBenchmark> bench;
    VideoEncoder chosen = VideoEncoder::Cpu;

    if (preference != "cpu") {
        std::vector<VideoEncoder> candidates;
        for (VideoEncoder e : kProbeOrder) {
            if (!usable(m, e)) continue;
            const std::string_view family = encoder_family(e);
            // "auto" skips families that no listed adapter can carry, but with no adapters listed
            // it tries them all, since the list may simply be unreadable. A named family is tried
            // whatever the adapters are.
            if (preference == "auto" ? (gpus.empty() || family_fits(family, gpus)) : family == preference)
                candidates.push_back(e);
        }
        if (candidates.empty() && preference != "auto")
            note = fmt::format("{} is not available on this system \u2014 rendering on the CPU.",
                               preference_label(preference));

        std::optional<VideoEncoder> winner;
        for (VideoEncoder e : candidates) {
            // The order of candidates decides: the first success ends the loop, so later encoders
            // are neither tested nor listed in the status.
            bool ok = test_encode(m, e, false, m.probe_limit).has_value();
            tested.push_back({std::string(encoder_id(e)), std::string(encoder_label(e)), ok});
            if (ok) {
                winner = e;
                break;
            }
        }
        // The check on note keeps the more precise message set above for a named family without
        // candidates.
        if (!winner && !note)
            note = tested.empty() ? "No GPU encoder was found \u2014 rendering on the CPU."
                                  : "No GPU encoder could be opened \u2014 rendering on the CPU.";
        if (winner) chosen = *winner;

        // Only "auto" races. A family the user picked is kept once it opens, even if x264 would be
        // quicker.
        if (winner && preference == "auto") {
            const std::string label(encoder_label(*winner));
            auto hardware = test_encode(m, *winner, true, m.probe_limit);
            if (!hardware) {
                chosen = VideoEncoder::Cpu;
                note =
                    fmt::format("{} opened but could not finish the test encode \u2014 rendering on the CPU.", label);
            } else {
                // Runs after the hardware test, because its time limit is derived from the
                // hardware time.
                auto x264 = test_encode(m, VideoEncoder::Cpu, true, x264_race_limit(*hardware));
                bench = EncoderBenchmark{label, whole_ms(*hardware),
                                         x264 ? std::optional<uint64_t>(whole_ms(*x264)) : std::nullopt};
                RaceVerdict verdict = judge_race(label, *hardware, x264);
                if (!verdict.keep_hardware) {
                    chosen = VideoEncoder::Cpu;
                    note = std::move(verdict.note);
                }
            }
        }
        // A note already set at this point explains a fall back to the CPU, and chosen is then no
        // older-build encoder.
        if (encoder_uses_older_build(chosen) && !note)
            note = fmt::format(
                "Your graphics driver is older than the app's main FFmpeg accepts, so renders use the "
                "older FFmpeg for {}. A newer driver, if the maker offers one, lets the main one run.",
                preference_label(encoder_family(chosen)));
    }

    SavedChoice saved{encoder_fingerprint(preference, gpus), std::string(encoder_id(chosen)), std::nullopt,
                      std::nullopt, std::nullopt};
    // Copied before the return below moves bench into the status.
    if (bench) {
        saved.hardware_label = bench->hardware_label;
        saved.hardware_ms = bench->hardware_ms;
        saved.cpu_ms = bench->cpu_ms;
    }
    (void)settings_set("gpuChoice", saved_choice_text(saved));  // the next session detects again
    return {chosen, make_status(chosen, gpus, preference, std::move(tested), std::move(note), std::move(bench))};
}

}  // namespace

// The lambda keeps a reference to host, so host must outlive the machine. The two flags are read
// once here, while adapters and ffmpeg paths are looked up at each call; a new machine is needed
// to notice a render node that appears later.
EncoderMachine system_encoder_machine(Host& host) {
    EncoderMachine m;
    m.list_adapters = [] { return list_video_adapters(system_adapter_sources()); };
    m.ffmpeg_for = [&host](VideoEncoder e) { return ffmpeg_for_encoder(host, e); };
    m.has_older_ffmpeg = has_older_ffmpeg(host);
    m.has_vaapi_device = has_vaapi_device();
    return m;
}

std::string read_gpu_preference() {
    auto stored = settings_get("gpuPreference");
    // A stored word that is no longer a known preference counts as "auto" instead of failing.
    if (stored && is_preference(*stored)) return *stored;
    return "auto";
}

std::string encoder_fingerprint(std::string_view preference, const std::vector<GpuInfo>& gpus) {
    std::vector<std::string> names;
    for (const auto& g : gpus) names.push_back(g.name);
    // Sorted so that the same cards found in another order still match. Names "B" and "A" under
    // "auto" give "auto|A,B"; a changed preference or card gives another text and so makes the
    // saved choice stale.
    std::sort(names.begin(), names.end());
    return fmt::format("{}|{}", preference, fmt::join(names, ","));
}

// Absent benchmark values are written as null, which parse_saved_choice reads back as absent. Both
// must use the same keys, or saved choices are refused.
std::string saved_choice_text(const SavedChoice& c) {
    json::Out o = json::Out::object();
    o["fingerprint"] = c.fingerprint;
    o["encoder"] = c.encoder;
    o["hardware_label"] = c.hardware_label ? json::Out(*c.hardware_label) : json::Out(nullptr);
    o["hardware_ms"] = c.hardware_ms ? json::Out(*c.hardware_ms) : json::Out(nullptr);
    o["cpu_ms"] = c.cpu_ms ? json::Out(*c.cpu_ms) : json::Out(nullptr);
    return o.dump();
}

std::optional<SavedChoice> parse_saved_choice(std::string_view text) {
    auto v = json::parse(text);
    if (!v || !v->is_object()) return std::nullopt;
    // A repeated key leaves open which value is meant, so the whole text is refused.
    for (std::string_view key : {"fingerprint", "encoder", "hardware_label", "hardware_ms", "cpu_ms"})
        if (v->count(key) > 1) return std::nullopt;
    const json::Value* fp = v->find("fingerprint");
    const json::Value* enc = v->find("encoder");
    if (!fp || !fp->is_string() || !enc || !enc->is_string()) return std::nullopt;
    SavedChoice c{fp->as_string(), enc->as_string(), std::nullopt, std::nullopt, std::nullopt};
    if (const json::Value* l = v->find("hardware_label"); l && !l->is_null()) {
        if (!l->is_string()) return std::nullopt;
        c.hardware_label = l->as_string();
    }
    // Null and missing both mean no time. A value of another kind, such as a negative number, a
    // fraction or a string, refuses the whole text rather than just this field.
    for (auto [key, slot] : {std::pair{"hardware_ms", &c.hardware_ms}, std::pair{"cpu_ms", &c.cpu_ms}}) {
        const json::Value* n = v->find(key);
        if (!n || n->is_null()) continue;
        if (n->kind() != json::Kind::Uint) return std::nullopt;
        *slot = n->as_uint();
    }
    return c;
}

nanoseconds x264_race_limit(nanoseconds hardware) {
    // 5 s of hardware time gives x264 10 s; 1 s gives it 3 s, so a very short run still leaves
    // time to start. Stopping at twice the time loses nothing, because x264 would have lost the
    // race by then.
    return std::max<nanoseconds>(2 * hardware, std::chrono::seconds(3));
}

RaceVerdict judge_race(std::string_view hardware_label, nanoseconds hardware, std::optional<nanoseconds> x264) {
    // x264 failed or ran out of time, so there is nothing to compare and the default verdict
    // stands.
    if (!x264) return {};
    const double h = std::chrono::duration<double>(hardware).count();
    const double x = std::chrono::duration<double>(*x264).count();
    // Hardware must need less than 90 percent of x264's time. With x264 at 4 s the bound is 3.6 s:
    // hardware at 3 s returns here, while 5 s goes on to the CPU verdict and its note.
    if (0.9 * x > h) return {};
    return {false, fmt::format("{} works, but x264 encoded the test faster on this machine ({:.1f}s against {:.1f}s), "
                               "so renders use the CPU. Pick {} below to force it.",
                               hardware_label, double(whole_ms(*x264)) / 1000.0, double(whole_ms(hardware)) / 1000.0,
                               hardware_label)};
}

// With refresh set, both the cached and the remembered choice are passed over and ffmpeg tests run
// again, which can take several probe limits. The cached branch returns before the adapters are
// listed, so repeated calls stay cheap.
EncoderChoice choose_encoder(const EncoderMachine& machine, bool refresh) {
    if (!refresh) {
        if (auto cached = encoder_status_cached())
            if (auto e = encoder_from_id(cached->encoder_id)) return {*e, std::move(cached->status)};
    }
    const std::string preference = read_gpu_preference();
    const std::vector<GpuInfo> gpus = machine.list_adapters();
    std::optional<EncoderChoice> choice;
    if (!refresh) choice = remembered(machine, encoder_fingerprint(preference, gpus), gpus, preference);
    if (!choice) choice = detect(machine, gpus, preference);
    // Stored for remembered and detected choices alike, with the exact variant id, since the
    // status names only the family.
    encoder_status_store(EncoderDecision{std::string(encoder_id(choice->encoder)), choice->status});
    return std::move(*choice);
}

// The order matters: the preference is written first because choose_encoder reads it back from
// settings, then the cached decision made under the old one is dropped, and the refresh forces a
// new detection. An unknown word is refused before anything changes.
Result<EncoderChoice> set_gpu_preference(const EncoderMachine& machine, std::string_view preference) {
    if (!is_preference(preference)) return fail(fmt::format("unknown GPU preference '{}'", preference));
    LUM_CHECK(settings_set("gpuPreference", preference));
    encoder_status_store(std::nullopt);
    return choose_encoder(machine, true);
}

}  // namespace lumarro::gpu
