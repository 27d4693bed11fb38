#include "commands/tts.hpp"

#include "core/runtime.hpp"
#include "narration/take.hpp"
#include "voiceover/whisper.hpp"

namespace lumarro::commands {

Result<json::Out> tts_synthesize(CommandContext& c) {
    auto req = LUM_TRY(c.arg<TtsRequest>("req"));
    Host& host = c.host();
    TtsResult take = LUM_TRY(run_blocking([&] { return synthesize_take(host, req); }));
    json::Out out = json::Out::object();
    out["path"] = take.path;
    out["durationMs"] = take.duration_ms;
    out["words"] = words_json(take.words);
    return out;
}

}  // namespace lumarro::commands
