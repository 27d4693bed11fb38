#pragma once
// The voice catalogue behind the interface's voice pickers: the voice list of
// one speech provider, kept per provider in a small cache file in the
// application's cache folder so that reopening a picker does not ask the
// service again. A cache belongs to the key that produced it (a fingerprint
// of the key is stored with it), so a changed key makes it a miss. A cache
// file is replaced whole through a temporary file, so a crash never leaves a
// torn list; a file that cannot be read as a whole catalogue is a miss.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "providers/speech/voices.hpp"

namespace lumarro::narration {

using speech::VoiceInfo;

// "<app cache folder>/voices-{provider made safe}.json".
Result<std::filesystem::path> voice_cache_path(std::string_view provider);
// 16 lower-case hex digits of SipHash-1-3 (zero key) over the key's bytes and one 0xFF byte.
std::string voice_cache_key(std::string_view api_key);
// The cached list of a provider for that fingerprint; nothing on any problem.
std::optional<std::vector<VoiceInfo>> read_voice_cache(std::string_view provider, std::string_view fingerprint);
// Replaces the cache file; failures are ignored (the cache is only a shortcut).
void write_voice_cache(std::string_view provider, std::string_view fingerprint, const std::vector<VoiceInfo>& voices);
// The fresh list, then the cached entries whose shortName it lacks, in cached order.
std::vector<VoiceInfo> merge_cached_voices(std::vector<VoiceInfo> fresh,
                                           const std::optional<std::vector<VoiceInfo>>& cached);
// Drops the "ai33clone" cache, so the next listing asks the service.
void clear_ai33_clone_cache();

// The answer of the voice catalogue command: the Edge voices from the speech
// companion, the ZeriTTS lists uncached, every keyed provider through its cache.
Result<std::vector<VoiceInfo>> provider_voices(std::string_view provider, std::string_view model, bool refresh);

}  // namespace lumarro::narration
