#pragma once
// How much the user's language-model key may send, and how the director's
// work is cut to fit: the key's tier from its last seen rate limits, a
// provider's default model, the number of scenes per direction request, and
// the scene ranges of the story-bible reading.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "providers/ratelimit.hpp"

namespace lumarro::direction {

enum class KeyTier { Paid, Free, Unknown };

// "paid", "free", "unknown".
std::string_view tier_text(KeyTier tier);

struct TierReading {
    KeyTier tier = KeyTier::Unknown;
    std::optional<providers::KeyLimits> limits;  // present when a record was found
};

// From the stored limits of the provider's key (read from the credential
// store): paid above 30000 tokens a minute, free at or below, unknown when
// no such limit is known or the key cannot be read.
TierReading key_tier(std::string_view provider, std::string_view model);

std::optional<std::string> default_model_for_provider(std::string_view provider);

// Scenes per direction request, 3..10 for a paid key and 1..5 otherwise; 5
// when the per-minute limit is not known.
int64_t batch_size_for_key(KeyTier tier, std::optional<uint32_t> tpm, uint32_t fixed_tokens, uint32_t per_scene_tokens,
                           uint32_t reasoning_allowance);

// Consecutive half-open scene ranges, each small enough for one bible
// reading request within the key's per-minute budget.
std::vector<std::pair<size_t, size_t>> bible_chunks(const std::vector<std::string>& scene_texts, KeyTier tier,
                                                    std::optional<uint32_t> tpm, std::string_view model,
                                                    bool with_characters);
// The same from each scene's token estimate.
std::vector<std::pair<size_t, size_t>> bible_chunks_of_tokens(const std::vector<uint32_t>& scene_tokens, KeyTier tier,
                                                              std::optional<uint32_t> tpm, std::string_view model,
                                                              bool with_characters);
// The token estimate of a text of this many bytes: a quarter, rounded up.
uint32_t text_tokens(uint64_t bytes);

}  // namespace lumarro::direction
