// ElevenLabs: one request, the MP3 in the answer body.
#include <fmt/format.h>

#include "providers/endpoints.hpp"
#include "providers/http.hpp"
#include "providers/speech/single_request.hpp"
#include "providers/speech/speech.hpp"

namespace lumarro::speech {

Result<SpeechAudio> elevenlabs_tts(const SpeechRequest& r) {
    http::Client client = LUM_TRY(http::http_client(120));
    // The voice id goes into the path: escaped, so that it names one voice
    // and nothing else on the service.
    auto request = http::Request::post(
        fmt::format("{}/v1/text-to-speech/{}", endpoints::base("elevenlabs"), http::encode_path_segment(r.voice)));
    http::with_secret_header(request, "xi-api-key", r.key);
    http::with_header(request, "Accept", "audio/mpeg");
    json::Out settings = json::Out::object();
    settings["similarity_boost"] = float_json(r.similarity);
    settings["stability"] = float_json(r.stability);
    settings["style"] = float_json(r.style);
    settings["use_speaker_boost"] = r.speaker_boost;
    json::Out body = json::Out::object();
    body["model_id"] = r.model;
    body["text"] = r.text;
    body["voice_settings"] = std::move(settings);
    http::with_json_body(request, body);
    return audio_answer("elevenlabs", client, request);
}

}  // namespace lumarro::speech
