/*
 * Answers which base address a service has: an override when one is set, otherwise the built-in
 * one. base() and ScopedOverride check the name against the table, take the lock of the shared
 * State and make sure the environment variable has been read before they touch the overrides.
 * Entries of the variable go through parse_overrides(), which takes no lock and reports refused
 * entries as sentences. A ScopedOverride remembers what it replaced and puts it back when it is
 * destroyed.
 */
#include "providers/endpoints.hpp"

#include <fmt/format.h>
#include <cstdlib>
#include <mutex>

#include "core/log.hpp"
#include "core/panic.hpp"

namespace lumarro::endpoints {

namespace {

constexpr std::string_view kEndpointsLog = "lumarro_lib::providers::endpoints";

// Strips spaces and tabs only; a line break at either end stays and makes parse_overrides() refuse
// the entry.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The match is exact, including case. The pointer leads into the static table and stays valid
// until the process shuts down.
const Entry* find(std::string_view name) {
    for (const auto& e : table())
        if (e.name == name) return &e;
    return nullptr;
}

struct State {
    std::mutex m;
    std::map<std::string, std::string> overrides;
    bool environment_read = false;
};

State& state() {
    static State s;
    return s;
}

// Reads LUMARRO_ENDPOINTS once, on first use; the caller holds the lock.
void read_environment(State& s) {
    if (s.environment_read) return;
    // Set before the variable is read, so an unset or empty variable is not looked up again
    // either. Later changes to the environment have no effect.
    s.environment_read = true;
    // getenv needs a zero-terminated string, which a string_view does not promise, hence the copy.
    const char* text = std::getenv(std::string(kEnvironmentVariable).c_str());
    if (!text || !*text) return;
    Overrides parsed = parse_overrides(text);
    for (const auto& p : parsed.problems) log::warn(kEndpointsLog, "{}: {}", kEnvironmentVariable, p);
    for (auto& [name, address] : parsed.addresses) {
        // The address itself is not logged: it may carry credentials.
        log::warn(kEndpointsLog, "{} points the {} service at another address", kEnvironmentVariable, name);
        s.overrides.emplace(name, address);  // in-process overrides made earlier win
    }
}

}  // namespace

const std::vector<Entry>& table() {
    // A new row is accepted by base(), ScopedOverride and the environment variable at once, since
    // they look names up here. Write its address without a trailing "/", because base() returns it
    // unchanged.
    static const std::vector<Entry> entries = {
        {"ollama", "http://127.0.0.1:11434", "a local Ollama server, when OLLAMA_URL is unset"},
        {"openai", "https://api.openai.com/v1", "OpenAI's API (chat completions)"},
        {"groq", "https://api.groq.com/openai/v1", "Groq's OpenAI-compatible API (chat completions)"},
        {"gemini", "https://generativelanguage.googleapis.com/v1beta/openai",
         "Google Gemini's OpenAI-compatible API (chat completions)"},
        {"deepseek", "https://api.deepseek.com", "DeepSeek's API (chat completions)"},
        {"zeri_tts", "http://127.0.0.1:7860", "the ZeriTTS application, when ZERI_TTS_URL is unset"},
        {"pexels", "https://api.pexels.com", "Pexels' API (stock photos and videos)"},
        {"pixabay", "https://pixabay.com", "Pixabay's web address (stock API under /api/)"},
        {"openverse", "https://api.openverse.org", "Openverse's API (openly licensed pictures)"},
        {"wikimedia", "https://commons.wikimedia.org", "Wikimedia Commons (the action API under /w/api.php)"},
        {"wikimedia_gateway", "https://api.wikimedia.org", "the Wikimedia API gateway (Commons search fallback)"},
        {"nasa", "https://images-api.nasa.gov", "the NASA Image and Video Library API"},
        {"nasa_web", "https://images.nasa.gov", "the NASA Image and Video Library's web pages (item links)"},
        {"archive", "https://archive.org", "the Internet Archive (search, metadata and downloads)"},
        {"deepgram", "https://api.deepgram.com", "Deepgram's API (transcription)"},
        {"edge_tts", "https://speech.platform.bing.com/consumer/speech/synthesize/readaloud",
         "the Edge voices' service (WebSocket speech and the voice list), reached by the speech companion"},
        {"elevenlabs", "https://api.elevenlabs.io", "ElevenLabs' API (speech)"},
        {"fishaudio", "https://api.fish.audio", "Fish Audio's API (speech)"},
        {"ttsninja", "https://api.ttsninja.com", "TTS Ninja's API (speech; paths under /api/v1)"},
        {"ai33", "https://api.ai33.pro", "ai33's API (speech tasks, picture tasks and the picture model list)"},
        {"update", "https://lumarro.app", "the maker's web service (update check; installers are fetched from it)"},
        {"genaipro", "https://genaipro.vn", "genaipro's web address (speech tasks under /api/v1)"},
        {"replicate", "https://api.replicate.com", "Replicate's API (picture predictions under /v1)"},
        {"runware", "https://api.runware.ai", "Runware's API (picture inference under /v1)"},
        {"together", "https://api.together.xyz", "Together AI's API (pictures under /v1/images/generations)"},
    };
    return entries;
}

std::string base(std::string_view name) {
    const Entry* entry = find(name);
    if (!entry) panic(fmt::format("no service address named {}", name));
    State& s = state();
    std::lock_guard lock(s.m);
    read_environment(s);
    // Returns a copy, so the caller's string does not depend on the map once the lock is released.
    if (auto it = s.overrides.find(std::string(name)); it != s.overrides.end()) return it->second;
    return std::string(entry->address);
}

Overrides parse_overrides(std::string_view text) {
    Overrides out;
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view item = trim(text.substr(0, comma));
        // Moves past this item before it is judged, so each continue below still makes progress.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        // Doubled or trailing commas are passed over without a problem.
        if (item.empty()) continue;
        // The first "=" separates, so an address may contain further ones.
        size_t eq = item.find('=');
        if (eq == std::string_view::npos) {
            out.problems.push_back("an entry is not name=address");
            continue;
        }
        std::string_view name = trim(item.substr(0, eq));
        std::string_view address = trim(item.substr(eq + 1));
        if (!find(name)) {
            out.problems.push_back(fmt::format("unknown service `{}`", name));
            continue;
        }
        if (!(address.starts_with("http://") || address.starts_with("https://")) ||
            address.find_first_of(" \t\r\n") != std::string_view::npos) {
            out.problems.push_back(fmt::format("the address of `{}` is not an http or https address", name));
            continue;
        }
        while (address.ends_with('/')) address.remove_suffix(1);
        // When a name appears twice, the last accepted address wins.
        out.addresses[std::string(name)] = std::string(address);
    }
    return out;
}

ScopedOverride::ScopedOverride(std::string name, std::string address) : name_(std::move(name)) {
    if (!find(name_)) panic(fmt::format("no service address named {}", name_));
    while (address.ends_with('/')) address.pop_back();
    State& s = state();
    std::lock_guard lock(s.m);
    // Reading the environment first lets an address from there become previous_, so that it is
    // restored afterwards.
    read_environment(s);
    if (auto it = s.overrides.find(name_); it != s.overrides.end()) previous_ = it->second;
    s.overrides[name_] = std::move(address);
}

ScopedOverride::~ScopedOverride() {
    State& s = state();
    std::lock_guard lock(s.m);
    // Two overrides of one name must end in reverse order of their creation: the inner one
    // restores the outer one's address, and the outer one then restores what was there before
    // both.
    if (previous_)
        s.overrides[name_] = *previous_;
    else
        s.overrides.erase(name_);
}

}  // namespace lumarro::endpoints
