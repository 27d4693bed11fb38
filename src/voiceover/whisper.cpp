/*
 * Turns a recording into timed words through a transcription service. Transcribing re-encodes the
 * recording, plans parts if the result is large, sends them one after another and shifts each
 * part's times by where it began, so the parts must be handled in plan order. Aligning sends the
 * given file whole and uses the heard words only to time the narration's own. Both look up the
 * provider and its key before they touch the audio.
 */
#include "voiceover/whisper.hpp"

#include <unistd.h>

#include <fmt/format.h>

#include "core/runtime.hpp"
#include "core/utf8.hpp"
#include "keychain/keys.hpp"
#include "library/paths.hpp"
#include "library/visual_files.hpp"
#include "platform/ffmpeg.hpp"
#include "providers/transcribe/transcribe.hpp"
#include "snap/snap.hpp"
#include "voiceover/audio_files.hpp"

namespace fs = std::filesystem;

namespace lumarro {

namespace {

constexpr uint64_t kMinPauseMs = 600;
// A cut falls 360 to 600 seconds after its part's start, given the target and the distance limit
// below. Splitting only while more than 720 seconds remain therefore leaves more than two minutes
// for the last part. Changing one of these three values shifts that balance.
constexpr uint64_t kSplitWhileLongerMs = 720'000;
constexpr uint64_t kTargetPartMs = 480'000;
constexpr uint64_t kMaxCutDistanceMs = 120'000;
constexpr uint64_t kMinPartMs = 1'000;
constexpr std::chrono::seconds kPartTimeout{900};
constexpr std::chrono::seconds kAlignTimeout{120};

// At 32 kbit/s a second takes about 4,000 bytes, so kTranscribeSplitBytes is reached after roughly
// 87 minutes. The slices are made with the same settings.
const std::vector<std::string> kPreparedMp3 = {"-ac", "1", "-ar", "16000", "-c:a", "libmp3lame", "-b:a", "32k"};

// The error code overload does not throw for a failed removal, so cleanup cannot replace the
// caller's own result.
void remove_quietly(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

}  // namespace

// The parts touch without gap or overlap, and the last ends at duration_ms. For 1,500,000 ms with
// one pause at 430,000 to 450,000, the first cut is the pause's middle, 440,000. The next target,
// 920,000, has no pause near it and is cut there exactly; the remaining 580,000 ms form the last
// part. A duration of 0 gives the single span 0 to 0.
std::vector<std::pair<uint64_t, uint64_t>> plan_transcription_parts(
    uint64_t duration_ms, const std::vector<std::pair<uint64_t, uint64_t>>& pauses) {
    std::vector<std::pair<uint64_t, uint64_t>> plan;
    uint64_t start = 0;
    while ((duration_ms > start ? duration_ms - start : 0) > kSplitWhileLongerMs) {
        uint64_t target = start + kTargetPartMs;
        uint64_t cut = target;
        std::optional<uint64_t> best;
        for (auto [s, e] : pauses) {
            // Halving the difference avoids overflow in a sum; a pause whose end is not after its
            // start counts as its start.
            uint64_t mid = s + (e > s ? (e - s) / 2 : 0);
            if (mid <= start + kMinPartMs) continue;
            uint64_t d = mid > target ? mid - target : target - mid;
            // With two pauses equally far from the target, the one listed first wins.
            if (d <= kMaxCutDistanceMs && (!best || d < *best)) {
                best = d;
                cut = mid;
            }
        }
        plan.emplace_back(start, cut);
        start = cut;
    }
    plan.emplace_back(start, duration_ms);
    return plan;
}

Result<TranscribeRequest> read_json(const json::Value& v, json::Tag<TranscribeRequest>) {
    TranscribeRequest out;
    json::Record r(v, "TranscribeRequest");
    r.required("provider", out.provider).required("audioPath", out.audio_path).optional("language", out.language);
    LUM_CHECK(r.finish());
    return out;
}

// Without words the answer is an empty array.
json::Out words_json(const std::vector<render::WordTiming>& words) {
    json::Out out = json::Out::array();
    for (const auto& w : words) {
        json::Out one = json::Out::object();
        one["word"] = w.word;
        one["startMs"] = w.start_ms;
        one["endMs"] = w.end_ms;
        out.push_back(std::move(one));
    }
    return out;
}

Result<Transcript> whisper_transcribe(Host& host, const TranscribeRequest& req) {
    auto provider = LUM_TRY(transcribe::transcription_provider(req.provider));
    std::string key = LUM_TRY(keychain::read_secret(provider.key_name));
    std::optional<std::string> language;
    // A language of nothing but white space counts as none given.
    if (req.language) {
        std::string trimmed(trim_unicode(*req.language));
        if (!trimmed.empty()) language = std::move(trimmed);
    }
    emit_voiceover_progress(host, "preparing", 0.04, "Preparing the audio\u2026");

    uint64_t duration_ms = LUM_TRY(audio_length_ms(host, req.audio_path));
    if (duration_ms == 0) return fail("that recording has no audio in it");

    // The parts' names carry this process's id, so a run killed halfway
    // leaves files the next start knows to be unowned (library/leftovers).
    fs::path prepared = LUM_TRY(workspace_temp_path(fmt::format("vo-{}-{}.mp3", ::getpid(), unix_time_ms())));
    std::vector<std::string> args{"-y", "-i", ffmpeg_local_path(req.audio_path), "-vn"};
    args.insert(args.end(), kPreparedMp3.begin(), kPreparedMp3.end());
    args.push_back(ffmpeg_local_path(path_text(prepared)));
    FfmpegOutput out = LUM_TRY(run_ffmpeg(host, args));
    if (!out.success) return fail(fmt::format("could not read that audio file: {}", stderr_tail(out.stderr_text)));

    // One part covering everything is the default, and it stays so when the prepared file's size
    // cannot be read. The size decides whether to split, not the duration.
    std::vector<std::pair<uint64_t, uint64_t>> plan{{0, duration_ms}};
    std::error_code ec;
    uint64_t size = fs::file_size(prepared, ec);
    if (!ec && size > kTranscribeSplitBytes) {
        emit_voiceover_progress(host, "preparing", 0.08, "Finding the pauses to split on\u2026");
        // Pauses are sought in the prepared file because that is the one sliced below.
        auto pauses = LUM_TRY(detect_silences(host, path_text(prepared), kMinPauseMs));
        plan = plan_transcription_parts(duration_ms, pauses);
    }

    Transcript result;
    result.duration_ms = duration_ms;
    const size_t n = plan.size();
    for (size_t i = 0; i < n; ++i) {
        auto [start_ms, end_ms] = plan[i];
        if (n == 1) {
            emit_voiceover_progress(host, "transcribing", 0.1, "Transcribing the narration\u2026");
        } else {
            // Progress moves by parts begun: the third of four shows 0.1 + 0.85 × 2 / 4 = 0.525.
            emit_voiceover_progress(host, "transcribing", 0.1 + 0.85 * static_cast<double>(i) / static_cast<double>(n),
                                    fmt::format("Transcribing the narration\u2026 part {} of {}", i + 1, n));
        }
        fs::path audio = prepared;
        if (n > 1) {
            audio = LUM_TRY(workspace_temp_path(fmt::format("vo-{}-{}-{}.mp3", ::getpid(), unix_time_ms(), i)));
            LUM_CHECK(slice_audio_clip(host, path_text(prepared), audio, kPreparedMp3, start_ms, end_ms));
        }
        auto part = transcribe::transcribe_file(kPartTimeout, provider, key, audio, language);
        // A lone part is the prepared file itself, so only slices are removed here; the later
        // slices still need the prepared file.
        if (n > 1) remove_quietly(audio);
        // One failed part fails the whole transcription; the text and words of earlier parts are
        // not returned.
        if (!part) {
            remove_quietly(prepared);
            return fail(part.error());
        }
        // A part without speech adds no text, and so no doubled space either.
        if (!part->text.empty()) {
            if (!result.text.empty()) result.text += ' ';
            result.text += part->text;
        }
        for (auto& w : part->words) {
            // The service's times count from the start of the part: a word at 1,200 ms in a part
            // starting at 440,000 belongs at 441,200.
            w.start_ms += start_ms;
            w.end_ms += start_ms;
            result.words.push_back(std::move(w));
        }
    }
    remove_quietly(prepared);
    if (trim_unicode(result.text).empty()) return fail("we could not hear any speech in that recording");
    emit_voiceover_progress(host, "transcribing", 1.0, "Transcribed.");
    return result;
}

Result<WhisperAlignRequest> read_json(const json::Value& v, json::Tag<WhisperAlignRequest>) {
    WhisperAlignRequest out;
    json::Record r(v, "WhisperAlignRequest");
    r.required("provider", out.provider).required("audioPath", out.audio_path).required("narration", out.narration);
    LUM_CHECK(r.finish());
    return out;
}

Result<std::vector<render::WordTiming>> whisper_align(const WhisperAlignRequest& req) {
    auto provider = LUM_TRY(transcribe::transcription_provider(req.provider));
    std::string key = LUM_TRY(keychain::read_secret(provider.key_name));
    // The recording is sent neither re-encoded nor split, with no language named and a shorter
    // time limit than a transcription part gets.
    auto heard = LUM_TRY(transcribe::transcribe_file(kAlignTimeout, provider, key, req.audio_path, std::nullopt));
    auto narration = snap::narration_words(req.narration);
    std::vector<render::WordTiming> out;
    if (narration.empty()) return out;
    auto times = snap::snap_words(narration, heard.words);
    // Words and times are paired by index, so snap_words must return a pair for every narration
    // word.
    for (size_t i = 0; i < narration.size(); ++i)
        out.push_back({std::move(narration[i].text), times[i].first, times[i].second});
    return out;
}

}  // namespace lumarro
