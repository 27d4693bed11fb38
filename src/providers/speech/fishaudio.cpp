// Fish Audio: one request, the MP3 in the answer body.
#include <fmt/format.h>

#include "providers/endpoints.hpp"
#include "providers/http.hpp"
#include "providers/speech/single_request.hpp"
#include "providers/speech/speech.hpp"

namespace lumarro::speech {

Result<SpeechAudio> fishaudio_tts(const SpeechRequest& r) {
    http::Client client = LUM_TRY(http::http_client(120));
    auto request = http::Request::post(fmt::format("{}/v1/tts", endpoints::base("fishaudio")));
    http::with_bearer(request, r.key);
    http::with_header(request, "model", r.model);
    json::Out body = json::Out::object();
    body["format"] = "mp3";
    body["latency"] = "normal";
    body["mp3_bitrate"] = 128;
    body["normalize"] = true;
    // "default" (exactly) and an empty voice leave the choice to the service.
    if (!r.voice.empty() && r.voice != "default") body["reference_id"] = r.voice;
    body["sample_rate"] = 44100;
    body["text"] = r.text;
    http::with_json_body(request, body);
    return audio_answer("fish audio", client, request);
}

}  // namespace lumarro::speech
