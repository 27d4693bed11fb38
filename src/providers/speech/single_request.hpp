#pragma once
// The answer handling shared by the services that send the audio in the body
// of their one answer (ElevenLabs, Fish Audio).

#include <string_view>

#include "providers/http.hpp"
#include "providers/speech/speech.hpp"

namespace lumarro::speech {

// Sends once; a 2xx answer's body is the MP3 (also when empty), any other
// status becomes refused_speech_request. "{label} request failed: {}" for a
// request that could not be sent, broken_speech_answer for an answer that
// broke off or passed the 64 MiB download cap.
Result<SpeechAudio> audio_answer(std::string_view label, http::Client& client, const http::Request& request);

}  // namespace lumarro::speech
