/*
 * Serves a provider's voice list by a route chosen in provider_voices: Edge from the companion,
 * keyless providers straight from the service, keyed ones through a cache file. For a keyed
 * provider the secret is read first, because its hash decides whether the cached list may be used.
 * Cache trouble does not fail the call: a bad read is a miss, a failed write is dropped.
 */
#include "narration/voice_catalogue.hpp"

#include <fmt/format.h>
#include <cstdint>
#include <system_error>
#include <unordered_set>

#include "keychain/keys.hpp"
#include "library/paths.hpp"
#include "platform/atomic_file.hpp"
#include "platform/known_folders.hpp"
#include "providers/speech/speech.hpp"

namespace fs = std::filesystem;

namespace lumarro::narration {

namespace {

// b must stay within 1..63, since shifting by the full 64 bits is undefined; the rounds pass 13 to
// 32.
uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

void sip_round(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3) {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
}

// SipHash-1-3 with a key of sixteen zero bytes.
uint64_t siphash13(std::string_view bytes) {
    uint64_t v0 = 0x736f6d6570736575ull, v1 = 0x646f72616e646f6dull, v2 = 0x6c7967656e657261ull,
             v3 = 0x7465646279746573ull;
    const size_t blocks = bytes.size() / 8;
    // Goes through unsigned char first: 0xff in a signed char would otherwise widen with all its
    // upper bits set.
    auto byte = [&](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(bytes[i])); };
    for (size_t b = 0; b < blocks; ++b) {
        uint64_t m = 0;
        for (int i = 0; i < 8; ++i) m |= byte(b * 8 + i) << (8 * i);
        v3 ^= m;
        sip_round(v0, v1, v2, v3);
        v0 ^= m;
    }
    // The closing word holds the length modulo 256 in its top byte and the 0 to 7 leftover bytes
    // below: for 11 bytes, bytes 8 to 10 fill bits 0 to 23 and 11 sits at bit 56.
    uint64_t last = static_cast<uint64_t>(bytes.size() & 0xff) << 56;
    for (size_t i = blocks * 8; i < bytes.size(); ++i) last |= byte(i) << (8 * (i - blocks * 8));
    v3 ^= last;
    sip_round(v0, v1, v2, v3);
    v0 ^= last;
    v2 ^= 0xff;
    for (int i = 0; i < 3; ++i) sip_round(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

// A cache file's list, or nothing when it is not a whole, well-formed cache.
std::optional<std::pair<std::string, std::vector<VoiceInfo>>> parse_cache(std::string_view text) {
    auto parsed = json::parse(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const json::Value* key = parsed->find("key");
    const json::Value* voices = parsed->find("voices");
    if (!key || !key->is_string() || !voices || !voices->is_array()) return std::nullopt;
    if (parsed->count("key") != 1 || parsed->count("voices") != 1) return std::nullopt;
    std::vector<VoiceInfo> list;
    for (const json::Value& item : voices->as_array()) {
        auto v = speech::read_voice_info(item);
        // One bad entry rejects the whole file, so a shortened list is not mistaken for the
        // catalogue.
        if (!v) return std::nullopt;
        list.push_back(std::move(*v));
    }
    return std::pair{key->as_string(), std::move(list)};
}

}  // namespace

Result<fs::path> voice_cache_path(std::string_view provider) {
    return LUM_TRY(platform::app_cache_dir()) / fmt::format("voices-{}.json", safe_file_stem(provider));
}

std::string voice_cache_key(std::string_view api_key) {
    std::string bytes(api_key);
    // This byte is part of the hashed input: changing it would alter the fingerprints and turn
    // existing cache files into misses.
    bytes.push_back('\xff');
    return fmt::format("{:016x}", siphash13(bytes));
}

std::optional<std::vector<VoiceInfo>> read_voice_cache(std::string_view provider, std::string_view fingerprint) {
    auto path = voice_cache_path(provider);
    if (!path) return std::nullopt;
    auto text = platform::read_file_bytes(*path);
    if (!text) return std::nullopt;
    auto cache = parse_cache(*text);
    if (!cache || cache->first != fingerprint || cache->second.empty()) return std::nullopt;
    return std::move(cache->second);
}

void write_voice_cache(std::string_view provider, std::string_view fingerprint, const std::vector<VoiceInfo>& voices) {
    auto path = voice_cache_path(provider);
    if (!path) return;
    json::Out cache = json::Out::object();
    cache["key"] = fingerprint;
    cache["voices"] = speech::voices_json(voices);
    // Invalid UTF-8 in a voice's text is replaced on output; the strict handler would throw here.
    std::string text = cache.dump(-1, ' ', false, json::Out::error_handler_t::replace);
    std::error_code ec;
    fs::create_directories(path->parent_path(), ec);
    if (ec) return;
    (void)platform::replace_file(*path, text);
}

std::vector<VoiceInfo> merge_cached_voices(std::vector<VoiceInfo> fresh,
                                           const std::optional<std::vector<VoiceInfo>>& cached) {
    if (!cached) return fresh;
    // On a shared name the fresh entry wins: fresh A, B with cached B, C gives A, B, C.
    std::unordered_set<std::string> seen;
    for (const auto& v : fresh) seen.insert(v.short_name);
    for (const auto& v : *cached)
        if (!seen.contains(v.short_name)) fresh.push_back(v);
    return fresh;
}

void clear_ai33_clone_cache() {
    auto path = voice_cache_path("ai33clone");
    std::error_code ec;
    if (path) fs::remove(*path, ec);
}

Result<std::vector<VoiceInfo>> provider_voices(std::string_view provider, std::string_view model, bool refresh) {
    if (provider == "edge") return speech::sidecar_voices();
    std::optional<std::string_view> key_name = speech::tts_key_name(provider);
    if (!key_name) {
        if (speech::tts_keyless_provider(provider)) return speech::fetch_provider_voices(provider, "", model);
        return fail(fmt::format("unknown TTS provider: {}", provider));
    }
    std::string key = LUM_TRY(keychain::read_secret(*key_name));
    std::string fingerprint = voice_cache_key(key);
    if (!refresh)
        if (auto cached = read_voice_cache(provider, fingerprint)) return std::move(*cached);
    std::vector<VoiceInfo> voices = LUM_TRY(speech::fetch_provider_voices(provider, key, model));
    // Read even on a refresh, so voices missing from the new answer stay listed. The same
    // fingerprint is required, which keeps voices cached under another key out. This must come
    // before the write below, which replaces the file.
    if (provider == "ai33") voices = merge_cached_voices(std::move(voices), read_voice_cache("ai33", fingerprint));
    // An empty answer leaves the earlier file in place; read_voice_cache would treat an empty list
    // as a miss anyway.
    if (!voices.empty()) write_voice_cache(provider, fingerprint, voices);
    return voices;
}

}  // namespace lumarro::narration
