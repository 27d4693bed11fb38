// A language model's answers as the director and the writers read them: a
// chat client answers every exchange with the input, and each of them (the
// scene director in plain and planning mode with a host, the story bible,
// headings, hooks, screen text, shot revision, visual prompts, the whiteboard
// brief and plan) turns it into its answer or a sentence.
#include <cstdint>
#include <memory>
#include <string>

#include "direction/bible_merge.hpp"
#include "direction/director.hpp"
#include "direction/heading_writer.hpp"
#include "direction/hook_writer.hpp"
#include "direction/screen_text.hpp"
#include "direction/shot_revision.hpp"
#include "direction/visual_prompts.hpp"
#include "direction/whiteboard.hpp"
#include "fuzz_support.hpp"

using namespace lumarro;
using namespace lumarro::direction;

namespace {

// Answers every exchange with the same text.
class EchoChat final : public providers::ChatClient {
public:
    explicit EchoChat(std::string answer) : answer_(std::move(answer)) {}
    // Ignores the request, so every batch and any repeated question within one input gets the same
    // bytes.
    providers::LlmResult<providers::ChatReply> chat(std::string_view, std::string_view,
                                                    const std::vector<providers::ChatMessage>&, float,
                                                    uint32_t) override {
        return providers::ChatReply{answer_, {}, false};
    }

private:
    std::string answer_;
};

// Only failures are examined; a successful answer passes whatever it holds, since arbitrary input
// may be read as something valid.
void check(const Result<json::Out>& answer) {
    if (!answer) fuzz::check(!answer.error().empty(), "a failed writer has a sentence");
}

// Planning switches context, host and host places together; everything else is the same in both
// modes.
DirectRequest direct_request(bool planning) {
    DirectRequest r;
    r.provider = "ollama";
    r.model = "m";
    r.palette = {"ai-image", "stock-video", "graphic", "chart", "map"};
    r.pacing = "standard";
    r.context = planning;
    r.host = planning;
    r.hostPlaces = planning;
    r.directMotion = true;
    r.directTransitions = true;
    r.cast = {{"Ada", "grey coat"}};
    // Eight words with eight start times and no note. The next scene is the opposite case, a note
    // without word times. The values are positional, so they depend on the member order of the
    // scene type.
    r.scenes.push_back({"The canal opened in 1869 and trade grew.",
                        4000,
                        3,
                        1,
                        {0, 300, 600, 900, 1200, 1500, 1800, 2100},
                        std::nullopt});
    r.scenes.push_back({"Ships came from every sea.", 3000, 2, 1, {}, std::string("show a map")});
    return r;
}

}  // namespace

// No exception is caught here, so one that escapes a writer ends the run as a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The client owns a copy of the input. The director takes the shared pointer, the writers
    // below a reference to the same client.
    auto chat = std::make_shared<EchoChat>(std::string(fuzz::as_text(data, size)));

    for (bool planning : {false, true}) check(direct_scenes(direct_request(planning), chat));

    // The cast member has an empty description here, unlike in the director's request.
    BibleRequest bible{"ollama", "m", {"The canal opened.", "Trade grew."}, "", true, {{"Ada", ""}}};
    check(story_bible(bible, *chat));

    HeadingRequest heading;
    heading.provider = "ollama";
    heading.model = "m";
    heading.style = "Bold";
    heading.text = {"Heading", 6};
    heading.kicker = HeadingSlot{"LABEL", 3};
    heading.narration = "The ship left the harbour at dawn.";
    check(write_heading(heading, *chat));

    check(write_hook(HookRequest{"ollama", "m", "Opening line.", {}, "9:16"}, *chat));
    check(convert_screen_text(ScreenTextRequest{"ollama", "m", "translate", "Hindi", "captions", {"Hello", "There"}},
                              *chat));

    ReviseRequest revise;
    revise.provider = "ollama";
    revise.model = "m";
    // The bible is JSON inside a string, fixed and valid, so only the model's answer varies.
    revise.bible = R"({"locations": [{"id": "L1"}]})";
    // One item carries a word list and the other an empty one, so both cases meet each answer.
    revise.items = {{"stock-video", "cheered", "The crowd cheered.", {"crowd"}}, {"ai-image", "room", "A room.", {}}};
    check(revise_shots(revise, *chat));

    GenerateVisualsRequest visuals{"ollama", "m", "ai-image", {"Line one.", "Line two."}, {{"Ada", "grey coat"}}, {}};
    check(generate_visuals(visuals, *chat));

    auto brief = whiteboard_brief(WhiteboardBriefRequest{"ollama", "m", "The canal opened in 1869."}, *chat);
    if (!brief) fuzz::check(!brief.error().empty(), "a failed brief has a sentence");
    // Uses a fixed request, not the brief above, so the plan reader runs even when the brief
    // fails. The five times match the five words of the line.
    WhiteboardPlanRequest plan{"ollama", "m", {{"The canal opened in 1869.", {0, 200, 400, 600, 800}}}, "", {}, {},
                               "",       ""};
    check(whiteboard_plan(plan, *chat));
    return 0;
}
