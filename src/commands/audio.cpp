#include "commands/audio.hpp"

#include "core/runtime.hpp"
#include "platform/ffmpeg.hpp"
#include "voiceover/audio_files.hpp"

namespace lumarro::commands {

Result<json::Out> audio_import(CommandContext& c) {
    auto project_id = LUM_TRY(c.arg<std::string>("projectId"));
    auto src = LUM_TRY(c.arg<std::string>("srcPath"));
    ImportedAudio a = LUM_TRY(run_blocking([&] { return lumarro::audio_import(project_id, src); }));
    json::Out out = json::Out::object();
    out["path"] = a.path;
    out["label"] = a.label;
    out["durationMs"] = a.duration_ms;
    return out;
}

Result<json::Out> audio_probe(CommandContext& c) {
    auto path = LUM_TRY(c.arg<std::string>("path"));
    Host& host = c.host();
    return json::Out(LUM_TRY(run_blocking([&] { return audio_length_ms(host, path); })));
}

Result<json::Out> audio_silences(CommandContext& c) {
    auto path = LUM_TRY(c.arg<std::string>("path"));
    auto min_ms = LUM_TRY(c.arg<uint64_t>("minMs"));
    Host& host = c.host();
    auto pauses = LUM_TRY(run_blocking([&] { return detect_silences(host, path, min_ms >= 51 ? min_ms : 50); }));
    json::Out out = json::Out::array();
    for (auto [start, end] : pauses) out.push_back(json::Out::array({start, end}));
    return out;
}

Result<json::Out> audio_slice(CommandContext& c) {
    auto req = LUM_TRY(c.arg<AudioSliceRequest>("req"));
    Host& host = c.host();
    auto slices = LUM_TRY(run_blocking([&] { return lumarro::audio_slice(host, req); }));
    json::Out out = json::Out::array();
    for (const AudioSlice& s : slices) {
        json::Out one = json::Out::object();
        one["sceneId"] = s.scene_id;
        one["path"] = s.path;
        one["durationMs"] = s.duration_ms;
        out.push_back(std::move(one));
    }
    return out;
}

}  // namespace lumarro::commands
