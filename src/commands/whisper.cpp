/*
 * Runs alignment and transcription through run_blocking and answers objects whose words go through
 * the same words_json, so both commands give words in one shape.
 */
#include "commands/whisper.hpp"

#include "core/runtime.hpp"
#include "voiceover/whisper.hpp"

namespace lumarro::commands {

Result<json::Out> whisper_align(CommandContext& c) {
    auto req = LUM_TRY(c.arg<WhisperAlignRequest>("req"));
    // The lambda borrows req, so the call must finish before this function returns.
    auto words = LUM_TRY(run_blocking([&] { return lumarro::whisper_align(req); }));
    json::Out out = json::Out::object();
    out["words"] = words_json(words);
    return out;
}

Result<json::Out> whisper_transcribe(CommandContext& c) {
    auto req = LUM_TRY(c.arg<TranscribeRequest>("req"));
    Host& host = c.host();
    Transcript t = LUM_TRY(run_blocking([&] { return lumarro::whisper_transcribe(host, req); }));
    json::Out out = json::Out::object();
    out["text"] = t.text;
    out["words"] = words_json(t.words);
    // The duration is answered in milliseconds beside the text and words; whisper_align answers
    // words only.
    out["durationMs"] = t.duration_ms;
    return out;
}

}  // namespace lumarro::commands
