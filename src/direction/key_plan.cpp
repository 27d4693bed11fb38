/*
 * Estimates what a direction run will cost on a language-model key, and reports the tier and
 * limits known for that key. director_plan reads the key, may probe it once, and passes the tier
 * and per-minute limit to estimate_direction, which does the arithmetic without touching the key.
 * key_plan follows the same read, probe and read-again path but returns the limits themselves. The
 * batch and chunk sizes come from the key tier functions, so a change to those rules also moves
 * the estimate.
 */
#include "direction/key_plan.hpp"

#include <fmt/format.h>

#include "core/utf8.hpp"
#include "direction/key_tier.hpp"
#include "providers/key_probe.hpp"
#include "providers/llm_chat.hpp"

namespace lumarro::direction {

namespace {

// Rounds up: 7 items in groups of 3 give 3. The divisor must not be zero.
uint64_t ceil_div(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// These bounds also keep the later narrowing to 32 bits valid: one scene with the largest
// narration comes to about 58 million tokens.
Status numbers_in_range(const DirectorPlanQuery& query) {
    if (query.scenes > kPlanMaxScenes)
        return fail(fmt::format("The plan can estimate a project of at most {} scenes; this one has {}.",
                                kPlanMaxScenes, query.scenes));
    if (query.chars > kPlanMaxChars)
        return fail(fmt::format("The plan can estimate a narration of at most {} characters; this one has {}.",
                                kPlanMaxChars, query.chars));
    return {};
}

json::Out optional_number(const std::optional<uint32_t>& n) { return n ? json::Out(*n) : json::Out(nullptr); }

}  // namespace

Result<DirectorPlanQuery> read_json(const json::Value& v, json::Tag<DirectorPlanQuery>) {
    DirectorPlanQuery out;
    json::Record r(v, "DirectorPlanQuery");
    r.required("provider", out.provider)
        .required("model", out.model)
        .required("scenes", out.scenes)
        .required("chars", out.chars)
        .required("bible", out.bible)
        .with_default("probe", out.probe, false);
    LUM_CHECK(r.finish());
    return out;
}

Result<DirectorPlan> estimate_direction(const DirectorPlanQuery& query, std::string_view tier_name,
                                        std::optional<uint32_t> tpm) {
    LUM_CHECK(numbers_in_range(query));
    const KeyTier tier = tier_name == "paid" ? KeyTier::Paid : tier_name == "free" ? KeyTier::Free : KeyTier::Unknown;
    // A project without scenes is counted as one, which keeps the divisions below defined.
    const uint64_t s = std::max<uint32_t>(query.scenes, 1);
    const uint64_t cps = query.chars / s;
    // For 3000 characters in 10 scenes, cps is 300 and this gives 75 + 100 + 80 = 255 tokens.
    const auto per_scene = static_cast<uint32_t>(ceil_div(cps, 4) + 2 * (cps / 6) + 80);
    const uint32_t fixed = query.bible ? 3500 : 2600;
    const uint32_t allowance = providers::is_reasoning_model(query.model) ? 1024 : 0;
    // The result is at least 1 for every tier, so it can be made unsigned and used as a divisor.
    const auto batch = static_cast<uint64_t>(batch_size_for_key(tier, tpm, fixed, per_scene, allowance));

    DirectorPlan plan;
    plan.tier = std::string(tier_name);
    plan.tpm = tpm;
    plan.batch = static_cast<uint32_t>(batch);
    plan.parallel = tier == KeyTier::Paid ? 3 : 1;
    // Adds a tenth to the number of batches, rounded down: 10 batches count as 11 calls, but a
    // single batch stays 1.
    uint64_t calls = 11 * ceil_div(s, batch) / 10;
    // Continuing the 10 scenes with no known limit, no bible and no reasoning model: the batch is
    // 5 and there are 2 calls, so 2 * (5 * 255 + 300) + 2600 + 2200 = 7950. The fixed part is
    // charged once for every eight calls begun.
    uint64_t counted = calls * (batch * per_scene + 300) + ceil_div(calls, 8) * fixed + 220 * s + allowance * calls / 3;
    if (query.bible) {
        // Each scene gets the average length, since the query holds only totals. The splitting
        // function then gives the chunk count.
        const std::vector<uint32_t> tokens(s, text_tokens(cps));
        const size_t chunks = bible_chunks_of_tokens(tokens, tier, tpm, query.model, false).size();
        // One chunk takes one call; several take one more than their number, so 3 chunks count as
        // 4 calls.
        const uint64_t bible_calls = chunks < 2 ? 1 : chunks + 1;
        counted += 16 * s + query.chars / 4 + 1800 * bible_calls;
        calls += bible_calls;
    }
    plan.calls = static_cast<uint32_t>(calls);
    plan.countedTokens = counted;
    return plan;
}

Result<DirectorPlan> director_plan(const DirectorPlanQuery& query) {
    // Checked here as well as in the estimate, so that an out-of-range query is refused before the
    // key is read or probed.
    LUM_CHECK(numbers_in_range(query));
    TierReading reading = key_tier(query.provider, query.model);
    if (!reading.limits && query.probe && default_model_for_provider(query.provider)) {
        // A failed probe is not an error here: the reading stays without limits and the estimate
        // uses the values for an unknown key.
        if (providers::probe_key_limits(query.provider, query.model)) reading = key_tier(query.provider, query.model);
    }
    std::optional<uint32_t> tpm = reading.limits ? reading.limits->tpm : std::nullopt;
    return estimate_direction(query, tier_text(reading.tier), tpm);
}

json::Out to_json(const DirectorPlan& plan) {
    json::Out o = json::Out::object();
    o["tier"] = plan.tier;
    o["tpm"] = optional_number(plan.tpm);
    o["batch"] = plan.batch;
    o["parallel"] = plan.parallel;
    o["calls"] = plan.calls;
    o["countedTokens"] = plan.countedTokens;
    return o;
}

Result<json::Out> key_plan(std::string_view provider, const std::optional<std::string>& model, bool probe_now) {
    json::Out unknown = {{"tier", "unknown"}, {"tpm", nullptr}, {"rpd", nullptr}, {"checkedAt", nullptr}};
    std::optional<std::string> chosen;
    // A blank model counts as none, but one with text is passed on untrimmed.
    if (model && !trim_unicode(*model).empty())
        chosen = *model;
    else
        chosen = default_model_for_provider(provider);
    if (!chosen) return unknown;
    TierReading reading = key_tier(provider, *chosen);
    // Unlike director_plan, this probes even when limits are already stored, and a failed probe is
    // returned to the caller. The second reading is needed to pick up what the probe found.
    if (probe_now && default_model_for_provider(provider)) {
        LUM_CHECK(providers::probe_key_limits(provider, *chosen));
        reading = key_tier(provider, *chosen);
    }
    if (!reading.limits) return unknown;
    json::Out o = json::Out::object();
    o["tier"] = tier_text(reading.tier);
    o["tpm"] = optional_number(reading.limits->tpm);
    o["rpd"] = optional_number(reading.limits->rpd);
    o["checkedAt"] = reading.limits->checkedAt;
    return o;
}

}  // namespace lumarro::direction
