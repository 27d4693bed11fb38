// Deepgram: the text spoken in pieces of at most 2,000 characters, one
// request each, the MP3 answers joined byte for byte.
#include <fmt/format.h>
#include <cmath>

#include "core/log.hpp"
#include "core/utf8.hpp"
#include "providers/endpoints.hpp"
#include "providers/http.hpp"
#include "providers/service_text.hpp"
#include "providers/speech/speech.hpp"
#include "providers/speech/voices.hpp"

namespace lumarro::speech {

namespace {

// The voice and the speed are settled once per job, then the text is cut into pieces and a loop
// posts them in order, appending each successful body to one buffer. The start of the voice name
// decides both the API version in the address and whether a speed may be sent. The first piece
// that fails for good ends the whole job with its error, and the audio gathered so far is dropped.
constexpr size_t kPieceChars = 2000;
constexpr std::string_view kDeepgramLog = "lumarro_lib::providers::tts";

// The code point starting at byte i and its length in bytes (a stray byte counts alone).
std::pair<char32_t, size_t> code_point_at(std::string_view s, size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    // The top bits of the first byte give the length: 110 means two bytes, 1110 three, 11110 four.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the text is taken as a single byte, which keeps the loop
    // below inside the string.
    if (i + len > s.size()) len = 1;
    // The mask strips the length bits. For E2 80 A6, 0xE2 & 0x0f is 2, and two shifts by six bits
    // give 0x2026.
    char32_t cp = len == 1 ? c : c & (0x7f >> len);
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    return {cp, len};
}

bool white(char32_t c) {
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

bool sentence_end(char32_t c) {
    return c == '.' || c == '!' || c == '?' || c == '\n' || c == 0x2026 || c == 0x3002 || c == 0xff01 || c == 0xff1f;
}

// The speed to send for a voice, or none.
std::optional<double> sent_speed(std::string_view voice, float speed) {
    double floor = 0;
    if (voice.starts_with("flux-"))
        floor = 0.5;
    else if (voice.starts_with("aura-2-") && voice.ends_with("-en"))
        floor = 0.7;
    else
        return std::nullopt;
    // NaN must be caught here, since it would pass through the min and max below unchanged. A
    // speed within 0.01 of normal is left out of the request.
    if (std::isnan(speed) || std::fabs(speed - 1.0) <= 0.01) return std::nullopt;
    double s = std::min(std::max(static_cast<double>(speed), floor), 1.5);
    // Rounds to steps of 0.05: 1.13 becomes 22.6, then 23, then 1.15.
    return std::round(s * 20.0) / 20.0;
}

}  // namespace

std::vector<std::string> split_speech_text(std::string_view text) {
    std::vector<std::string> pieces;
    std::string_view rest = trim_unicode(text);
    while (!rest.empty()) {
        // The byte length of the first 2,000 characters, and the cut candidates in them.
        size_t head = 0, chars = 0;
        // Both are byte offsets and keep the last match in the window: after_end lies behind the
        // sentence mark, last_white on the whitespace itself.
        std::optional<size_t> after_end, last_white;
        while (head < rest.size() && chars < kPieceChars) {
            auto [cp, len] = code_point_at(rest, head);
            if (sentence_end(cp)) after_end = head + len;
            if (white(cp) && head > 0) last_white = head;
            head += len;
            ++chars;
        }
        if (head == rest.size()) {
            pieces.emplace_back(rest);
            break;
        }
        size_t cut = head;
        // A sentence end counts only beyond the first third of the window, so that pieces don't
        // get too short. With 2,000 ASCII characters, an end at 1,200 beats a space at 1,990, but
        // one at 500 loses to it. With neither candidate the cut falls at the full window, still
        // between characters.
        if (after_end && *after_end > head / 3)
            cut = *after_end;
        else if (last_white)
            cut = *last_white;
        pieces.emplace_back(trim_unicode(rest.substr(0, cut)));
        // The remainder's end is the text's end, which is trimmed already.
        rest = trim_unicode(rest.substr(cut));
    }
    std::erase_if(pieces, [](const std::string& p) { return p.empty(); });
    return pieces;
}

Result<SpeechAudio> deepgram_tts(const SpeechRequest& r) {
    std::string voice(trim_unicode(r.voice));
    if (voice.empty()) {
        auto fallback = deepgram_default_voice(r.model);
        if (!fallback) return fail(fmt::format("deepgram: no voices for {}", r.model));
        voice = *fallback;
    }
    // A voice of another model is refused before anything is sent; an empty model skips this
    // check.
    if (!r.model.empty() && deepgram_voice_model(voice) != r.model)
        return fail(fmt::format(
            "deepgram: the voice {} does not speak the chosen language \u2014 pick a voice from its list", voice));
    const std::optional<double> speed = sent_speed(voice, r.speed);
    const std::string url =
        fmt::format("{}/{}/speak", endpoints::base("deepgram"), voice.starts_with("flux-") ? "v2" : "v1");

    std::string audio;
    for (const std::string& piece : split_speech_text(r.text)) {
        // Each piece starts from the full speed again, so a refusal for one piece doesn't change
        // the next.
        std::optional<double> this_speed = speed;
        while (true) {
            http::Client client = LUM_TRY(http::http_client(120));
            std::string query = fmt::format("?model={}&encoding=mp3&bit_rate=48000", http::encode_path_segment(voice));
            if (this_speed) query += fmt::format("&speed={:.2f}", *this_speed);
            auto request = http::Request::post(url + query);
            http::with_secret_header(request, "Authorization", "Token " + r.key);
            json::Out body = json::Out::object();
            body["text"] = piece;
            http::with_json_body(request, body);
            request.answer_cap = http::kMediaAnswerCap;
            auto answer = client.send(request);
            if (!answer) return fail(failed_speech_exchange("deepgram", answer.error(), request.answer_cap));
            if (answer->success()) {
                audio += answer->body;
                break;
            }
            // Any 400 is retried once without the speed. By then this_speed is empty, so a second
            // 400 falls through to the error below and the loop ends.
            if (answer->status == 400 && this_speed) {
                log::warn(kDeepgramLog, "deepgram refused speed for {}; speaking at normal speed", voice);
                this_speed.reset();
                continue;
            }
            return fail(refused_speech_request("deepgram", answer->status, answer->body));
        }
    }
    // Blank text yields no pieces and sends no request, so it ends here too.
    if (audio.empty()) return fail(unusable_speech_answer("deepgram", "no audio", audio));
    return SpeechAudio{std::move(audio), "mp3"};
}

}  // namespace lumarro::speech
