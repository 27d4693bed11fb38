#include "providers/speech/single_request.hpp"

#include <fmt/format.h>

#include "providers/service_text.hpp"

namespace lumarro::speech {

Result<SpeechAudio> audio_answer(std::string_view label, http::Client& client, const http::Request& request) {
    // Read as a stream so that an answer beyond the download cap is refused
    // while it arrives instead of being held in memory whole.
    std::string body;
    bool too_large = false;
    bool accepted = false;
    http::StreamHandlers handlers;
    handlers.on_head = [&](const http::Response& head) {
        accepted = head.success();
        if (auto len = head.content_length(); accepted && len && *len > http::kDownloadBytesCap) {
            too_large = true;
            return false;
        }
        return true;
    };
    handlers.on_chunk = [&](std::string_view chunk) {
        if (body.size() + chunk.size() > http::kDownloadBytesCap) {
            too_large = accepted;
            return !accepted;  // a refusal's text is only quoted in part: keep what fits
        }
        body.append(chunk);
        return true;
    };
    auto answer = client.stream(request, handlers);
    if (too_large)
        return fail(broken_speech_answer(
            label,
            http::Error{http::ErrorKind::TooLarge,
                        fmt::format("the audio is larger than {} MB", http::kDownloadBytesCap / 1048576), true},
            http::kDownloadBytesCap));
    if (!answer) return fail(failed_speech_exchange(label, answer.error(), http::kDownloadBytesCap));
    if (!answer->success())
        return fail(refused_speech_request(label, answer->status, http::hide_secrets(std::move(body), request)));
    return SpeechAudio{std::move(body), "mp3"};
}

}  // namespace lumarro::speech
