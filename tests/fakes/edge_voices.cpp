/*
 * Plays the server side of one speech turn per WebSocket connection. A session first reads the two
 * request messages, sends "turn.start", and then either takes one of the misbehaving branches
 * chosen by the mode or sends word boundaries followed by the audio. The words come from the
 * second message, so the timing sent back follows the text that the client asked for. Sessions run
 * on the WebSocket server's threads and only read the clip, its length and the mode, which stay
 * unchanged after construction.
 */
#include "fakes/edge_voices.hpp"

#include <fmt/format.h>

#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

#include "support/call.hpp"

namespace lumarro::fakes {

namespace {

// Skips the opening tag with its attributes and splits the text up to the closing tag at
// whitespace. Either tag missing gives an empty list, which the caller has to allow for.
std::vector<std::string> ssml_words(const std::string& message) {
    size_t open = message.find("<prosody");
    // Passes npos on, so that a missing tag is caught by the one check below.
    size_t start = open == std::string::npos ? open : message.find('>', open);
    size_t end = message.find("</prosody>");
    std::vector<std::string> words;
    if (start == std::string::npos || end == std::string::npos) return words;
    std::istringstream in(message.substr(start + 1, end - start - 1));
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::string audio_message(std::string_view audio) {
    std::string head = "X-RequestId:fake\r\nContent-Type:audio/mpeg\r\nPath:audio\r\n";
    std::string out;
    // The head's length goes first as two bytes, high byte first: the 55 bytes of this head give
    // 0x00 0x37.
    out += static_cast<char>(head.size() >> 8);
    out += static_cast<char>(head.size() & 0xff);
    out += head;
    out += audio;
    return out;
}

}  // namespace

// The server is the last member, so it starts calling session() after the fields that session()
// reads are set, and is destroyed before them.
FakeEdgeVoices::FakeEdgeVoices(std::string mp3, uint64_t clip_ms, Mode mode)
    : mp3_(std::move(mp3)), clip_ms_(clip_ms), mode_(mode), server_([this](WebSocketSession& s) { session(s); }) {}

void FakeEdgeVoices::session(WebSocketSession& s) {
    std::string config, ssml;
    bool text = false;
    if (!s.read(config, text) || !s.read(ssml, text)) return;
    s.send_text("X-RequestId:fake\r\nContent-Type:application/json; charset=utf-8\r\nPath:turn.start\r\n\r\n{}");
    if (mode_ == Mode::Silent || mode_ == Mode::HalfMessage) {
        if (mode_ == Mode::HalfMessage) {
            // A binary frame's head announcing 1000 bytes, and 10 of them.
            std::string frame = {static_cast<char>(0x82), 126, 0x03, static_cast<char>(0xe8)};
            // Sent below the WebSocket framing, so the client keeps waiting for the other 990
            // bytes.
            s.send_raw(frame + std::string(10, 'x'));
        }
        std::string ignored;
        s.read(ignored, text);  // until the client gives up
        return;
    }
    if (mode_ == Mode::Endless || mode_ == Mode::Trickle) {
        std::string piece = audio_message(std::string_view(mp3_).substr(0, std::min<size_t>(1000, mp3_.size())));
        // A failed send is the way out of this loop, so the client has to hang up.
        while (s.send_binary(piece))
            if (mode_ == Mode::Trickle) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return;
    }
    if (mode_ == Mode::Metadata) {
        std::string boundary =
            R"({"Type":"WordBoundary","Data":{"Offset":0,"Duration":1,"text":{"Text":"word","Length":4}}})";
        std::string metadata = R"({"Metadata":[)" + boundary;
        // With the one above, 1000 boundaries in each message.
        for (int i = 0; i < 999; ++i) metadata += "," + boundary;
        metadata += "]}";
        while (s.send_text("X-RequestId:fake\r\nPath:audio.metadata\r\n\r\n" + metadata)) {
        }
        return;
    }
    if (mode_ == Mode::NoAudio) {
        s.send_text("X-RequestId:fake\r\nPath:turn.end\r\n\r\n{}");
        s.close();
        return;
    }
    // Words evenly over the clip, as ticks of 100 ns.
    auto words = ssml_words(ssml);
    std::string metadata = R"({"Metadata":[)";
    // One ms is 10,000 ticks. A clip of 3000 ms with 4 words has slots of 7,500,000 ticks; the
    // third word starts at 15,000,000 and lasts 5,625,000, three quarters of its slot. No words
    // would mean a division by zero.
    uint64_t slot = words.empty() ? 0 : clip_ms_ * 10'000 / words.size();
    for (size_t i = 0; i < words.size(); ++i) {
        if (i) metadata += ",";
        metadata += fmt::format(
            R"({{"Type":"WordBoundary","Data":{{"Offset":{},"Duration":{},"text":{{"Text":"{}","Length":{},"BoundaryType":"WordBoundary"}}}}}})",
            i * slot, slot * 3 / 4, words[i], words[i].size());
    }
    metadata += "]}";
    s.send_text("X-RequestId:fake\r\nContent-Type:application/json; charset=utf-8\r\nPath:audio.metadata\r\n\r\n" +
                metadata);
    // The audio in pieces that do not follow the frames.
    size_t limit = mode_ == Mode::Drop ? mp3_.size() / 2 : mp3_.size();
    // The last piece takes what is left: 2500 bytes go out as 1000, 1000 and 500, or as 1000 and
    // 250 when half is dropped.
    for (size_t at = 0; at < limit; at += 1000)
        s.send_binary(audio_message(std::string_view(mp3_).substr(at, std::min<size_t>(1000, limit - at))));
    if (mode_ == Mode::Drop) {
        s.drop();
        return;
    }
    // CloseEarly gets here too and differs from Speak just by leaving this message out.
    if (mode_ == Mode::Speak) s.send_text("X-RequestId:fake\r\nPath:turn.end\r\n\r\n{}");
    s.close();
}

std::string make_service_mp3(double seconds) {
    testing::TempDir dir;
    auto out = dir / "clip.mp3";
    // Without the Xing frame and the ID3 tag the output holds audio frames alone.
    auto run = testing::run_shell(fmt::format(
        "ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i sine=frequency=440:duration={} -ar 24000 -ac 1 "
        "-c:a libmp3lame -b:a 48k -write_xing 0 -id3v2_version 0 -f mp3 {} 2>&1",
        seconds, testing::shell_quote(out.string())));
    if (run.status != 0) return {};
    return testing::read_file(out);
}

}  // namespace lumarro::fakes
