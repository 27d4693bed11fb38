#pragma once
// Provider keys: the fixed list of the 22 names under which service keys and
// the addresses of self-hosted services are kept in the credential store, and
// the two readers the service clients use:
//   read_secret  - the stored value only, or the sentence saying why there is none;
//   provider_key - the stored value, else (for OLLAMA_URL, OLLAMA_API_KEY,
//                  ZERI_TTS_URL and ZERI_TTS_API_KEY only) the environment
//                  variable of the same name; trimmed; blank counts as unset.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "keychain/credential_store.hpp"

namespace lumarro::keychain {

inline constexpr std::array<std::string_view, 22> kProviderKeyNames = {
    "GROQ_API_KEY",      "OPENAI_API_KEY",        "GEMINI_API_KEY",     "DEEPSEEK_API_KEY",   "OLLAMA_URL",
    "OLLAMA_API_KEY",    "REPLICATE_API_TOKEN",   "RUNWARE_API_KEY",    "TOGETHER_API_KEY",   "MODAL_ENDPOINT_URL",
    "PEXELS_API_KEY",    "PIXABAY_API_KEY",       "ELEVENLABS_API_KEY", "FISH_AUDIO_API_KEY", "AI33_API_KEY",
    "GENAIPRO_API_KEY",  "TTSNINJA_API_KEY",      "DEEPGRAM_API_KEY",   "ZERI_TTS_URL",       "ZERI_TTS_API_KEY",
    "LUMARRO_IMAGE_URL", "LUMARRO_IMAGE_API_KEY",
};

// The names that fall back to the environment in provider_key.
inline constexpr std::array<std::string_view, 4> kEnvironmentKeyNames = {"OLLAMA_URL", "OLLAMA_API_KEY", "ZERI_TTS_URL",
                                                                         "ZERI_TTS_API_KEY"};

// "unknown key: {}" unless the name is on the list (exact bytes and case).
Status check_key_name(std::string_view name);

// The credential entry of one key name (service com.lumarro.app, account = name).
struct KeyEntry {
    std::shared_ptr<CredentialStore> store;
    std::string account;

    StoreResult<std::string> read() const { return store->read(account); }
    StoreResult<void> write(std::string_view value) const { return store->write(account, value); }
    StoreResult<void> remove() const { return store->remove(account); }
};

// Opens the entry of a name (touches no stored data); "keychain init failed: {}".
Result<KeyEntry> key_entry(std::string_view name);

Result<std::string> read_secret(std::string_view name);

std::optional<std::string> provider_key(std::string_view name);

// The text without white space (any Unicode white space) at both ends.
std::string_view trim_white(std::string_view text);

}  // namespace lumarro::keychain
