/*
 * Checks how the words of a narration get their times from the words heard in its recording, first
 * in memory and then through the whisper_align command. The in-memory tests write heard words as
 * short text, turn them into timings, lay the narration on them and compare the result as text
 * again. The command test puts a fake server in the provider's place, so the stored key and the
 * endpoint override have to be there before the first call.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "fakes/fake_server.hpp"
#include "keychain/credential_store.hpp"
#include "providers/endpoints.hpp"
#include "snap/snap.hpp"
#include "support/call.hpp"
#include "voiceover/whisper.hpp"

namespace lumarro {
namespace {

using Words = std::vector<render::WordTiming>;

// "word start-end" pairs separated by spaces -> transcript words.
Words transcript(const std::string& spec) {
    Words out;
    std::istringstream in(spec);
    std::string word, times;
    // Takes two tokens at a time, so an empty text gives no words. The times are not checked:
    // "begins 3-2" goes through with its end before its start, and the ordering test below relies
    // on that.
    while (in >> word >> times) {
        size_t dash = times.find('-');
        out.push_back({word, std::stoull(times.substr(0, dash)), std::stoull(times.substr(dash + 1))});
    }
    return out;
}

// "word start-end" of every narration word, separated by spaces.
std::string snapped(const std::string& narration, const std::string& heard) {
    auto words = snap::narration_words(narration);
    auto times = snap::snap_words(words, transcript(heard));
    std::string out;
    for (size_t i = 0; i < words.size(); ++i)
        out += (i ? " " : "") + words[i].text + " " + std::to_string(times[i].first) + "-" +
               std::to_string(times[i].second);
    return out;
}

TEST(Snap, NormalizesToLowerCaseLettersAndDigits) {
    EXPECT_EQ(snap::normalize_word("Don't!"), "dont");
    EXPECT_EQ(snap::normalize_word("Co-Op"), "coop");
    EXPECT_EQ(snap::normalize_word("\u00C9T\u00C9 2024\u00B2"), "\u00E9t\u00E92024\u00B2");
    EXPECT_EQ(snap::normalize_word("\u0130"), "i\u0307");  // full lower-case mapping
    EXPECT_EQ(snap::normalize_word("\u2014"), "");
    auto words = snap::narration_words(" \u2014 Hello,\u00A0w\u00D6rld\n");
    ASSERT_EQ(words.size(), 3u);
    // The lone dash normalizes to nothing but still weighs 1, so it can take a share of the time.
    EXPECT_EQ(words[0].weight, 1u);
    EXPECT_EQ(words[1].text, "Hello,");
    EXPECT_EQ(words[2].norm, "w\u00F6rld");
    EXPECT_EQ(words[2].weight, 5u);
}

TEST(Snap, LaysTheNarrationsWordsOnTheHeardOnes) {
    struct Case {
        const char* narration;
        const char* heard;
        const char* expected;
    };
    // Narration words that share one heard span split it by weight: New (3) and York (4) share 800
    // ms, so York starts at 100 + 800 * 3 / 7 = 442. Unheard words fill the gap between their
    // neighbours in the same way: beta gets 1500 * 4 / 9 = 666 ms after 500. With nothing heard,
    // or nothing that matches, the total is 350 ms a word, so alpha ends at 700 * 5 / 9 = 388. A
    // 30 ms span is too short for two words, so each gets 40 ms.
    const Case cases[] = {
        {"Hello, world.", "hello 0-400 world 450-900", "Hello, 0-400 world. 450-900"},
        {"New York is big", "NewYork 100-900 is 1000-1200 big 1200-1600",
         "New 100-442 York 442-899 is 1000-1200 big 1200-1600"},
        {"The co-op shop", "the 0-200 co 200-400 op 400-600 shop 600-1000", "The 0-200 co-op 200-600 shop 600-1000"},
        {"one two three four", "one 0-300 uh 300-500 two 500-800 three 900-1200 four 1300-1500",
         "one 0-300 two 500-800 three 900-1200 four 1300-1500"},
        {"alpha beta gamma delta", "alpha 0-500 delta 2000-2400",
         "alpha 0-500 beta 500-1166 gamma 1166-1999 delta 2000-2400"},
        {"alpha beta", "", "alpha 0-388 beta 388-699"},
        {"\u2014 alpha", "alpha 1000-1500", "\u2014 0-1000 alpha 1000-1500"},
        {"one two", "onetwo 1000-1030", "one 1000-1040 two 1040-1080"},
        {"a b c", "x 0-100 y 100-200 z 200-300 w 300-400 v 400-500 u 500-600", "a 0-350 b 350-700 c 700-1050"},
        {"", "a 0-10", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(snapped(c.narration, c.heard), c.expected) << c.narration;
}

TEST(Snap, EveryNarrationWordIsTimedInOrder) {
    const std::string narration = "so it begins, the long road home; or does it? yes. no! maybe 42";
    for (const char* heard : {"", "so 0-10", "it 5-6 begins 3-2 the 100-90 road 50-60 home 2000-2100 yes 10-20",
                              "zz 0-100000 it 0-1 it 0-1 it 0-1 it 0-1 it 0-1"}) {
        auto words = snap::narration_words(narration);
        auto times = snap::snap_words(words, transcript(heard));
        ASSERT_EQ(times.size(), words.size()) << heard;
        uint64_t previous = 0;
        for (auto [start, end] : times) {
            // Comparing with the end of the word before, not its start, also rules out overlaps.
            // This has to hold even for heard spans that run backwards or repeat.
            EXPECT_GE(start, previous) << heard;
            EXPECT_GE(end, start + 40) << heard;
            previous = end;
        }
    }
}

TEST(WhisperAlign, TimesTheNarrationFromOneTranscription) {
    testing::TestApp app;
    auto store = std::make_shared<keychain::MemoryStore>();
    keychain::ScopedStore scoped{store};
    store->put_raw("DEEPGRAM_API_KEY", "dk");
    fakes::FakeServer server;
    endpoints::ScopedOverride deepgram{"deepgram", server.url("")};
    server.on("POST", "/v1/listen", {fakes::Reply::json(200, R"({"results":{"channels":[{"alternatives":[
        {"transcript":"hello world","words":[{"word":"hello","start":0,"end":0.4},{"word":"world","start":0.45,"end":0.9}]}
    ]}]}})")});
    testing::write_file(app.dir / "take.mp3", "bytes");
    // The narration is pasted into the JSON as it stands, so callers must escape quotes for JSON
    // as well as for C++.
    auto call = [&](const std::string& narration) {
        return testing::call(app.dispatcher, "whisper_align",
                             R"({"req":{"provider":"deepgram","audioPath":")" + (app.dir / "take.mp3").string() +
                                 R"(","narration":")" + narration + "\"}}");
    };
    EXPECT_EQ(
        call("Hello, \\\"world\\\".").text,
        R"({"words":[{"word":"Hello,","startMs":0,"endMs":400},{"word":"\"world\".","startMs":450,"endMs":900}]})");
    EXPECT_EQ(call("  ").text, R"({"words":[]})");
    // The blank narration was sent for transcription too, hence two requests.
    ASSERT_EQ(server.count(), 2u);
    EXPECT_EQ(server.received()[0].param("detect_language"), "true");
    EXPECT_EQ(server.received()[0].body, "bytes");

    // Only the first 36 characters are compared, which cuts the path off inside its extension and
    // leaves the rest of the message open.
    EXPECT_EQ(testing::call(app.dispatcher, "whisper_align",
                            R"({"req":{"provider":"deepgram","audioPath":"/nonexistent.mp3","narration":"a"}})")
                  .text.substr(0, 36),
              "failed to read audio /nonexistent.mp");
    EXPECT_EQ(
        testing::call(app.dispatcher, "whisper_align", R"({"req":{"provider":"x","audioPath":"a","narration":"a"}})")
            .text,
        "unknown transcription provider: x");
}

}  // namespace
}  // namespace lumarro
