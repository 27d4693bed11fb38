#pragma once
// The director's request: everything the interface hands the scene director
// for one run (the model to ask, the footage kinds and pacing to plan with,
// the scenes with their narration, length, shot limits, word times and editor
// notes, and the optional story context), read from the command's `req`
// argument. The reader checks types and presence only; what a value means is
// decided where it is used.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "json/read.hpp"

namespace lumarro::direction {

// A character the user has already set up in the project.
struct CastMember {
    std::string name;
    std::string description;  // the character's look; may be empty
};

// One scene to direct.
struct DirectSceneInput {
    std::string narration;
    uint64_t durationMs = 0;
    uint32_t maxShots = 0;
    uint32_t minShots = 0;
    // When each word of the narration is spoken, in milliseconds.
    std::vector<uint64_t> wordMs;
    std::optional<std::string> note;  // the editor's note for the scene
};

// One run of consecutive scenes (0-based, `to` inclusive) with its card text.
struct SequenceCard {
    uint64_t from = 0;
    uint64_t to = 0;
    std::string card;
};

struct DirectRequest {
    std::string provider;
    std::string model;
    std::vector<std::string> palette;  // footage kinds the director may use
    std::string pacing;
    bool directMotion = false;
    bool directTransitions = false;
    std::string imageStyle;
    std::vector<DirectSceneInput> scenes;
    std::vector<CastMember> cast;
    bool context = false;              // planning mode
    std::optional<std::string> bible;  // the story bible as JSON text
    std::vector<SequenceCard> sequences;
    std::vector<std::string> before;    // lines on screen just before the first scene
    std::optional<std::string> format;  // what this video is
    bool host = false;
    bool hostPlaces = false;
};

// Readers (object or array form), found by argument-dependent lookup.
Result<CastMember> read_json(const json::Value& v, json::Tag<CastMember>);
Result<DirectSceneInput> read_json(const json::Value& v, json::Tag<DirectSceneInput>);
Result<SequenceCard> read_json(const json::Value& v, json::Tag<SequenceCard>);
Result<DirectRequest> read_json(const json::Value& v, json::Tag<DirectRequest>);

// A word-timing list: an array of non-negative integers, one per word.
Result<std::vector<uint64_t>> read_word_times(const json::Value& v);

}  // namespace lumarro::direction
