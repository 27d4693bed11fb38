// Deepgram speech against a loopback fake: the voice and model rules, the
// speed rule, the text split, and the joined audio of several pieces.
#include <gtest/gtest.h>
#include <cmath>

#include <nlohmann/json.hpp>

#include "fakes/fake_server.hpp"
#include "providers/endpoints.hpp"
#include "providers/speech/speech.hpp"
#include "providers/speech/voices.hpp"

namespace lumarro::speech {
namespace {

using fakes::FakeServer;
using fakes::Reply;

// The server must be declared before the override, whose initializer asks it for its address. The
// key "dg-1" set in request comes back in the Authorization check.
struct DeepgramFake : ::testing::Test {
    FakeServer server;
    endpoints::ScopedOverride point{"deepgram", server.url("")};
    SpeechRequest request(std::string voice, std::string model, float speed = 1.0f, std::string text = "Hello.") {
        return SpeechRequest{.key = "dg-1",
                             .model = std::move(model),
                             .voice = std::move(voice),
                             .text = std::move(text),
                             .speed = speed};
    }
};

TEST(DeepgramVoices, ModelsAndDefaults) {
    struct Case {
        const char* voice;
        const char* model;
    };
    // The family and the part after the last dash make the model: "flux-hannah-en" gives
    // "flux-en". An older voice without a generation number gains a 1, so "aura-asteria-en" gives
    // "aura-1-en", and a name with no dash counts wholly as the language.
    for (auto c : {Case{"flux-hannah-en", "flux-en"}, Case{"aura-2-aurelia-de", "aura-2-de"},
                   Case{"aura-asteria-en", "aura-1-en"}, Case{"flux-", "flux-"}, Case{"plain", "aura-1-plain"},
                   Case{"aura-2-", "aura-2-"}})
        EXPECT_EQ(deepgram_voice_model(c.voice), c.model) << c.voice;
    // The same struct read the other way round: the model is the input and the voice is expected.
    // An empty model yields the flux English voice.
    for (auto c :
         {Case{"flux-hannah-en", "flux-en"}, Case{"flux-manjunath-kn", "flux-kn"}, Case{"flux-anouk-nl", "flux-nl"},
          Case{"flux-bo-zh", "flux-zh"}, Case{"flux-hoa-vi", "flux-vi"}, Case{"aura-2-amalthea-en", "aura-2-en"},
          Case{"aura-2-agustina-es", "aura-2-es"}, Case{"aura-2-aurelia-de", "aura-2-de"},
          Case{"aura-2-ama-ja", "aura-2-ja"}, Case{"aura-angus-en", "aura-1-en"}, Case{"flux-hannah-en", ""}})
        EXPECT_EQ(deepgram_default_voice(c.model), c.voice) << c.model;
    // A model that no voice belongs to gives nothing, not a fallback voice.
    EXPECT_EQ(deepgram_default_voice("aura-2-xx"), std::nullopt);
    // The built-in lists and their shape.
    ASSERT_EQ(deepgram_voices().size(), 368u);
    // Checking entries by index as well as the total makes a reordered list fail, even when its
    // size is unchanged.
    EXPECT_EQ(deepgram_voices()[266], (VoiceInfo{"aura-2-amalthea-en", "Female", "English (Filipino)", "Amalthea"}));
    EXPECT_EQ(deepgram_voices().back(), (VoiceInfo{"aura-zeus-en", "Male", "English (US)", "Zeus"}));
    EXPECT_EQ(deepgram_voices()[0], (VoiceInfo{"flux-hannah-en", "", "English", "Hannah"}));
    ASSERT_EQ(ttsninja_voices().size(), 54u);
    EXPECT_EQ(ttsninja_voices()[0], (VoiceInfo{"af_heart", "Female", "American English", "Heart (American English)"}));
}

TEST(DeepgramSplit, PiecesOfAtMostTwoThousandCharacters) {
    // Measures bytes, which equal characters just for the ASCII texts.
    auto sizes = [](const std::vector<std::string>& pieces) {
        std::vector<size_t> out;
        for (const auto& p : pieces) out.push_back(p.size());
        return out;
    };
    // With neither a sentence end nor a blank to cut at, the text is cut hard at the limit: 4500 =
    // 2000 + 2000 + 500.
    EXPECT_EQ(sizes(split_speech_text(std::string(4500, 'a'))), (std::vector<size_t>{2000, 2000, 500}));
    // A full stop at character 1,900 ends the first piece.
    std::string stop = std::string(1899, 'a') + "." + std::string(800, 'b');
    auto pieces = split_speech_text(stop);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].size(), 1900u);
    EXPECT_EQ(pieces[0].back(), '.');
    // A sentence end within the first third is not used: the last blank is.
    std::string early = std::string(100, 'a') + "." + std::string(1000, 'b') + " " + std::string(1500, 'c');
    pieces = split_speech_text(early);
    ASSERT_EQ(pieces.size(), 2u);
    // The stop is character 101, well under a third of 2,000, so the cut falls at the blank: 100 +
    // 1 + 1000 = 1101. The blank itself goes into neither piece.
    EXPECT_EQ(pieces[0].size(), 1101u);
    EXPECT_EQ(pieces[1], std::string(1500, 'c'));
    // Characters, not bytes: 2,000 two-byte letters stay one piece.
    std::string wide;
    for (int i = 0; i < 2000; ++i) wide += "\xc3\xa9";
    EXPECT_EQ(split_speech_text(wide).size(), 1u);
    // An ideographic full stop is a sentence end.
    std::string cjk;
    // 1000 + 1 + 1500 = 2501 characters, so a split is forced. The three-byte stop at character
    // 1,001 lies late enough to be used and must stay whole at the end of the first piece.
    for (int i = 0; i < 1000; ++i) cjk += "\xe6\x97\xa5";
    cjk += "\xe3\x80\x82";
    for (int i = 0; i < 1500; ++i) cjk += "\xe6\x9c\xac";
    pieces = split_speech_text(cjk);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_TRUE(pieces[0].ends_with("\xe3\x80\x82"));
    EXPECT_TRUE(split_speech_text("  \n ").empty());
}

TEST_F(DeepgramFake, SpeedsPathsAndTheVoiceOfAModel) {
    // One listed reply also answers the later calls to the same path.
    server.on("POST", "/v1/speak", {Reply::text(200, "A")});
    server.on("POST", "/v2/speak", {Reply::text(200, "B")});
    struct Case {
        const char* voice;
        const char* model;
        float speed;
        const char* path;
        const char* sent_voice;
        const char* sent_speed;  // "" when none is sent
    };
    // Flux speeds go to the nearest 0.05: 1.12 becomes 1.10 and 1.125 becomes 1.15, while 1.005
    // becomes 1.00 and is left out. 2.0 is held to 1.50. The English aura-2 voice has a floor of
    // 0.70, and the German and older voices get no speed. NaN sends none, and a blank voice is
    // replaced by the default of its model.
    const Case cases[] = {
        {"flux-kit-en", "", 1.005f, "/v2/speak", "flux-kit-en", ""},
        {"flux-kit-en", "", 1.12f, "/v2/speak", "flux-kit-en", "1.10"},
        {"flux-kit-en", "", 1.125f, "/v2/speak", "flux-kit-en", "1.15"},
        {"flux-kit-en", "", 2.0f, "/v2/speak", "flux-kit-en", "1.50"},
        {"flux-kit-en", "", 0.6f, "/v2/speak", "flux-kit-en", "0.60"},
        {"aura-2-thalia-en", "", 0.6f, "/v1/speak", "aura-2-thalia-en", "0.70"},
        {"aura-2-aurelia-de", "", 1.3f, "/v1/speak", "aura-2-aurelia-de", ""},
        {"aura-asteria-en", "", 1.3f, "/v1/speak", "aura-asteria-en", ""},
        {"flux-kit-en", "", NAN, "/v2/speak", "flux-kit-en", ""},
        {"  ", "aura-2-de", 1.0f, "/v1/speak", "aura-2-aurelia-de", ""},
    };
    for (const auto& c : cases) {
        // The server's log grows across cases, so the count taken here shows that this case caused
        // exactly one request.
        size_t before = server.received().size();
        auto audio = deepgram_tts(request(c.voice, c.model, c.speed));
        ASSERT_TRUE(audio) << c.voice << ": " << audio.error();
        auto got = server.received();
        ASSERT_EQ(got.size(), before + 1) << c.voice;
        const auto& r = got.back();
        EXPECT_EQ(r.path, c.path) << c.voice;
        // The voice travels in the query field called "model"; the request's own model is not sent
        // there.
        EXPECT_EQ(r.param("model"), c.sent_voice);
        EXPECT_EQ(r.param("encoding"), "mp3");
        EXPECT_EQ(r.param("bit_rate"), "48000");
        EXPECT_EQ(r.param("speed"), c.sent_speed) << c.voice << " " << c.speed;
        EXPECT_EQ(r.header("Authorization"), "Token dg-1");
        // Comparing the whole object also rules out extra fields in the body.
        EXPECT_EQ(nlohmann::json::parse(r.body), nlohmann::json({{"text", "Hello."}}));
    }
    // Refusals before any request.
    size_t before = server.received().size();
    // Both names end in "en", so the language alone does not settle it: flux-kit-en belongs to
    // flux-en, not to aura-2-en.
    EXPECT_EQ(deepgram_tts(request("flux-kit-en", "aura-2-en")).error(),
              "deepgram: the voice flux-kit-en does not speak the chosen language \u2014 pick a voice from its list");
    EXPECT_EQ(deepgram_tts(request("", "aura-2-xx")).error(), "deepgram: no voices for aura-2-xx");
    // Blank text ends in the sentence for an unusable answer, although nothing is sent.
    EXPECT_EQ(deepgram_tts(request("flux-kit-en", "", 1.0f, "   ")).error(),
              "Deepgram answered with something that is not the speech it was asked for \u2014 try again in a few "
              "minutes, or choose another voice.");
    EXPECT_EQ(server.received().size(), before);
}

TEST_F(DeepgramFake, ARefusedSpeedIsDroppedForThatPieceOnly) {
    int calls = 0;
    server.on("POST", "/v2/speak", [&](const fakes::Received& r) {
        // Counts before replying, so the digit in the audio is the number of the request that
        // produced it.
        ++calls;
        if (!r.param("speed").empty() && calls == 1) return Reply::json(400, R"({"err_msg":"bad speed"})");
        return Reply::text(200, std::string(1, static_cast<char>('0' + calls)));
    });
    // 1999 letters and the stop fill the first piece to exactly 2,000 characters; the ten b's
    // become the second.
    std::string text = std::string(1999, 'a') + ". " + std::string(10, 'b');
    auto audio = deepgram_tts(request("flux-kit-en", "flux-en", 1.2f, text));
    ASSERT_TRUE(audio) << audio.error();
    // Request 1 is refused, request 2 repeats the first piece without a speed and gives "2", and
    // request 3 is the second piece, giving "3". The refused answer leaves nothing in the audio.
    EXPECT_EQ(audio->audio, "23");  // the pieces' answers joined in order
    auto got = server.received();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].param("speed"), "1.20");
    EXPECT_EQ(got[1].param("speed"), "");
    // The second piece starts again with the speed asked for; the refusal is not remembered.
    EXPECT_EQ(got[2].param("speed"), "1.20");
}

TEST_F(DeepgramFake, RefusalsAreWorded) {
    struct Case {
        Reply reply;
        const char* error;
    };
    // The service's own words, such as "bad text" or "boom", do not appear in the sentences; the
    // status picks the wording, and 400 and 422 share one.
    const Case cases[] = {
        {Reply::json(400, R"({"err_msg":"bad text"})"),
         "Deepgram turned the request down \u2014 try again in a few minutes, or choose another voice."},
        {Reply::json(422, R"({"message":"too long"})"),
         "Deepgram turned the request down \u2014 try again in a few minutes, or choose another voice."},
        {Reply::json(401, R"({"err_msg":"nope"})"), "Deepgram refused the API key. Check it in Settings."},
        {Reply::json(429, R"({"err_msg":"slow"})"),
         "Deepgram is busy or is limiting requests \u2014 wait a few minutes and try again."},
        {Reply::text(500, "boom"), "Deepgram is having trouble right now \u2014 try again in a few minutes."},
    };
    for (const auto& c : cases) {
        // Registering the path again replaces the reply of the previous case.
        server.on("POST", "/v1/speak", {c.reply});
        EXPECT_EQ(deepgram_tts(request("aura-asteria-en", "")).error(), c.error);
    }
    // Set on top of the fixture's override for the same name; the newer one applies while it is in
    // scope.
    endpoints::ScopedOverride nowhere("deepgram", fakes::refused_url(""));
    auto refused = deepgram_tts(request("aura-asteria-en", ""));
    EXPECT_EQ(refused.error(), "Deepgram can't be reached \u2014 check your connection and try again.");
}

}  // namespace
}  // namespace lumarro::speech
