// The texts of a direction batch and the attempts of one batch request.

#include <gtest/gtest.h>

#include "direction/batch_run.hpp"
#include "direction/scripted_chat.hpp"
#include "providers/ratelimit.hpp"

namespace lumarro::direction {
namespace {

using testing::ChatCall;
using testing::reply;
using testing::ScriptedChat;

// The maximum number of shots comes before the minimum, so scene(text, ms, 3, 2) is the scene
// whose line reads "needs 2-3 shots". Word times and the editor's note are optional.
DirectSceneInput scene(std::string narration, uint64_t ms, uint32_t max, uint32_t min, std::vector<uint64_t> words = {},
                       std::optional<std::string> note = {}) {
    return {std::move(narration), ms, max, min, std::move(words), std::move(note)};
}

TEST(BatchTexts, NumberedWordsAndSceneLines) {
    // Words are numbered from 0, and the times are word starts in milliseconds. A second mark goes
    // between two words when the later one starts in a new whole second: 700 to 1200 gives (1s)
    // after word 2, and 1200 to 2100 gives (2s) after word 3.
    EXPECT_EQ(numbered_words("The war began in 1939", {0, 300, 700, 1200, 2100}),
              "[0]The [1]war [2]began (1s) [3]in (2s) [4]1939");
    // Two times for three words do not match up, so the marks are left out altogether, although
    // 3000 would otherwise give one.
    EXPECT_EQ(numbered_words("The war began", {0, 3000}), "[0]The [1]war [2]began");
    // Positions count from 0 and are shown from 1, so 3 becomes "4.". The note follows the shot
    // count inside the brackets.
    EXPECT_EQ(scene_line(3, scene("The army", 6500, 3, 2, {}, "map: Paris to Berlin")),
              "4. [6.5s, needs 2-3 shots, editor: map: Paris to Berlin] [0]The [1]army");
    // A minimum above the maximum gives way to it: 5 and 3 read as plain "3 shots", not as a
    // backwards range.
    EXPECT_EQ(scene_line(0, scene("a", 60000, 3, 5)), "1. [60.0s, needs 3 shots] [0]a");
    // The time is rounded to one decimal, so 999 ms reads as 1.0s, and a scene that asks for no
    // shots is still told to have one.
    EXPECT_EQ(scene_line(0, scene("a", 999, 0, 0)), "1. [1.0s, needs 1 shots] [0]a");
    EXPECT_EQ(scene_line(0, scene("a", 1000, 4, 2)), "1. [1.0s, needs 2-4 shots] [0]a");
}

TEST(BatchTexts, PreviewsAndRecentShots) {
    std::string long_line;
    for (int i = 0; i < 45; ++i) long_line += "w" + std::to_string(i) + " ";
    std::vector<DirectSceneInput> scenes = {scene("a", 1, 1, 0), scene("The convoy left", 1, 1, 0),
                                            scene(long_line, 1, 1, 0)};
    // Starts at position 1 and asks for up to five scenes, but two are left, so two lines come
    // back. The long narration has 45 words and is cut after the fortieth, w39, with dots to show
    // it.
    auto previews = numbered_previews(scenes, 1, 5);
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[0], "2. The convoy left");
    EXPECT_TRUE(previews[1].starts_with("3. w0 w1 "));
    EXPECT_TRUE(previews[1].ends_with(" w39 ..."));

    DirectedScene one, two;
    DirectedShot shot;
    shot.footage = "ai-image";
    shot.visual = "A crowded dockside at dawn, cranes against a pale sky";
    shot.loc = "L2";
    one.shots = {shot, shot};
    shot.loc.reset();
    shot.visual =
        "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen "
        "seventeen eighteen nineteen twenty twentyone";
    two.shots = {shot, shot};
    // Four shots go in and three lines come out. The oldest is dropped, so the first line is the
    // second shot of position 4, and both shots of position 5 follow. The scenes are passed by
    // pointer and must outlive the call.
    auto lines = recent_shot_lines({{4, &one}, {5, &two}});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "- scene 5 [ai-image @L2] A crowded dockside at dawn, cranes against a pale sky");
    EXPECT_TRUE(lines[2].starts_with("- scene 6 [ai-image] one two"));
    // The visual has 21 words and is cut after twenty, here without the dots that a preview gets.
    EXPECT_TRUE(lines[2].ends_with(" twenty"));
}

TEST(BatchTexts, BatchMessage) {
    DirectRequest r;
    r.palette = {"ai-image"};
    r.scenes = {scene("a", 1000, 1, 0), scene("b", 1000, 1, 0), scene("c", 1000, 1, 0)};
    // With one plain footage type, no host and no ids, the answer's shape asks for three fields
    // per shot. The richer request below adds a field group for what it offers: graphics details,
    // loc and cast for the ids, and a host block.
    EXPECT_EQ(batch_message(r, {}, {0, 1}, {}),
              "Scenes 1-2, each with the time it runs for and the shots it needs:\n1. [1.0s, needs 1 shots] [0]a\n"
              "2. [1.0s, needs 1 shots] [0]b\n\nFor EACH of these 2 scenes, in the same order, return its shots.\n\n"
              "Return ONLY JSON with exactly 2 scenes in order:\n{\"scenes\": [{\"shots\": [{\"from\": number, "
              "\"footage\": string, \"visual\": string}]}]}");
    r.palette = {"motion-graphic", "figures", "chart", "timeline", "map"};
    r.host = true;
    BibleIds ids{{"L1"}, {"C1"}};
    // Positions 0 and 2 are not neighbours, so the heading lists them as "Scenes 1, 3" instead of
    // writing a range that would take in scene 2.
    auto text = batch_message(r, ids, {0, 2}, {"Act one", {"- line"}, {"3. c"}});
    EXPECT_TRUE(
        text.starts_with("Where we are in the story: Act one\n\nJust before these scenes, already on screen "
                         "(continue from it; do not repeat it):\n- line\n\nComing up next — context only, do "
                         "NOT plan these:\n3. c\n\nScenes 1, 3, each"))
        << text;
    EXPECT_TRUE(text.ends_with(
        "\"visual\": string, \"template\": string, \"icon\"?: string, \"emphasis\"?: string, \"backdrop\"?: string, "
        "\"entrance\"?: string, \"items\"?: [string], \"kicker\"?: string, \"sub\"?: string, \"chart\"?: object, "
        "\"map\"?: object, \"timeline\"?: object, \"figures\"?: object, \"loc\"?: string, \"cast\"?: [string]}], "
        "\"host\": {\"on\": boolean, \"place\"?: string, \"beats\"?: [{\"s\": number, \"pose\"?: string, \"mood\"?: "
        "string}]}}]}"))
        << text;
    // A single scene is still written as a range, "2-2". Finding it at offset 0 also shows that an
    // empty story context adds no text in front.
    EXPECT_TRUE(batch_message(r, {{}, {"C1"}}, {1}, {}).find("Scenes 2-2,") == 0);
}

TEST(BatchRequest, AttemptsAndReading) {
    auto request = std::make_shared<DirectRequest>();
    request->provider = "groq";
    request->model = "m";
    request->palette = {"ai-image"};
    request->pacing = "calm";
    for (int i = 0; i < 8; ++i) request->scenes.push_back(scene("x", 1000, 1, 0));

    int n = 0;
    // Plays one attempt after another: a refused request, an answer cut off at its length limit,
    // then a usable one. The second is complete JSON with a shot called "cut", yet the result
    // below holds "a", so the cut-off flag alone is enough to discard an answer. The third hides
    // its JSON in prose and a code fence.
    auto chat = std::make_shared<ScriptedChat>([&](const ChatCall&) -> providers::LlmResult<providers::ChatReply> {
        switch (n++) {
            case 0:
                return testing::refusal("groq returned 500: busy");
            case 1:
                return providers::ChatReply{R"({"scenes":[{"shots":[{"visual":"cut"}]}]})", {7, 0, 1}, true};
            default:
                return reply("Here you are:\n```json\n{\"scenes\": [{\"shots\": [{\"visual\": \"a\"}]}, 4]}\n```");
        }
    });
    DirectionJob job(request, {}, chat);
    DirectStats stats;
    auto r = direct_batch_request(job, {6, 7}, {}, stats);
    ASSERT_TRUE(r) << r.error().text;
    ASSERT_EQ(r->size(), 2u);
    EXPECT_EQ((*r)[0].shots[0].visual, "a");
    // The second entry of the answer is the number 4, not an object. It becomes a scene without
    // shots and keeps its place, so the scenes still line up with the positions asked for.
    EXPECT_TRUE((*r)[1].shots.empty());
    // The refused attempt counts as a call as well. This is checked before the later requests
    // because they are passed the same stats.
    EXPECT_EQ(stats.calls, 3u);
    // 7 from the cut-off answer and 10 from the scripted reply.
    EXPECT_EQ(stats.usage.promptTokens, 17u);  // the cut-off answer counts too
    auto calls = chat->calls();
    EXPECT_EQ(calls[0].temperature, 0.8f);
    EXPECT_EQ(calls[2].temperature, 0.4f);
    // 700 tokens for each of the two scenes plus 512: 1400 + 512 = 1912.
    EXPECT_EQ(calls[0].max_tokens, 1912u);
    EXPECT_EQ(calls[0].system, job.rules);

    auto never = std::make_shared<ScriptedChat>([](const ChatCall&) { return reply("```\nno\n```"); });
    DirectionJob none(request, {}, never);
    auto failed = direct_batch_request(none, {2, 6, 7}, {}, stats);
    ASSERT_FALSE(failed);
    // The message names the first and last scene of the batch, so positions 2, 6 and 7 read as 3-8
    // although the scenes between were not asked for.
    EXPECT_EQ(failed.error().text, "The director could not plan scenes 3-8");
    // A failure without stop leaves the caller free to go on, for instance with a smaller batch.
    EXPECT_FALSE(failed.error().stop);
    EXPECT_EQ(never->count(), 3u);
    // Why, for the user: the service and what to do.
    const std::string service = providers::service_label(request->provider);
    EXPECT_EQ(failed.error().why, service +
                                      "'s answers were not the plan the director asks for \u2014 try again, or "
                                      "pick another model in Settings.");
    auto endless = std::make_shared<ScriptedChat>(
        [](const ChatCall&) { return providers::ChatReply{R"({"scenes":[{"shots":[)", {}, true}; });
    DirectionJob cut(request, {}, endless);
    // Running into the length limit is told apart from an unreadable answer, since both end in the
    // same failure but the user is given a different reason.
    EXPECT_EQ(direct_batch_request(cut, {0}, {}, stats).error().why,
              service +
                  "'s answers kept running past their length limit \u2014 try again, or pick another model "
                  "in Settings.");
    auto refused =
        std::make_shared<ScriptedChat>([](const ChatCall&) { return testing::refusal("groq returned 400: bad"); });
    DirectionJob turned_down(request, {}, refused);
    // The service's own message is passed on unchanged, without the label and advice added to the
    // reasons above.
    EXPECT_EQ(direct_batch_request(turned_down, {0}, {}, stats).error().why, "groq returned 400: bad");
}

}  // namespace
}  // namespace lumarro::direction
