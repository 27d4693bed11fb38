/*
 * Works out how much a language-model key can take and sizes requests to fit. key_tier derives the
 * tier from the tokens-per-minute limit stored for the key; batch_size_for_key and the
 * bible_chunks functions turn that tier and limit into scenes per request. Both leave part of the
 * limit unused, a fifth for paid keys and a twentieth for others, and have fixed fallbacks for an
 * unknown limit.
 */
#include "direction/key_tier.hpp"

#include <algorithm>
#include <cmath>

#include "keychain/keys.hpp"
#include "providers/llm_chat.hpp"

namespace lumarro::direction {

std::string_view tier_text(KeyTier tier) {
    switch (tier) {
        case KeyTier::Paid:
            return "paid";
        case KeyTier::Free:
            return "free";
        case KeyTier::Unknown:
            break;
    }
    return "unknown";
}

TierReading key_tier(std::string_view provider, std::string_view model) {
    auto row = providers::find_provider(provider);
    if (!row) return {};
    auto key = keychain::read_secret(row->keyName);
    if (!key) return {};
    TierReading reading;
    reading.limits = providers::find_key_limits(provider, model, *key);
    // The lookup is the last use of the key, so it is wiped before any of the returns that follow.
    keychain::wipe(*key);
    if (!reading.limits) return {};
    // A limit of exactly 30000 is still free. When the limits carry no per-minute figure, the tier
    // keeps its default.
    if (reading.limits->tpm) reading.tier = *reading.limits->tpm > 30000 ? KeyTier::Paid : KeyTier::Free;
    return reading;
}

std::optional<std::string> default_model_for_provider(std::string_view provider) {
    // Having an entry here also decides whether the planning functions will probe a provider.
    if (provider == "groq") return "openai/gpt-oss-120b";
    if (provider == "openai") return "gpt-6-luna";
    if (provider == "deepseek") return "deepseek-flash";
    return std::nullopt;
}

int64_t batch_size_for_key(KeyTier tier, std::optional<uint32_t> tpm, uint32_t fixed_tokens, uint32_t per_scene_tokens,
                           uint32_t reasoning_allowance) {
    if (!tpm) return 5;
    const bool paid = tier == KeyTier::Paid;
    const double k = paid ? 0.8 : 0.95;
    const auto budget = static_cast<int64_t>(static_cast<double>(*tpm) * k);
    // Signed arithmetic matters: a small limit can make the room negative, which then falls to the
    // minimum batch below instead of wrapping round.
    const int64_t room = budget - (int64_t{fixed_tokens} + int64_t{reasoning_allowance}) - 512;
    const int64_t raw = room / (int64_t{per_scene_tokens} + 700);
    if (paid) return raw < 4 ? 3 : std::min<int64_t>(raw, 10);
    // With a free limit of 8000, 2600 fixed tokens and 255 per scene, the room is 7600 - 2600 -
    // 512 = 4488, and 4488 / 955 gives 4 scenes. Free keys get 1 to 5, paid keys 3 to 10.
    return raw < 2 ? 1 : std::min<int64_t>(raw, 5);
}

std::vector<std::pair<size_t, size_t>> bible_chunks(const std::vector<std::string>& scene_texts, KeyTier tier,
                                                    std::optional<uint32_t> tpm, std::string_view model,
                                                    bool with_characters) {
    std::vector<uint32_t> tokens(scene_texts.size());
    for (size_t i = 0; i < scene_texts.size(); ++i) tokens[i] = text_tokens(scene_texts[i].size());
    return bible_chunks_of_tokens(tokens, tier, tpm, model, with_characters);
}

uint32_t text_tokens(uint64_t bytes) {
    auto b = static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX));
    // Rounds up without adding to b first, which could overflow at the largest value; 5 bytes give
    // 2 tokens.
    return b / 4 + (b % 4 != 0 ? 1 : 0);
}

// Returns half-open index ranges that cover all scenes in order without gaps. No scenes give no
// ranges.
std::vector<std::pair<size_t, size_t>> bible_chunks_of_tokens(const std::vector<uint32_t>& tokens, KeyTier tier,
                                                              std::optional<uint32_t> tpm, std::string_view model,
                                                              bool with_characters) {
    std::vector<std::pair<size_t, size_t>> out;
    const size_t n = tokens.size();
    if (n == 0) return out;
    const uint32_t reasoning = providers::is_reasoning_model(model) ? 1024 : 0;
    const bool paid = tier == KeyTier::Paid;

    if (paid && tpm) {
        uint32_t answer = static_cast<uint32_t>(16 * n) + 900 + (with_characters ? 400 : 0);
        answer = std::min<uint32_t>(answer, 16000);
        uint32_t need = reasoning + answer + 900;
        for (uint32_t t : tokens) need += t + 6;
        // A paid key takes the whole text in one range when the full request, including room for
        // the answer, fits in 80 percent of its limit.
        if (static_cast<double>(*tpm) * 0.8 >= static_cast<double>(need)) {
            out.emplace_back(0, n);
            return out;
        }
    }

    double base_budget = paid && tpm ? *tpm : tpm ? std::min<uint32_t>(*tpm, 30000) : 8000;
    double scaled = base_budget * (paid ? 0.8 : 0.95);
    const auto budget = static_cast<uint32_t>(std::clamp(scaled, 0.0, 4294967295.0));
    const uint32_t base = reasoning + (with_characters ? 2200 : 1800);

    size_t start = 0;
    uint32_t total = base;
    for (size_t i = 0; i < n; ++i) {
        total += tokens[i] + 22;
        // The i > start test keeps a scene that is over the budget by itself in a range of its own
        // instead of producing an empty one. With a budget of 7600, a base of 1800 and 75 tokens
        // per scene, each scene adds 97, so 100 scenes split into (0, 59) and (59, 100).
        if (i > start && total > budget) {
            out.emplace_back(start, i);
            start = i;
            total = base + tokens[i] + 22;
        }
    }
    out.emplace_back(start, n);
    return out;
}

}  // namespace lumarro::direction
