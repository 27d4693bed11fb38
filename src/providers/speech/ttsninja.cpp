// TTS Ninja: one request whose JSON answer names the audio file to fetch.
#include <fmt/format.h>

#include "providers/endpoints.hpp"
#include "providers/http.hpp"
#include "providers/service_text.hpp"
#include "providers/speech/speech.hpp"

namespace lumarro::speech {

// The answer passes its checks in a fixed order: HTTP status, JSON, success flag, audio address.
// Only then is the file fetched with a second request. Of the tuning values only speed is sent,
// and the model is not sent either.
Result<SpeechAudio> ttsninja_tts(const SpeechRequest& r) {
    http::Client client = LUM_TRY(http::http_client(90));
    auto request = http::Request::post(fmt::format("{}/api/v1/tts/generate", endpoints::base("ttsninja")));
    http::with_bearer(request, r.key);
    json::Out body = json::Out::object();
    body["speed"] = float_json(r.speed);
    body["text"] = r.text;
    body["voice"] = r.voice;
    http::with_json_body(request, body);

    auto answer = client.send(request);
    if (!answer) return fail(failed_speech_exchange("ttsninja", answer.error(), request.answer_cap));
    if (!answer->success()) return fail(refused_speech_request("ttsninja", answer->status, answer->body));
    auto parsed = json::parse(answer->body);
    if (!parsed) return fail(unusable_speech_answer("ttsninja", parsed.error(), answer->body));
    const json::Value& v = *parsed;
    const json::Value* success = v.find("success");
    // A good HTTP status is not enough: the body must also carry success as the boolean true. A
    // missing flag or the string "true" counts as a rejection, worded by the service's own error
    // text if there is one.
    if (!success || !success->is_bool() || !success->as_bool()) {
        const json::Value* error = v.find("error");
        return fail(fmt::format("ttsninja: {}", error && error->is_string() ? error->as_string() : "request rejected"));
    }
    const json::Value* data = v.find("data");
    const json::Value* url = data ? data->find("audio_url") : nullptr;
    if (!url || !url->is_string()) return fail(unusable_speech_answer("ttsninja", "no audio address", answer->body));
    std::string audio = LUM_TRY(download_answer_audio(url->as_string()));
    // The extension is fixed; neither the address nor the downloaded bytes are consulted for it.
    return SpeechAudio{std::move(audio), "mp3"};
}

}  // namespace lumarro::speech
