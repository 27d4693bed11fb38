// The voice catalogue and its cache: hits, misses, refreshes, the ai33 merge,
// the key fingerprint, and caches that are torn or belong to another key.
#include <gtest/gtest.h>
#include <sstream>

#include <filesystem>
#include <list>
#include <nlohmann/json.hpp>

#include "fakes/fake_server.hpp"
#include "keychain/credential_store.hpp"
#include "narration/voice_catalogue.hpp"
#include "providers/endpoints.hpp"
#include "support/call.hpp"
#include "support/scoped_env.hpp"

namespace fs = std::filesystem;

namespace lumarro::narration {
namespace {

using fakes::FakeServer;
using fakes::Reply;

// Flattens a result into one string so that a single comparison covers both outcomes. Names are
// joined in the order returned, so the tests check order too. An empty list gives "", while a
// failure starts with "error: ".
std::string listed(const Result<std::vector<VoiceInfo>>& voices) {
    if (!voices) return "error: " + voices.error();
    std::string out;
    for (const auto& v : voices.value()) out += (out.empty() ? "" : ",") + v.short_name;
    return out;
}

// Members are built in this order and destroyed in reverse. The folder must come before the
// variable that points at it, and the server before the overrides that hold its address.
struct Catalogue : ::testing::Test {
    testing::TempDir dir;
    testing::ScopedEnv cache_home{"XDG_CACHE_HOME", dir.path().c_str()};
    testing::ScopedEnv no_url{"ZERI_TTS_URL", nullptr};
    FakeServer server;
    // A list builds each override in place and never moves it when another is added.
    std::list<endpoints::ScopedOverride> overrides;
    std::shared_ptr<keychain::MemoryStore> store = std::make_shared<keychain::MemoryStore>();
    keychain::ScopedStore scoped{store};
    Catalogue() {
        // Both providers share one server, so the tests tell them apart by path: /v1/voices for
        // elevenlabs, /v3/voices for ai33.
        for (const char* name : {"elevenlabs", "ai33"}) overrides.emplace_back(name, server.url(""));
        // Every provider gets the same key, so the fingerprint of "key-1" fits any cache file
        // written by hand below.
        for (const char* key : {"ELEVENLABS_API_KEY", "AI33_API_KEY", "DEEPGRAM_API_KEY", "FISH_AUDIO_API_KEY"})
            store->write(key, "key-1");
        store->write("ZERI_TTS_URL", server.url(""));
    }
    fs::path file(const char* provider) const { return *voice_cache_path(provider); }
    // Scripts the server's voice list from comma-separated ids, using each id as the name too.
    // "a,b" serves two voices. A later call changes what the next request gets.
    void eleven(const std::string& ids) {
        nlohmann::json voices = nlohmann::json::array();
        std::stringstream in(ids);
        for (std::string id; std::getline(in, id, ',');) voices.push_back({{"voice_id", id}, {"name", id}});
        server.on("GET", "/v1/voices", {Reply::json(200, nlohmann::json({{"voices", voices}}).dump())});
    }
};

// The fingerprint is stored in cache files, so exact values are pinned: a different result for the
// same key would turn every existing cache into a miss. The leading zero for "sk-test-1" shows
// that all 16 digits are kept.
TEST(VoiceCacheKey, IsSipHashOneThreeOfTheKeyAndAnEndByte) {
    struct Case {
        const char* key;
        const char* fingerprint;
    };
    for (auto c : {Case{"", "30406ea523c53def"}, Case{"sk-test-1", "0d5593e65afa4815"}, Case{"abc", "ef09e0f4895a251d"},
                   Case{" key with spaces \n", "dceb000724b53928"}, Case{"Zo\u00eb\u65e5\u672c", "8552cd80a529dbf0"}})
        EXPECT_EQ(voice_cache_key(c.key), c.fingerprint) << c.key;
}

// The steps build on each other: each listing starts from the cache file that the one before it
// left.
TEST_F(Catalogue, HitsMissesAndRefreshes) {
    EXPECT_EQ(file("elevenlabs"), dir / "com.lumarro.app" / "voices-elevenlabs.json");
    // The slash and the space both become underscores, so a provider name cannot add a folder
    // level to the path.
    EXPECT_EQ(file("a/b c").filename(), "voices-a_b_c.json");
    eleven("a,b");
    EXPECT_EQ(listed(provider_voices("elevenlabs", "", false)), "a,b");
    // The file is compared byte for byte, member order included. The served voices carry no gender
    // or locale, hence "unknown" and the empty string.
    EXPECT_EQ(testing::read_file(file("elevenlabs")),
              R"({"key":")" + voice_cache_key("key-1") +
                  R"(","voices":[{"shortName":"a","gender":"unknown","locale":"","friendly":"a"},)"
                  R"({"shortName":"b","gender":"unknown","locale":"","friendly":"b"}]})");
    // A hit asks nothing; a refresh asks and replaces the file.
    eleven("c");
    // The server would now answer "c", so "a,b" can only come from the file. The second argument
    // differs from the first listing and still hits.
    EXPECT_EQ(listed(provider_voices("elevenlabs", "m", false)), "a,b");
    EXPECT_EQ(server.count("/v1/voices"), 1u);
    EXPECT_EQ(listed(provider_voices("elevenlabs", "", true)), "c");
    EXPECT_EQ(listed(provider_voices("elevenlabs", "", false)), "c");
    // A failed refresh answers its sentence and leaves the cache as it was.
    server.on("GET", "/v1/voices", {Reply::json(500, "down")});
    // A usable cache exists here, yet a refresh reports the failure instead of falling back to it.
    EXPECT_EQ(listed(provider_voices("elevenlabs", "", true)),
              "error: ElevenLabs is having trouble right now \u2014 try again in a few minutes.");
    EXPECT_EQ(listed(provider_voices("elevenlabs", "", false)), "c");
    // A changed key misses, and the next listing stores the new fingerprint.
    store->write("ELEVENLABS_API_KEY", "key-2");
    eleven("d");
    // No refresh is asked for: the fingerprint mismatch alone sends the request. A stale hit would
    // show up as "c".
    EXPECT_EQ(listed(provider_voices("elevenlabs", "", false)), "d");
    EXPECT_NE(testing::read_file(file("elevenlabs")).find(voice_cache_key("key-2")), std::string::npos);
    // No temporary files are left beside the cache.
    for (const auto& e : fs::directory_iterator(file("elevenlabs").parent_path()))
        EXPECT_EQ(e.path().filename().string().rfind("voices-", 0), 0u) << e.path();
}

TEST_F(Catalogue, CachesThatCannotBeReadWholeAreMisses) {
    const std::string fp = voice_cache_key("key-1");
    // A complete entry with all four members. Empty gender and locale are accepted, as the hit at
    // the end of this test shows.
    const std::string good = R"({"shortName":"x","gender":"","locale":"","friendly":"x"})";
    // Each text has one defect: empty, cut off, no voices, wrong fingerprint, an entry without
    // "friendly", trailing text, a repeated member, bytes that are not UTF-8. The wrong
    // fingerprint keeps 15 digits and changes the last, to 1 if it was 0 and to 0 otherwise, so it
    // always differs.
    const std::string cases[] = {
        "",
        R"({"key":")" + fp + R"(","voices":[)" + good,  // torn by a crash
        R"({"key":")" + fp + R"(","voices":[]})",
        R"({"key":")" + fp.substr(0, 15) + (fp.back() == '0' ? "1" : "0") + R"(","voices":[)" + good + "]}",
        R"({"key":")" + fp + R"(","voices":[{"shortName":"x","gender":"","locale":""}]})",
        R"({"key":")" + fp + R"(","voices":[)" + good + "]} x",
        R"({"key":")" + fp + R"(","key":")" + fp + R"(","voices":[)" + good + "]}",
        std::string("\xff\xfe", 2),
    };
    fs::create_directories(file("elevenlabs").parent_path());
    for (const auto& text : cases) {
        // Overwrites the valid cache that the previous round stored; without this the next round
        // would simply hit.
        testing::write_file(file("elevenlabs"), text);
        eleven("fresh");
        EXPECT_EQ(listed(provider_voices("elevenlabs", "", false)), "fresh") << text;
    }
    // Members in another order, unknown members: a hit.
    testing::write_file(file("elevenlabs"), R"({"other":1,"voices":[)" + good + R"(],"key":")" + fp + R"("})");
    // The server still offers "fresh", so "x" proves that the file was used.
    EXPECT_EQ(listed(provider_voices("elevenlabs", "", false)), "x");
}

// An ai33 refresh keeps cached voices that the new answer lacks, while a clone refresh drops them.
TEST_F(Catalogue, Ai33MergesWithItsCacheAndClonesDoNot) {
    const std::string fp = voice_cache_key("key-1");
    auto entry = [](const char* id) {
        return std::string(R"({"shortName":")") + id + R"(","gender":"","locale":"","friendly":")" + id + R"("})";
    };
    fs::create_directories(file("ai33").parent_path());
    testing::write_file(file("ai33"), R"({"key":")" + fp + R"(","voices":[)" + entry("elevenlabs_A") + "," +
                                          entry("elevenlabs_B") + "]}");
    // The answer depends on the provider parameter, so only the elevenlabs part contributes voices
    // and the expected list stays short.
    server.on("GET", "/v3/voices", [](const fakes::Received& r) {
        if (r.param("provider") != "elevenlabs") return Reply::json(200, R"({"data":[]})");
        return Reply::json(200, R"({"data":[{"voice_id":"B","name":"B"},{"voice_id":"C","name":"C"}]})");
    });
    // The cache holds A and B, the server sends B and C. Fresh voices come first, then A, which
    // only the cache knew; B appears once.
    EXPECT_EQ(listed(provider_voices("ai33", "", true)), "elevenlabs_B,elevenlabs_C,elevenlabs_A");
    // The file began as A,B, so this answer shows that the merged list was written back.
    EXPECT_EQ(listed(provider_voices("ai33", "", false)), "elevenlabs_B,elevenlabs_C,elevenlabs_A");

    testing::write_file(file("ai33clone"), R"({"key":")" + fp + R"(","voices":[)" + entry("clone_old") + "]}");
    server.on("GET", "/v3/voices", {Reply::json(200, R"({"data":[{"voice_id":"new","name":"N"}]})")});
    // clone_old is gone although the cache held it under the matching key, so a clone that no
    // longer exists does not linger.
    EXPECT_EQ(listed(provider_voices("ai33clone", "", true)), "clone_new");
    clear_ai33_clone_cache();
    EXPECT_FALSE(fs::exists(file("ai33clone")));
    clear_ai33_clone_cache();  // already gone: nothing to report
}

TEST_F(Catalogue, ProvidersWithoutACache) {
    // Fish Audio's empty list is answered and never stored.
    EXPECT_EQ(listed(provider_voices("fishaudio", "", false)), "");
    EXPECT_FALSE(fs::exists(file("fishaudio")));
    // ZeriTTS is asked every time, and no key is read.
    server.on("GET", "/api/v1/voices", {Reply::json(200, R"(["v1"])")});
    EXPECT_EQ(listed(provider_voices("zeri", "", false)), "v1");
    EXPECT_EQ(listed(provider_voices("zeri", "", false)), "v1");
    // Two listings made two requests, so the second was not answered from a cache.
    EXPECT_EQ(server.count("/api/v1/voices"), 2u);
    EXPECT_FALSE(fs::exists(file("zeri")));
    // Keys are read first, also for the built-in lists; ids are compared exactly.
    store->remove("DEEPGRAM_API_KEY");
    EXPECT_EQ(listed(provider_voices("deepgram", "", false)),
              "error: DEEPGRAM_API_KEY is not set \u2014 add it in Settings");
    EXPECT_EQ(listed(provider_voices("ELEVENLABS", "", false)), "error: unknown TTS provider: ELEVENLABS");
}

TEST_F(Catalogue, AnUnwritableCacheFolderStillAnswers) {
    // A plain file takes the folder's name, so the cache folder cannot be created.
    testing::write_file(dir / "com.lumarro.app", "a file where the folder should be");
    eleven("a");
    EXPECT_EQ(listed(provider_voices("elevenlabs", "", false)), "a");
    EXPECT_EQ(listed(provider_voices("elevenlabs", "", false)), "a");
    // Nothing could be stored, so the second listing had to ask again.
    EXPECT_EQ(server.count("/v1/voices"), 2u);
}

}  // namespace
}  // namespace lumarro::narration
