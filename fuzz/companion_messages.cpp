// What the Edge voices' WebSocket service sends the speech companion, as its
// readers meet it: a text message (head and body, word boundaries with their
// texts unescaped), a binary audio message, and the MP3 audio whose length
// the companion counts.
#include <cstdint>
#include <string>

#include "fuzz_support.hpp"
#include "sidecar/edge_messages.hpp"
#include "sidecar/mp3_length.hpp"

using namespace lumarro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input = fuzz::as_text(data, size);

    sidecar::TextMessage text = sidecar::read_text_message(input);
    for (const auto& b : sidecar::read_word_boundaries(text.body))
        fuzz::check(b.text.size() <= text.body.size(), "a word is no longer than the message it came in");
    for (const auto& b : sidecar::read_word_boundaries(input))
        fuzz::check(b.text.size() <= input.size(), "a word is no longer than the message it came in");

    std::string plain = sidecar::unescape_xml(input);
    fuzz::check(plain.size() <= input.size(), "unescaping never makes a text longer");

    if (auto audio = sidecar::read_audio_message(input)) {
        fuzz::check(audio->data() >= input.data() && audio->data() + audio->size() == input.data() + input.size(),
                    "the audio is the message's tail");
    }

    sidecar::Mp3Length length = sidecar::mp3_length(input);
    // The shortest frame (MPEG-2.5 layer III at 8 kbit/s, 8 kHz) is 72 bytes
    // long and lasts 72 ms: no input plays longer than a millisecond a byte.
    fuzz::check(length.frames <= size, "no more frames than bytes");
    fuzz::check(length.milliseconds() <= size + 1, "no longer than its bytes can play");
    return 0;
}
