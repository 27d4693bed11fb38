// The scene director on a two-hour script (1,200 scenes by default) against a
// chat client that answers at once, so that only the command's own work is
// measured: the notes pass, the prompts, the batch messages, reading every
// answer and writing the result. Reports the wall time of each mode and the
// process's peak memory.
//
//   direct_bench [scenes]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "direction/director.hpp"
#include "keychain/credential_store.hpp"
#include "providers/ratelimit.hpp"
#include "settings/settings.hpp"

using namespace lumarro;

namespace {

// Answers each scene a batch message lists with three shots, as a model would.
class InstantChat final : public providers::ChatClient {
public:
    // Keeps nothing between calls but a constant regex, so batches running in parallel can share
    // one client.
    providers::LlmResult<providers::ChatReply> chat(std::string_view, std::string_view,
                                                    const std::vector<providers::ChatMessage>& messages, float,
                                                    uint32_t) override {
        // The scene list is read from the second message; at() throws if a request has fewer than
        // two.
        const std::string& user = messages.at(1).content;
        // Matches the start of a scene's line, such as "12. [6.0s, needs ", and captures the 12.
        // The multiline flag lets ^ match after every line break, not just at the start of the
        // message. The pattern must follow the wording of the director's batch message: if that
        // changes, nothing matches and the reply holds an empty scene list.
        static const std::regex line(R"(^(\d+)\. \[\d+\.\ds, needs )", std::regex::multiline);
        std::string scenes;
        for (auto it = std::sregex_iterator(user.begin(), user.end(), line); it != std::sregex_iterator(); ++it) {
            // The number only makes each picture description different; scenes are answered in the
            // order they are listed.
            std::string n = (*it)[1].str();
            if (!scenes.empty()) scenes += ",";
            scenes +=
                R"({"shots":[{"from":0,"footage":"ai-image","visual":"A harbour at dawn for scene )" + n +
                R"(, cranes against a pale sky","motion":"in","loc":"L1","cast":["C1"]},)"
                R"({"from":6,"footage":"chart","visual":"Ships a year","chart":{"kind":"bar","points":[)"
                R"({"label":"1900","value":"1,200"},{"label":"1910","value":3400}]}},)"
                R"({"from":11,"footage":"motion-graphic","visual":"The end of an era","template":"statement",)"
                R"("icon":"ship","kicker":"The cost"}],"host":{"on":true,"place":"left","beats":[{"s":1,"pose":"wave"}]}})";
        }
        return providers::ChatReply{"```json\n{\"scenes\":[" + scenes + "]}\n```", {1200, 0, 900}, false};
    }
};

direction::DirectRequest script(size_t scenes, bool context) {
    direction::DirectRequest r;
    r.provider = "openai";
    r.model = "gpt-4.1";
    r.palette = {"ai-image", "stock-image", "motion-graphic", "chart", "map", "timeline", "figures"};
    r.pacing = "documentary";
    r.directMotion = r.directTransitions = true;
    r.context = context;
    r.host = r.hostPlaces = true;
    // The canned answers name L1 and C1, so these ids must change together with them.
    r.bible = R"({"logline":"A port city across a century.","locations":[{"id":"L1","name":"The harbour"}],)"
              R"("characters":[{"id":"C1","name":"Ostrand"}]})";
    r.cast = {{"Ostrand", "a tall sailor in a grey coat"}};
    const char* lines[] = {
        "In 1914 the harbour of Lisbon held more than 300 ships, and by 1918 only 40 workers and a factory remained.",
        "It was the end of an era, and the city slept while the fleet sailed from Lisbon to Goa in the spring.",
        "A tank cost more than a house, yet twelve new tanks rolled past the old castle every single morning.",
    };
    for (size_t i = 0; i < scenes; ++i) {
        direction::DirectSceneInput s;
        s.narration = lines[i % 3];
        s.durationMs = 6000;
        // Leaves room for the three shots that every canned answer holds.
        s.maxShots = 3;
        s.minShots = 2;
        // Word starts run from 0 to 21 * 270 = 5670 ms, inside the 6000 ms scene.
        for (uint64_t w = 0; w < 22; ++w) s.wordMs.push_back(w * 270);
        if (i % 7 == 0) s.note = "map: Lisbon to Goa";
        // Replaces the map note where both conditions hold: scene 7 gets the map, scene 11 the
        // card, and scenes 0 and 77 the card.
        if (i % 11 == 0) s.note = "card: the end of an era";
        r.scenes.push_back(std::move(s));
    }
    // Sequences cover 25 scenes with both ends included, the last one cut at the final scene: 30
    // scenes give 0-24 and 25-29. With no scenes the loop never starts, so scenes - 1 cannot wrap
    // around.
    for (uint64_t from = 0; context && from < scenes; from += 25)
        r.sequences.push_back({from, std::min<uint64_t>(from + 24, scenes - 1), "Part " + std::to_string(from / 25)});
    return r;
}

// The request is built by the caller before the clock starts, and the answer is dumped to text
// after it stops, so neither counts towards the time.
double run(const char* label, direction::DirectRequest request, const std::shared_ptr<providers::ChatClient>& chat) {
    auto start = std::chrono::steady_clock::now();
    auto r = direction::direct_scenes(std::move(request), chat);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!r) {
        std::fprintf(stderr, "%s failed: %s\n", label, r.error().c_str());
        std::exit(1);
    }
    size_t bytes = r->dump().size();
    std::printf("%-28s %7.3f s  (%s calls, answer %zu KB)\n", label, seconds, (*r)["stats"]["calls"].dump().c_str(),
                bytes / 1024);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    size_t scenes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1200;
    auto chat = std::make_shared<InstantChat>();

    // A paid key for the parallel runs, kept in memory and in a scratch folder.
    auto keys = std::make_shared<keychain::MemoryStore>();
    keychain::ScopedStore scoped_keys(keys);
    auto dir = std::filesystem::temp_directory_path() / ("lumarro-direct-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Declared before the scope object that uses it, so it is destroyed after it.
    providers::KeyLimitsStore limits(dir / "key_limits.json");
    providers::ScopedKeyLimitsStore scoped_limits(limits);

    std::printf("%zu scenes against an instant model\n", scenes);
    double worst = run("plain mode", script(scenes, false), chat);
    worst = std::max(worst, run("planning, unknown key", script(scenes, true), chat));
    (void)keys->write("OPENAI_API_KEY", "sk-bench-0123456789");
    providers::KeyLimits paid;
    paid.tpm = 2000000;
    paid.checkedAt = now_unix_secs();
    // Provider, model and key must be the same as in script() and the key store, or the saved
    // limits would describe a different combination from the one the third run uses.
    limits.save("openai", "gpt-4.1", "sk-bench-0123456789", paid);
    worst = std::max(worst, run("planning, paid key", script(scenes, true), chat));

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes. It is the highest value since the process started, so it
    // covers all three runs together.
    double peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::printf("slowest mode %.3f s (target under 2 s), peak memory %.1f MB (target under 200 MB)\n", worst, peak_mb);
    std::filesystem::remove_all(dir);
    return 0;
}
