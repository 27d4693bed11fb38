#pragma once
// The whiteboard ("doodle") explainer writers: the brief, a reading of the
// whole narration before anything is drawn (what the video is about, the
// words that mean something particular, the one idea, a visual thread and
// the figures to write), and the plan of each board: pictures, labels,
// icons, shapes and bar charts, each on the word where the hand starts it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "direction/shot_reader.hpp"
#include "json/read.hpp"
#include "json/value.hpp"
#include "providers/llm_chat.hpp"

namespace lumarro::direction {

struct WhiteboardBriefRequest {
    std::string provider;
    std::string model;
    std::string script;
};

struct WhiteboardBoardInput {
    std::string narration;
    std::vector<uint64_t> wordMs;
};

struct WhiteboardPlanRequest {
    std::string provider;
    std::string model;
    std::vector<WhiteboardBoardInput> boards;
    std::string brief;
    std::vector<std::string> drawn;
    std::vector<std::string> icons;
    std::string before;
    std::string after;
};

Result<WhiteboardBriefRequest> read_json(const json::Value& v, json::Tag<WhiteboardBriefRequest>);
Result<WhiteboardBoardInput> read_json(const json::Value& v, json::Tag<WhiteboardBoardInput>);
Result<WhiteboardPlanRequest> read_json(const json::Value& v, json::Tag<WhiteboardPlanRequest>);

std::vector<providers::ChatMessage> whiteboard_brief_messages(const WhiteboardBriefRequest& request);
// The five labelled lines, or the empty text after three unusable answers.
Result<std::string> whiteboard_brief(const WhiteboardBriefRequest& request, providers::ChatClient& chat);

// One element of a board's plan.
struct PlanElement {
    uint64_t word = 0;
    std::string kind;
    std::optional<std::string> text;
    std::optional<std::string> icon;
    std::optional<std::string> shape;
    std::optional<std::string> prompt;
    std::optional<ChartSpec> chart;
    bool share = false;
};

// "Board {} ({} words, {} pictures, about {} things in all):\n..." for the board at this 1-based position.
std::string board_text(size_t number, const WhiteboardBoardInput& board);
std::vector<providers::ChatMessage> whiteboard_plan_messages(const WhiteboardPlanRequest& request);
// An element of the model's answer; none when it is rejected.
std::optional<PlanElement> read_plan_element(const json::Value& element);
json::Out to_json(const PlanElement& element);
// One element list per board, in board order.
Result<json::Out> whiteboard_plan(const WhiteboardPlanRequest& request, providers::ChatClient& chat);

}  // namespace lumarro::direction
