/*
 * Checks the speech companion from its message helpers up to the finished program. The helpers are
 * called directly with small texts and bytes, and the MP3 length is compared with ffprobe's. Most
 * of the later tests start the companion as a child process, point it at a fake service in this
 * process, and look at its JSON answer, the MP3 it wrote and what the fake received. The deadline
 * test calls the speaking function in this process instead, because it sets its own limits. ffmpeg
 * and ffprobe must be on the path.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fakes/edge_voices.hpp"
#include "fakes/fake_server.hpp"
#include "sidecar/edge_messages.hpp"
#include "sidecar/edge_speech.hpp"
#include "sidecar/mp3_length.hpp"
#include "support/build_paths.hpp"
#include "support/call.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using fakes::FakeEdgeVoices;
using testing::TempDir;

// ffprobe's length of a file in milliseconds.
double ffprobe_ms(const fs::path& file) {
    // The csv format with p=0 prints the bare number of seconds. If ffprobe fails its output is
    // empty, and std::stod throws, which fails the test.
    auto run = testing::run_shell("ffprobe -v error -show_entries format=duration -of csv=p=0 " +
                                  testing::shell_quote(file.string()) + " 2>/dev/null");
    return std::stod(run.out) * 1000.0;
}

TEST(EdgeMessages, NarrationIsEscapedAndCutIntoTurnsBetweenWords) {
    using sidecar::split_turns;
    // Escaping makes the text longer, and the limit applies to the escaped text.
    EXPECT_EQ(split_turns("Tom & Jerry's <b>", 100), (std::vector<std::string>{"Tom &amp; Jerry&apos;s &lt;b&gt;"}));
    // Control characters that XML does not allow become blanks. The literals are split because "b"
    // and "c" are hex digits and would otherwise belong to the escape before them.
    EXPECT_EQ(split_turns("a\x0b"
                          "b\x01"
                          "c",
                          100),
              (std::vector<std::string>{"a b c"}));
    // Blank text gives no turn at all, not one empty turn.
    EXPECT_EQ(split_turns(" \n ", 100), (std::vector<std::string>{}));
    // "one two" takes 7 of the 9 bytes and "three" no longer fits. "three four" would be 10 bytes,
    // one too many, so these words become turns of their own.
    EXPECT_EQ(split_turns("one two three four", 9), (std::vector<std::string>{"one two", "three", "four"}));
    // No cut inside an escape or a character, even without a space to cut at.
    EXPECT_EQ(split_turns("ab&cd", 4), (std::vector<std::string>{"ab", "&amp;", "cd"}));
    // Each character is two bytes, so a limit of 3 would fall inside the second one; the cut moves
    // back to leave one character to a turn. In the case above, "&amp;" is five bytes against a
    // limit of 4 and is still kept whole, so a single escape may exceed the limit.
    EXPECT_EQ(split_turns("\xc3\xa9\xc3\xa9\xc3\xa9", 3),
              (std::vector<std::string>{"\xc3\xa9", "\xc3\xa9", "\xc3\xa9"}));
}

TEST(EdgeMessages, VoicesRatesAndPitchesAreCheckedBeforeTheyReachSsml) {
    EXPECT_EQ(sidecar::service_voice_name("en-US-AriaNeural"),
              "Microsoft Server Speech Text to Speech Voice (en-US, AriaNeural)");
    // The split is at the last dash: everything before it is the locale, even when that has three
    // parts.
    EXPECT_EQ(sidecar::service_voice_name("zh-CN-liaoning-XiaobeiNeural"),
              "Microsoft Server Speech Text to Speech Voice (zh-CN-liaoning, XiaobeiNeural)");
    // The name ends up inside a quoted SSML attribute, where a quote or an angle bracket would end
    // the attribute and change the markup.
    EXPECT_FALSE(sidecar::service_voice_name("en-US-Aria'><evil/>"));
    EXPECT_FALSE(sidecar::service_voice_name(""));
    // The sign is optional and a fraction is allowed, but digits and the unit are required, % for
    // the rate and Hz for the pitch. Nothing may follow the unit, as these values go into quoted
    // attributes too. One bad value out of the two is enough to refuse the pair.
    for (auto [rate, pitch, ok] : std::vector<std::tuple<const char*, const char*, bool>>{{"+0%", "+0Hz", true},
                                                                                          {"-5%", "+12Hz", true},
                                                                                          {"10.5%", "-2.5Hz", true},
                                                                                          {"+10", "+0Hz", false},
                                                                                          {"fast", "+0Hz", false},
                                                                                          {"+0%", "+0Hz' x='", false},
                                                                                          {"+%", "+0Hz", false}})
        EXPECT_EQ(sidecar::check_prosody(rate, pitch).has_value(), ok) << rate << " " << pitch;
}

TEST(EdgeMessages, ServiceMessagesAreRead) {
    // One header has a blank after its colon and the other has none; both forms must be read. The
    // body starts after the empty line.
    auto m = sidecar::read_text_message("X-RequestId:1\r\nPath: audio.metadata\r\n\r\n{\"a\":1}");
    EXPECT_EQ(m.path, "audio.metadata");
    EXPECT_EQ(m.body, "{\"a\":1}");
    std::string head = "Content-Type:audio/mpeg\r\nPath:audio\r\n";
    // An audio message starts with the length of its header in two bytes, the high byte first. The
    // header here is 37 bytes long, so the prefix is 0 and 37, and the audio is whatever follows
    // the header.
    std::string binary = std::string{0, static_cast<char>(head.size())} + head + "MP3";
    EXPECT_EQ(sidecar::read_audio_message(binary), "MP3");
    // The prefix promises a header of 50 bytes, but five follow, so the message must be refused
    // and not read past its end.
    EXPECT_FALSE(sidecar::read_audio_message(std::string{0, 50} + "short"));
    auto words = sidecar::read_word_boundaries(
        R"({"Metadata":[{"Type":"SessionEnd","Data":{}},{"Type":"WordBoundary","Data":{"Offset":1000000,"Duration":2500000,"text":{"Text":"Hi"}}},{"Type":"WordBoundary","Data":{"Offset":-1,"Duration":1,"text":{"Text":"x"}}}]})");
    // Of the three entries, the session's end is no word and the negative offset cannot be a time,
    // so one word is left.
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].text, "Hi");
    EXPECT_EQ(words[0].offset, 1'000'000u);
    EXPECT_EQ(words[0].duration, 2'500'000u);
}

TEST(EdgeMessages, OddlyTypedMetadataIsSkippedNotThrown) {
    // A service that sends a number where a name belongs must not stop the companion.
    const char* bodies[] = {
        R"({"Metadata":[{"Type":1}]})",
        R"({"Metadata":[{"Type":["WordBoundary"],"Data":{}}]})",
        R"({"Metadata":[{"Type":null},{"Type":"WordBoundary","Data":{"Offset":5,"Duration":1,"text":{"Text":"ok"}}}]})",
    };
    // Reading a number as a string makes the JSON library throw, so the type has to be checked
    // before the value is taken.
    for (const char* body : bodies) {
        std::vector<sidecar::Boundary> words;
        EXPECT_NO_THROW(words = sidecar::read_word_boundaries(body)) << body;
        EXPECT_LE(words.size(), 1u) << body;
    }
    // An odd entry costs just itself: the good word after the null type is still read.
    EXPECT_EQ(sidecar::read_word_boundaries(bodies[2]).at(0).text, "ok");
}

TEST(EdgeMessages, WordTextsAreUnescapedOnce) {
    // In "&amp;lt;" the order matters. Code that turned "&amp;" back first and then went over its
    // own result would find "&lt;" there and give "<" instead of the text "&lt;".
    const std::pair<const char*, const char*> cases[] = {
        {"Don&apos;t", "Don't"},
        {"&amp;", "&"},
        {"&quot;hi&quot;", "\"hi\""},
        {"&lt;b&gt;", "<b>"},
        {"&amp;lt;", "&lt;"},                    // decoded once, not twice
        {"&nbsp;&#39;&amp", "&nbsp;&#39;&amp"},  // only the five entities, and only whole ones
        {"caf\u00e9 &", "caf\u00e9 &"},
    };
    for (auto [escaped, word] : cases) {
        // The outermost braces after "Metadata" make an array of one entry. An offset of 0 is a
        // valid time, unlike the negative one in the test before.
        nlohmann::json metadata = {
            {"Metadata",
             {{{"Type", "WordBoundary"}, {"Data", {{"Offset", 0}, {"Duration", 1}, {"text", {{"Text", escaped}}}}}}}}};
        auto words = sidecar::read_word_boundaries(metadata.dump());
        ASSERT_EQ(words.size(), 1u) << escaped;
        EXPECT_EQ(words[0].text, word) << escaped;
    }
}

TEST(EdgeMessages, TheClientProofChangesEveryFiveMinutes) {
    // The time is 300 times 5,666,667, the very start of a five-minute step. So 50 seconds later
    // the proof is still the same, and 300 seconds later it belongs to the next step.
    auto a = sidecar::sec_ms_gec(1'700'000'100, "TOKEN");
    EXPECT_EQ(a.size(), 64u);
    // Finding no other character means the 64 characters are all upper-case hex digits.
    EXPECT_EQ(a.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(sidecar::sec_ms_gec(1'700'000'100 + 50, "TOKEN"), a);
    EXPECT_NE(sidecar::sec_ms_gec(1'700'000'100 + 300, "TOKEN"), a);
    // The token goes into the proof as well as the time.
    EXPECT_NE(sidecar::sec_ms_gec(1'700'000'100, "OTHER"), a);
}

TEST(Mp3Length, MatchesFfprobeWithinOneFrame) {
    TempDir dir;
    struct Case {
        const char* args;
        // One MP3 frame, the tolerance for the length. At 24000 Hz a frame has 576 samples, so 576
        // / 24000 s = 24 ms. At 44100 Hz it has 1152 and at 22050 Hz again 576, which is about
        // 26.1 ms for both.
        double frame_ms;
    };
    const Case cases[] = {
        {"-ar 24000 -ac 1 -b:a 48k -write_xing 0 -id3v2_version 0", 24.0},
        {"-ar 44100 -ac 2 -b:a 128k", 26.2},  // with an ID3 tag and an Info frame
        {"-ar 22050 -ac 1 -b:a 32k -id3v2_version 3", 26.2},
    };
    for (const auto& c : cases) {
        fs::path file = dir / "clip.mp3";
        // ffmpeg's errors are sent to standard output so that the check below can show them.
        // -nostdin keeps ffmpeg from reading the test's own input.
        auto made = testing::run_shell(
            fmt::format("ffmpeg -nostdin -y -loglevel error -f lavfi -i sine=duration=2.345 -c:a libmp3lame {} {} 2>&1",
                        c.args, testing::shell_quote(file.string())));
        ASSERT_EQ(made.status, 0) << made.out;
        auto length = sidecar::mp3_length(testing::read_file(file));
        EXPECT_NEAR(static_cast<double>(length.milliseconds()), ffprobe_ms(file), c.frame_ms) << c.args;
    }
    EXPECT_EQ(sidecar::mp3_length("").milliseconds(), 0u);
    // FF bytes look like the start of a frame at every position, but the bit rate and sample rate
    // they spell are not allowed. The search has to get through them all and count nothing.
    EXPECT_EQ(sidecar::mp3_length(std::string(5000, '\xff')).milliseconds(), 0u);
}

// Runs the companion program against a service address; answers its standard output as JSON.
struct CompanionRun {
    // A discarded value when the output was not JSON, so tests of failures first ask whether it is
    // an object.
    nlohmann::json answer;
    // Where the MP3 was asked for; after a failure there must be no file here.
    fs::path out;
};

// Hands the request over as a JSON file and sends the companion to `service` through an
// environment variable set for that one command. The rate and pitch are fixed here, and the SSML
// check relies on them. The file names are fixed as well, so a second run in the same folder
// replaces the request and writes to the same MP3 path.
CompanionRun run_companion(const TempDir& dir, const std::string& service, const std::string& text,
                           const std::string& voice = "en-US-AriaNeural") {
    CompanionRun run;
    run.out = dir / "take.mp3";
    nlohmann::json request = {
        {"outPath", run.out.string()}, {"pitch", "+2Hz"}, {"rate", "-5%"}, {"text", text}, {"voice", voice}};
    fs::path file = dir / "request.json";
    testing::write_file(file, request.dump());
    auto r = testing::run_shell("LUMARRO_ENDPOINTS=" + testing::shell_quote("edge_tts=" + service) + " " +
                                testing::shell_quote(testing::sidecar_path().string()) + " --synthesize " +
                                testing::shell_quote(file.string()) + " 2>/dev/null");
    // The last argument turns exceptions off, so a companion that printed nothing or garbage fails
    // a check instead of throwing here.
    run.answer = nlohmann::json::parse(r.out, nullptr, false);
    return run;
}

// Gives each test a folder and a clip of about 1.5 seconds, which the fake service sends as its
// audio. Without ffmpeg the clip is empty, and the failed assertion in SetUp keeps the test body
// from running.
struct EdgeCompanion : ::testing::Test {
    TempDir dir;
    std::string clip = fakes::make_service_mp3(1.5);
    void SetUp() override { ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip"; }
};

TEST_F(EdgeCompanion, WritesTheMp3WithItsLengthAndWordTimes) {
    FakeEdgeVoices edge(clip, 1500);
    auto run = run_companion(dir, edge.url(), "Hello there, <friend> & family.");
    ASSERT_TRUE(run.answer.value("ok", false)) << run.answer.dump();
    // The audio must reach the file byte for byte as the service sent it.
    EXPECT_EQ(testing::read_file(run.out), clip);
    EXPECT_NEAR(run.answer["durationMs"].get<double>(), ffprobe_ms(run.out), 24.0);
    const auto& words = run.answer["words"];
    // The words are split at blanks and keep their punctuation: "Hello", "there,", "<friend>", "&"
    // and "family.".
    ASSERT_EQ(words.size(), 5u);
    EXPECT_EQ(words[0]["word"], "Hello");
    // The service echoes the escaped SSML; the words are the narration's own.
    EXPECT_EQ(words[2]["word"], "<friend>");
    EXPECT_EQ(words[3]["word"], "&");
    // Carries the end of the previous word, so the loop shows that the words are in order and do
    // not overlap. After the loop it is the end of the last word, which must lie within the audio.
    uint64_t last_end = 0;
    for (const auto& w : words) {
        EXPECT_GE(w["startMs"].get<uint64_t>(), last_end);
        EXPECT_LE(w["startMs"].get<uint64_t>(), w["endMs"].get<uint64_t>());
        last_end = w["endMs"].get<uint64_t>();
    }
    EXPECT_LE(last_end, run.answer["durationMs"].get<uint64_t>());

    // What the service was sent.
    auto handshakes = edge.server().handshakes();
    // A short narration is one turn and needs one connection.
    ASSERT_EQ(handshakes.size(), 1u);
    const std::string& target = handshakes[0].target;
    EXPECT_TRUE(target.starts_with("/consumer/speech/synthesize/readaloud/edge/v1?TrustedClientToken=")) << target;
    EXPECT_NE(target.find("&Sec-MS-GEC="), std::string::npos);
    EXPECT_NE(target.find("&ConnectionId="), std::string::npos);
    EXPECT_EQ(handshakes[0].header("Origin"), "chrome-extension://jdiccldimpdaibmpdkjnbmckianbfold");
    auto messages = edge.server().messages();
    // The configuration goes first and the SSML second. The assertion guards the two index
    // accesses below.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_NE(messages[0].find("Path:speech.config\r\n"), std::string::npos);
    EXPECT_NE(messages[0].find("\"wordBoundaryEnabled\":\"true\""), std::string::npos);
    // The rate and pitch are those of the request, the voice is in the service's long form, and
    // the narration is escaped once.
    EXPECT_NE(messages[1].find("<voice name='Microsoft Server Speech Text to Speech Voice (en-US, AriaNeural)'>"
                               "<prosody pitch='+2Hz' rate='-5%' volume='+0%'>Hello there, &lt;friend&gt; &amp; "
                               "family.</prosody>"),
              std::string::npos)
        << messages[1];
}

TEST_F(EdgeCompanion, ALongNarrationIsSpokenInTurnsOnOneTimeline) {
    FakeEdgeVoices edge(clip, 1500);
    std::string text;
    while (text.size() < 6000) text += "word ";
    // 1200 times "word " makes 6000 bytes, more than one turn holds.
    auto run = run_companion(dir, edge.url(), text);
    ASSERT_TRUE(run.answer.value("ok", false)) << run.answer.dump();
    // Each turn opens a connection of its own, so two handshakes mean two turns.
    EXPECT_EQ(edge.server().handshakes().size(), 2u);
    // The turns' audio is joined without any change, so the length must be exactly twice that of
    // the clip.
    EXPECT_EQ(testing::read_file(run.out), clip + clip);
    uint64_t turn_ms = sidecar::mp3_length(clip).milliseconds();
    EXPECT_EQ(run.answer["durationMs"].get<uint64_t>(), 2 * turn_ms);
    const auto& words = run.answer["words"];
    ASSERT_EQ(words.size(), 1200u);
    // The second turn's words start after the first turn's audio.
    size_t first_turn = 0;
    while (first_turn < words.size() && words[first_turn]["startMs"].get<uint64_t>() < turn_ms) ++first_turn;
    EXPECT_GT(first_turn, 0u);
    EXPECT_LT(first_turn, words.size());
    // The second turn's times are moved on by the length of the first turn's audio, not by the end
    // of its last word. Otherwise any silence at the end of a turn would make all later words come
    // too early.
    EXPECT_EQ(words[first_turn]["startMs"].get<uint64_t>(), turn_ms);
    EXPECT_LE(words.back()["endMs"].get<uint64_t>(), 2 * turn_ms);
}

TEST_F(EdgeCompanion, ServiceFailuresAreAnsweredAsErrors) {
    struct Case {
        FakeEdgeVoices::Mode mode;
        // The start of the sentence, since the one for a lost connection goes on with a reason
        // that is not fixed.
        const char* error;
    };
    const Case cases[] = {
        {FakeEdgeVoices::Mode::NoAudio,
         "Murmuro TTS sent no audio. Check that the voice exists, or choose another voice."},
        {FakeEdgeVoices::Mode::CloseEarly,
         "Murmuro TTS closed the connection before the narration was finished. Try again."},
        {FakeEdgeVoices::Mode::Drop, "The connection to Murmuro TTS was lost ("},
    };
    for (const auto& c : cases) {
        FakeEdgeVoices edge(clip, 1500, c.mode);
        auto run = run_companion(dir, edge.url(), "Hello there.");
        // Even a failed run has to print a JSON object, as the caller has nothing else to show.
        ASSERT_TRUE(run.answer.is_object()) << c.error;
        EXPECT_EQ(run.answer["ok"], false);
        EXPECT_TRUE(run.answer["error"].get<std::string>().starts_with(c.error)) << run.answer.dump();
        EXPECT_FALSE(fs::exists(run.out)) << "nothing is written on failure";
    }
    // A refused handshake, and nobody listening.
    fakes::FakeServer refusing;
    // Answers the handshake with plain HTTP instead of switching to a WebSocket. The companion
    // adds "/edge/v1" to the address it is given.
    refusing.on("GET", "/readaloud/edge/v1", {fakes::Reply::text(403, "no")});
    auto refused = run_companion(dir, refusing.url("/readaloud"), "Hi");
    EXPECT_EQ(refused.answer["error"], "Murmuro TTS refused the connection (HTTP 403). Try again later.");
    auto unreachable = run_companion(dir, fakes::refused_url("/x"), "Hi");
    const std::string unreachable_error = unreachable.answer["error"].get<std::string>();
    // The text in the brackets depends on the system, so just the start and the end of the
    // sentence are compared.
    EXPECT_TRUE(unreachable_error.starts_with("Could not reach Murmuro TTS (")) << unreachable.answer.dump();
    EXPECT_TRUE(unreachable_error.ends_with("). Check your internet connection and try again."))
        << unreachable.answer.dump();
    // Bad requests never reach the service; each sentence says what to do.
    EXPECT_EQ(run_companion(dir, refusing.url("/readaloud"), "Hi", "x'y").answer["error"],
              "x'y is not a Murmuro TTS voice. Choose another voice.");
    // The address still leads to the server that refuses, so a request that got through would come
    // back with the HTTP 403 sentence instead.
    EXPECT_EQ(run_companion(dir, refusing.url("/readaloud"), "Hi", "").answer["error"],
              "No voice is chosen for Murmuro TTS. Choose a voice and try again.");
    EXPECT_EQ(run_companion(dir, refusing.url("/readaloud"), "  ").answer["error"],
              "There is no narration text to speak. Write the scene's narration first.");
}

TEST_F(EdgeCompanion, AnAnswerWithoutEndStopsAtTheCapWithASentence) {
    // Audio without end and metadata without end must both run into the cap. A limit on the audio
    // alone would let the second one go on.
    for (auto mode : {FakeEdgeVoices::Mode::Endless, FakeEdgeVoices::Mode::Metadata}) {
        FakeEdgeVoices edge(clip, 1500, mode);
        auto run = run_companion(dir, edge.url(), "Hello there.");
        ASSERT_TRUE(run.answer.is_object()) << static_cast<int>(mode);
        EXPECT_EQ(run.answer["ok"], false);
        EXPECT_EQ(run.answer["error"],
                  "Murmuro TTS sent more than 64 MB for this narration without finishing it, so it was "
                  "stopped. Try again, or split the script into shorter scenes.");
        EXPECT_FALSE(fs::exists(run.out));
    }
}

// The companion's speaking in this process, with short limits.
TEST_F(EdgeCompanion, EveryMessageAndEveryTurnHasItsDeadline) {
    struct Case {
        FakeEdgeVoices::Mode mode;
        std::string error;
    };
    // Shared by a service that sends nothing and one that stops in the middle of a message: half a
    // message must not count as an answer.
    const std::string stopped =
        "Murmuro TTS stopped answering before the narration was finished. Check your internet connection and try again.";
    const Case cases[] = {
        {FakeEdgeVoices::Mode::Silent, stopped},
        {FakeEdgeVoices::Mode::HalfMessage, stopped},
        {FakeEdgeVoices::Mode::Trickle,
         "Murmuro TTS did not finish a part of the narration within 3 seconds. Try again."},
        {FakeEdgeVoices::Mode::Endless,
         "Murmuro TTS sent more than 1 MB for this narration without finishing it, so it was stopped. Try again, or split the script into shorter scenes."},
    };
    for (const auto& c : cases) {
        FakeEdgeVoices edge(clip, 1500, c.mode);
        sidecar::EdgeService service;
        service.base = edge.url();
        service.token = std::string(sidecar::kDefaultEdgeToken);
        // The limits are short to keep the test quick, and the step limit has to stay below the
        // turn limit. The trickling service sends often enough to stay within the step limit, so
        // it is the turn limit that has to end it.
        service.step_timeout = std::chrono::seconds(1);
        service.turn_timeout = std::chrono::seconds(3);
        // The sentence names this limit, so 1024 * 1024 bytes must appear as 1 MB, just as the
        // turn limit above appears as 3 seconds.
        service.max_speech_bytes = 1024 * 1024;
        auto speech = sidecar::edge_speak(service, "Hello there.", "en-US-AriaNeural", "+0%", "+0Hz");
        ASSERT_FALSE(speech) << static_cast<int>(c.mode);
        EXPECT_EQ(speech.error(), c.error) << static_cast<int>(c.mode);
    }
}

TEST(EdgeCompanionVoices, AreListedFromTheService) {
    fakes::FakeServer service;
    // The second entry has no name to choose it by and must be left out of the answer. The raw
    // string needs its J because the friendly name ends in a bracket followed by a quote, which
    // would close a plain raw string.
    service.on("GET", "/readaloud/voices/list",
               {fakes::Reply::json(200, R"J([{"Name":"n","ShortName":"en-US-AriaNeural","Gender":"Female",
                  "Locale":"en-US","FriendlyName":"Microsoft Aria Online (Natural) - English (United States)"},
                  {"Gender":"Male"}])J")});
    auto r =
        testing::run_shell("LUMARRO_ENDPOINTS=" + testing::shell_quote("edge_tts=" + service.url("/readaloud")) + " " +
                           testing::shell_quote(testing::sidecar_path().string()) + " --list-voices 2>/dev/null");
    // The output is compared as text, so the order of the keys and the single closing line break
    // count too.
    EXPECT_EQ(r.out, R"J({"ok":true,"voices":[{"shortName":"en-US-AriaNeural","gender":"Female","locale":"en-US",)J"
                     R"J("friendly":"Microsoft Aria Online (Natural) - English (United States)"}]})J"
                     "\n");
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(service.received().size(), 1u);
    // The list request has to carry the token as well; its value is not compared.
    EXPECT_FALSE(service.received()[0].param("TrustedClientToken").empty());
}

}  // namespace
}  // namespace lumarro
