// tts-sidecar: the speech companion of Lumarro. Speaks a narration with the
// Edge voices into an MP3 file, or lists the voices on offer.
//
//   tts-sidecar --synthesize REQUEST.json   {"outPath","pitch","rate","text","voice"}
//   tts-sidecar --list-voices
//
// Exactly one JSON value goes to standard output: {"ok":true,...} or
// {"ok":false,"error":"..."}; everything else goes to standard error. The
// service address is the "edge_tts" entry of the endpoints table, which the
// application passes in LUMARRO_ENDPOINTS.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "providers/endpoints.hpp"
#include "providers/speech/companion.hpp"
#include "sidecar/edge_speech.hpp"

using namespace lumarro;

namespace {

json::Out failure(std::string_view message) {
    json::Out out = json::Out::object();
    out["ok"] = false;
    out["error"] = message;
    return out;
}

sidecar::EdgeService service() {
    sidecar::EdgeService s;
    s.base = endpoints::base("edge_tts");
    const char* token = std::getenv(std::string(speech::kEdgeTokenVariable).c_str());
    s.token = token && *token ? token : std::string(sidecar::kDefaultEdgeToken);
    return s;
}

json::Out synthesize(const char* request_path) {
    std::ifstream in(request_path, std::ios::binary);
    if (!in) return failure("the speech companion could not read its request");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto req = nlohmann::json::parse(text, nullptr, false);
    auto field = [&](const char* key, const char* fallback) -> std::optional<std::string> {
        if (!req.is_object()) return std::nullopt;
        auto it = req.find(key);
        if (it == req.end()) return fallback ? std::optional<std::string>(fallback) : std::nullopt;
        if (!it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    auto out_path = field("outPath", nullptr), narration = field("text", nullptr), voice = field("voice", nullptr);
    auto rate = field("rate", "+0%"), pitch = field("pitch", "+0Hz");
    if (!out_path || !narration || !voice || !rate || !pitch)
        return failure("the speech companion's request is not a narration request");

    auto speech = sidecar::edge_speak(service(), *narration, *voice, *rate, *pitch);
    if (!speech) return failure(speech.error());
    std::ofstream file(*out_path, std::ios::binary | std::ios::trunc);
    file.write(speech->audio.data(), static_cast<std::streamsize>(speech->audio.size()));
    file.close();
    if (!file) return failure("the speech companion could not write the narration file");

    json::Out words = json::Out::array();
    for (const auto& w : speech->words) {
        json::Out one = json::Out::object();
        one["word"] = w.word;
        one["startMs"] = w.start_ms;
        one["endMs"] = w.end_ms;
        words.push_back(std::move(one));
    }
    json::Out out = json::Out::object();
    out["ok"] = true;
    out["durationMs"] = speech->duration_ms;
    out["words"] = std::move(words);
    return out;
}

json::Out list_voices() {
    auto voices = sidecar::edge_voices(service());
    if (!voices) return failure(voices.error());
    json::Out out = json::Out::object();
    out["ok"] = true;
    out["voices"] = std::move(*voices);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    ::signal(SIGPIPE, SIG_IGN);
    // Standard output carries the answer only: whatever else the libraries
    // print goes to standard error.
    int answer_fd = ::dup(1);
    ::dup2(2, 1);

    json::Out answer;
    std::string mode = argc >= 2 ? argv[1] : "";
    if (mode == "--synthesize" && argc >= 3)
        answer = synthesize(argv[2]);
    else if (mode == "--list-voices")
        answer = list_voices();
    else
        answer = failure("usage: tts-sidecar --synthesize REQUEST.json | --list-voices");

    std::string text = answer.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    for (size_t done = 0; done < text.size();) {
        ssize_t n = ::write(answer_fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return answer.value("ok", false) ? 0 : 1;
}
