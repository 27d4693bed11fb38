#pragma once
// What the user's language-model key can do before a long direction run: an
// estimate of the run (tier, scenes per request, requests at once, chat
// calls and the tokens they count against the key's per-minute limit), and
// the key's tier with its last known limits. Both may first probe the key.

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "json/read.hpp"
#include "json/value.hpp"

namespace lumarro::direction {

struct DirectorPlanQuery {
    std::string provider;
    std::string model;
    uint32_t scenes = 0;
    uint64_t chars = 0;
    bool bible = false;
    bool probe = false;
};

Result<DirectorPlanQuery> read_json(const json::Value& v, json::Tag<DirectorPlanQuery>);

// The largest project the estimate takes; larger ones are refused, as the
// estimate builds per-scene figures from these numbers.
inline constexpr uint32_t kPlanMaxScenes = 100000;
inline constexpr uint64_t kPlanMaxChars = 100000000;

struct DirectorPlan {
    std::string tier;
    std::optional<uint32_t> tpm;
    uint32_t batch = 0;
    uint32_t parallel = 1;
    uint32_t calls = 0;
    uint64_t countedTokens = 0;
};

// The estimate for a key already read: the query's numbers with this tier
// and per-minute limit.
Result<DirectorPlan> estimate_direction(const DirectorPlanQuery& query, std::string_view tier,
                                        std::optional<uint32_t> tpm);

// Reads the key's tier (probing first when asked and nothing is stored) and
// estimates the run; fails only for numbers beyond the limits above.
Result<DirectorPlan> director_plan(const DirectorPlanQuery& query);
json::Out to_json(const DirectorPlan& plan);

// {tier, tpm, rpd, checkedAt} of the key, probing it first when asked.
Result<json::Out> key_plan(std::string_view provider, const std::optional<std::string>& model, bool probe_now);

}  // namespace lumarro::direction
