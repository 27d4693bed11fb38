#pragma once
// A loopback fake of the Edge voices' WebSocket service: each connection
// gets the two request messages, then answers as the service does
// ("turn.start", word boundaries for the words of the SSML spread over the
// clip, the clip's MP3 in binary audio messages, "turn.end"), or misbehaves
// as the test asks.

#include <string>

#include "fakes/fake_websocket.hpp"

namespace lumarro::fakes {

class FakeEdgeVoices {
public:
    enum class Mode {
        Speak,        // a whole turn
        NoAudio,      // turn.start and turn.end with nothing between (an unknown voice)
        CloseEarly,   // the audio, then a proper close without "turn.end"
        Drop,         // half the audio, then the connection cut
        Endless,      // audio messages without end, never "turn.end"
        Trickle,      // a small audio message every 100 ms without end
        Silent,       // "turn.start", then nothing while the connection stays open
        HalfMessage,  // the first bytes of a message's frame, then nothing
        Metadata,     // word boundaries without end, never any audio
    };

    // `mp3` is the clip every turn answers with; it lasts `clip_ms`.
    FakeEdgeVoices(std::string mp3, uint64_t clip_ms, Mode mode = Mode::Speak);

    // The address the companion is given (the "edge_tts" entry).
    std::string url() const { return server_.url("/consumer/speech/synthesize/readaloud"); }
    const FakeWebSocketServer& server() const { return server_; }

private:
    void session(WebSocketSession& s);
    std::string mp3_;
    uint64_t clip_ms_;
    Mode mode_;
    FakeWebSocketServer server_;
};

// An MP3 like the service's (24 kHz mono 48 kbit/s, bare frames) made by ffmpeg.
std::string make_service_mp3(double seconds);

}  // namespace lumarro::fakes
