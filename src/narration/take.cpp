/*
 * Makes the narration of one scene and puts it in place of the scene's earlier take.
 * synthesize_take picks between a companion program, which writes the audio file itself and
 * reports word timings, and a speech service, whose audio bytes are written here. Either way the
 * audio first goes to a private workspace file, is probed there, and only then is moved over the
 * take by install_take. A failure before that move leaves the earlier take as it was.
 */
#include "narration/take.hpp"

#include <unistd.h>

#include <fmt/format.h>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>

#include "core/log.hpp"
#include "core/runtime.hpp"
#include "core/utf8.hpp"
#include "keychain/keys.hpp"
#include "library/paths.hpp"
#include "library/visual_files.hpp"
#include "platform/atomic_file.hpp"
#include "platform/ffmpeg.hpp"
#include "providers/ratelimit.hpp"
#include "providers/speech/companion.hpp"
#include "providers/speech/speech.hpp"
#include "voiceover/audio_files.hpp"
#include "voiceover/whisper.hpp"

namespace fs = std::filesystem;

namespace lumarro {

namespace {

constexpr std::string_view kTakeLog = "lumarro_lib::commands::tts";

// Part of each take's file name, so two takes of one scene begun in the same millisecond still get
// different files.
std::atomic<uint64_t> g_take_counter{0};

// For cleanup on paths that already have a result or an error to return: a failed removal is
// ignored, and so is a file that was never created.
void remove_quietly(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

// A private file in the workspace for a take being made. Its name carries
// this process's id, so a run killed halfway leaves a file the next start
// knows to be unowned (library/leftovers).
Result<fs::path> new_take_path(std::string_view scene_id, std::string_view ext) {
    return workspace_temp_path(
        fmt::format("take-{}-{}_{}_{}.{}", ::getpid(), scene_id, unix_time_ms(), g_take_counter++, ext));
}

// Measures a finished take in the workspace; a take that cannot be measured
// or has no length is thrown away.
Result<uint64_t> checked_length(Host& host, const fs::path& made) {
    // On any failure the file is removed here, so callers return the error without cleaning up.
    auto length = audio_length_ms(host, path_text(made));
    if (length && *length > 0) return *length;
    remove_quietly(made);
    if (!length) return fail(length.error());
    return fail("the new narration has no sound in it; the scene keeps its earlier take");
}

// Moves a finished take from the workspace over the scene's take. The
// workspace may lie on another file system; the copy then goes through a
// temporary file beside the take, so the take is replaced whole or not at all.
Status install_take(const fs::path& made, const fs::path& take) {
    std::error_code ec;
    // Within one file system a rename replaces the take in one step, and the copy below is needed
    // only when it fails.
    fs::rename(made, take, ec);
    if (!ec) return {};
    auto bytes = platform::read_file_bytes(made);
    if (!bytes) {
        remove_quietly(made);
        return fail(fmt::format("failed to save narration audio: {}", bytes.error().message()));
    }
    auto written = platform::replace_file(take, *bytes);
    // Removed whether or not the write succeeded, since after a copy the workspace file is still
    // there.
    remove_quietly(made);
    if (!written) return fail(fmt::format("failed to save narration audio: {}", written.error().code.message()));
    return {};
}

// Only the unsigned integer kind counts. A missing value, a string or a negative number gives
// nothing, and the caller decides whether that means zero or a skipped entry.
std::optional<uint64_t> non_negative_integer(const json::Value* v) {
    if (!v || v->kind() != json::Kind::Uint) return std::nullopt;
    return v->as_uint();
}

Result<TtsResult> companion_take(Host& host, const TtsRequest& req) {
    // Both paths are settled before the companion runs, so a project path that cannot be resolved
    // fails without waiting for speech.
    fs::path take = LUM_TRY(project_audio_path(req.project_id, req.scene_id, "mp3"));
    fs::path made = LUM_TRY(new_take_path(req.scene_id, "mp3"));
    // Keys in ascending order.
    json::Out request = json::Out::object();
    // The companion is told to write to the workspace file, not to the scene's take, so a run that
    // fails or times out cannot damage the take.
    request["outPath"] = path_text(made);
    request["pitch"] = req.pitch;
    request["rate"] = req.rate;
    request["text"] = req.text;
    request["voice"] = req.voice;
    fs::path request_file = LUM_TRY(workspace_temp_path(fmt::format("tts-{}-{}.json", ::getpid(), req.scene_id)));
    if (auto s = write_file(request_file, request.dump()); !s)
        return fail(fmt::format("failed to write tts request: {}", s.error()));

    auto deadline = std::chrono::seconds(companion_deadline_secs(req.text));
    auto answer = speech::run_tts_sidecar({"--synthesize", path_text(request_file)}, deadline);
    // Removed before the answer is looked at, so the request, which holds the narration text, goes
    // on success and failure alike.
    remove_quietly(request_file);
    if (!answer) {
        remove_quietly(made);
        return fail(answer.error());
    }

    TtsResult result;
    result.path = path_text(take);
    // The duration is the companion's own figure, or 0 if it gave none. The length measured by
    // checked_length below only decides whether the take is accepted.
    result.duration_ms = non_negative_integer(answer->find("durationMs")).value_or(0);
    result.words = companion_words(*answer);
    LUM_TRY(checked_length(host, made));
    LUM_CHECK(install_take(made, take));
    return result;
}

Result<TtsResult> service_take(const TtsRequest& req) {
    std::string key;
    // A provider either has a named key, read from the keychain, or is known to need none and gets
    // an empty one. Any other name is refused before a request is sent.
    if (auto name = speech::tts_key_name(req.provider)) {
        key = LUM_TRY(keychain::read_secret(*name));
    } else if (!speech::tts_keyless_provider(req.provider)) {
        return fail(fmt::format("unknown TTS provider: {}", req.provider));
    }
    speech::SpeechRequest request{.key = std::move(key),
                                  .model = req.model,
                                  .voice = req.voice,
                                  .text = req.text,
                                  .speed = speed_from_rate(req.rate),
                                  .stability = req.stability,
                                  .similarity = req.similarity,
                                  .style = req.style,
                                  .temperature = req.temperature,
                                  .speaker_boost = req.speaker_boost};
    speech::SpeechAudio audio = LUM_TRY(speech::synthesize_speech(req.provider, std::move(request)));

    // The paths can be built only now, because the answer decides the file extension.
    fs::path take = LUM_TRY(project_audio_path(req.project_id, req.scene_id, audio.ext));
    fs::path made = LUM_TRY(new_take_path(req.scene_id, audio.ext));
    if (auto s = write_file(made, audio.audio); !s) {
        remove_quietly(made);
        return fail(fmt::format("failed to save narration audio: {}", s.error()));
    }
    // A service that answers a message or a web page with a success status
    // sent no take: the user reads which service, and what it sent goes to
    // the log.
    auto sound = probe_sound(made);
    if (!sound) {
        remove_quietly(made);
        // Cutting at 160 bytes may split a character, and the bytes may not be text at all, so
        // they pass through utf8_lossy before they are logged.
        log::warn(kTakeLog, "{} sent {} bytes that are not audio, beginning: {}", req.provider, audio.audio.size(),
                  utf8_lossy(audio.audio.substr(0, 160)));
        return fail(
            fmt::format("{} sent something that is not audio \u2014 try again in a few minutes, or choose "
                        "another voice.",
                        providers::service_label(req.provider)));
    }
    const uint64_t duration_ms = *sound;
    LUM_CHECK(install_take(made, take));
    // The word list stays empty here; only the companion reports timings.
    return TtsResult{path_text(take), duration_ms, {}};
}

}  // namespace

// Only the project, scene, text and voice must be given. The default rate "+0%" becomes a speed of
// 1.0 in speed_from_rate.
Result<TtsRequest> read_json(const json::Value& v, json::Tag<TtsRequest>) {
    TtsRequest out;
    json::Record r(v, "TtsRequest");
    r.required("projectId", out.project_id)
        .required("sceneId", out.scene_id)
        .with_default("provider", out.provider, std::string("edge"))
        .with_default("model", out.model, std::string())
        .required("text", out.text)
        .required("voice", out.voice)
        .with_default("rate", out.rate, std::string("+0%"))
        .with_default("pitch", out.pitch, std::string("+0Hz"))
        .with_default("stability", out.stability, 0.5f)
        .with_default("similarity", out.similarity, 0.75f)
        .with_default("style", out.style, 0.0f)
        .with_default("speakerBoost", out.speaker_boost, true)
        .with_default("temperature", out.temperature, 0.7f);
    LUM_CHECK(r.finish());
    return out;
}

// Turns a percentage change into a speed factor: "+25%" gives 1.25, and "-75%" gives 0.25, which
// is raised to the lower bound of 0.5. Text that is not wholly a number gives the normal speed of
// 1.0 rather than an error.
float speed_from_rate(std::string_view rate) {
    std::string_view s = trim_unicode(rate);
    while (s.ends_with('%')) s.remove_suffix(1);
    // std::from_chars accepts a minus sign but not a plus, so the plus has to go first.
    if (s.starts_with('+')) s.remove_prefix(1);
    float n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // Requiring the parse to reach the end rejects text such as "10x", and the finite check is
    // needed because from_chars also reads "inf" and "nan".
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(n)) return 1.0f;
    float speed = 1.0f + n / 100.0f;
    return std::clamp(speed, 0.5f, 2.0f);
}

uint64_t companion_deadline_secs(std::string_view text) {
    uint64_t chars = utf8_char_count(text);
    // The division drops the remainder, so time is added per full thousand characters: 2500
    // characters give 90 + 30 * 2 = 150 seconds. The cap of 900 is reached at 27000.
    return std::min<uint64_t>(90 + 30 * (chars / 1000), 900);
}

// Timings are optional: an answer without a list gives no words, and an entry lacking its text or
// either time is skipped while the rest are kept.
std::vector<render::WordTiming> companion_words(const json::Value& answer) {
    std::vector<render::WordTiming> words;
    const json::Value* list = answer.find("words");
    if (!list || !list->is_array()) return words;
    for (const auto& item : list->as_array()) {
        const json::Value* word = item.find("word");
        auto start = non_negative_integer(item.find("startMs"));
        auto end = non_negative_integer(item.find("endMs"));
        if (!word || !word->is_string() || !start || !end) continue;
        words.push_back({word->as_string(), *start, *end});
    }
    return words;
}

Result<TtsResult> synthesize_take(Host& host, const TtsRequest& req) {
    // Only "edge" uses the companion, and it is also the default provider of read_json. Other
    // names, unknown ones included, go to service_take, which rejects those it cannot serve.
    if (req.provider == "edge") return companion_take(host, req);
    return service_take(req);
}

}  // namespace lumarro
