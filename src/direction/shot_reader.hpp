#pragma once
// The directed shot reader: turns the shot and host objects of a director's
// answer into shots and host plans, reads the graphic records a shot may
// carry (chart, map, timeline, figures board), and writes them back as the
// JSON objects the interface receives. The readers never fail and never ask
// again: they keep what they can use (texts trimmed and cut to fixed lengths,
// names checked against fixed lists, numbers clamped) and drop the rest.
// Also the helpers other writers share: the stock-query shortener, the capped
// text reader and the number reader.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/value.hpp"

namespace lumarro::direction {

struct ChartPoint {
    std::string label;
    double value = 0;
    std::optional<double> from;  // race charts only
};

struct ChartSpec {
    std::string kind;
    std::optional<std::string> title;
    std::optional<std::string> unit;
    std::optional<std::string> prefix;
    std::vector<ChartPoint> points;                             // 1 to 8
    std::optional<std::string> icon;                            // pictogram only
    std::optional<std::pair<std::string, std::string>> stages;  // race only
};

struct MapSpec {
    std::string kind;
    std::vector<std::string> places;  // 1 to 8
    std::optional<std::string> label;
    std::optional<std::vector<double>> values;  // bubbles, shade, distance
    std::optional<std::string> unit;
    std::optional<std::string> prefix;
    std::optional<std::string> vehicle;  // route only
};

struct TimelineEvent {
    std::string when;
    std::string label;
};

struct TimelineSpec {
    std::optional<std::string> title;
    std::vector<TimelineEvent> events;  // 2 to 6
};

struct DirectedShot {
    std::string footage;
    std::string visual;
    double weight = 1;
    std::optional<uint32_t> from;  // the word it comes on screen at
    std::optional<std::string> motion;
    std::optional<std::string> transition;
    std::optional<std::string> templ;
    std::optional<std::string> icon;
    std::optional<std::string> emphasis;
    std::optional<std::string> backdrop;
    std::optional<std::string> entrance;
    std::optional<std::vector<std::string>> items;
    std::optional<std::string> kicker;
    std::optional<std::string> sub;
    std::optional<ChartSpec> chart;
    std::optional<MapSpec> map;
    std::optional<TimelineSpec> timeline;
    std::optional<nlohmann::json> figures;  // the board object, keys sorted
    std::optional<std::string> loc;
    std::vector<std::string> cast;
};

struct HostBeat {
    uint32_t sentence = 1;  // 1 to 200
    std::optional<std::string> pose;
    std::optional<std::string> mood;
};

struct HostPlan {
    bool on = false;
    std::optional<std::string> place;
    std::vector<HostBeat> beats;  // ascending sentences, at most 12
};

// The plan of one scene; planned when it has shots.
struct DirectedScene {
    std::vector<DirectedShot> shots;
    std::optional<HostPlan> host;
};

// One shot of an answer, for a palette that is not empty and the story
// bible's location and character ids; none when it is unusable.
std::optional<DirectedShot> parse_directed_shot(const json::Value& shot, const std::vector<std::string>& palette,
                                                const std::vector<std::string>& locations,
                                                const std::vector<std::string>& characters);
std::optional<HostPlan> read_host_plan(const json::Value& host);
std::optional<ChartSpec> read_chart(const json::Value* value);

// A stock search query of at most five plain words.
std::string shorten_stock_query(std::string_view query);
// The trimmed text cut to its first n characters; none for no text.
std::optional<std::string> capped_text(const json::Value* value, size_t n);
// A finite number, or a text that reads as one once trimmed and without ",".
std::optional<double> read_number(const json::Value& value);

// The written forms.
json::Out to_json(const DirectedShot& shot);
json::Out to_json(const HostPlan& host);
json::Out to_json(const DirectedScene& scene);
json::Out to_json(const MapSpec& map);
json::Out to_json(const TimelineSpec& timeline);
// Writes the key "chart" into an object: the chart, or null without one.
void write_chart(json::Out& object, const std::optional<ChartSpec>& chart);

}  // namespace lumarro::direction
