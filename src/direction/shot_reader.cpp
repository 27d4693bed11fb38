/*
 * Reads the shots and the host plan out of a language model's JSON answer, and writes the typed
 * results back as JSON. The readers forgive much: a bad optional value is dropped or replaced by a
 * default, and an object is refused only when it lacks what it cannot do without.
 * parse_directed_shot settles the footage type first, because that decides which details are read
 * and whether the visual is shortened to a search query. The to_json functions build one another's
 * parts, from scene to shot to chart, map or timeline, and mostly leave absent values out.
 */
#include "direction/shot_reader.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/utf8.hpp"
#include "direction/text.hpp"
#include "direction/vocabulary.hpp"
#include "providers/llm_chat.hpp"

namespace lumarro::direction {

using providers::json_trimmed_text;
using providers::split_words;

namespace {

// Words dropped from long stock searches: small linking words, and words about style, light and
// colour rather than the subject.
constexpr std::array<std::string_view, 60> kStockStopWords = {
    "a",      "an",         "the",     "of",         "and",        "or",       "with",        "beside",   "against",
    "on",     "in",         "at",      "into",       "onto",       "over",     "under",       "between",  "while",
    "as",     "by",         "for",     "from",       "to",         "its",      "their",       "is",       "are",
    "stays",  "appears",    "clean",   "clear",      "simple",     "graphic",  "composition", "subtle",   "soft",
    "warm",   "cool",       "muted",   "restrained", "cinematic",  "dramatic", "moody",       "vivid",    "accents",
    "accent", "highlights", "details", "tones",      "light",      "lighting", "glow",        "contrast", "navy",
    "cream",  "amber",      "teal",    "golden",     "background", "backdrop",
};

// Stands in for a missing key. It lives as long as the program, so member can return it by
// reference.
const json::Value kNull;

const json::Value& member(const json::Value& object, std::string_view key) {
    const json::Value* v = object.find(key);
    return v ? *v : kNull;
}

std::optional<std::string> trimmed(const json::Value& object, std::string_view key) {
    return json_trimmed_text(member(object, key));
}

// The trimmed text when it is one of the names.
template <size_t N>
std::optional<std::string> named(std::optional<std::string> text, const std::array<std::string_view, N>& names) {
    // The comparison is made on the text as given, so callers that accept capitals pass it through
    // lowered first.
    if (text && listed(names, *text)) return text;
    return std::nullopt;
}

std::optional<std::string> lowered(std::optional<std::string> text) {
    if (text) return lower(*text);
    return text;
}

size_t word_count(std::string_view text) { return split_words(text).size(); }

// "from" / "fromWord": a number or a numeric text, rounded and clamped.
std::optional<uint32_t> read_from_word(const json::Value& shot) {
    // "from" wins whenever the key is there. "fromWord" is not tried as a second chance when the
    // value of "from" is unusable.
    const json::Value* v = shot.find("from");
    if (!v) v = shot.find("fromWord");
    if (!v) return std::nullopt;
    std::optional<double> n;
    if (v->is_number())
        n = v->as_number();
    else if (v->is_string())
        n = parse_decimal(trim_unicode(v->as_string()));
    // The sign is tested before rounding, so -0.4 is refused rather than read as 0.
    if (!n || !std::isfinite(*n) || *n < 0) return std::nullopt;
    double r = std::round(*n);
    // Converting a double too large for uint32_t is undefined behaviour, so large values stop at
    // the maximum. Below it, 12.5 becomes 13.
    if (r >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(r);
}

std::optional<MapSpec> read_map(const json::Value& value) {
    if (!value.is_object()) return std::nullopt;
    auto kind = named(lowered(trimmed(value, "kind")), kMapKinds);
    if (!kind) return std::nullopt;
    const json::Value& places = member(value, "places");
    if (!places.is_array()) return std::nullopt;
    MapSpec map;
    map.kind = *kind;
    for (const auto& p : places.as_array()) {
        // The limit counts the places kept, so entries without text do not use up any of the
        // eight.
        if (map.places.size() == 8) break;
        if (auto t = json_trimmed_text(p)) map.places.push_back(first_chars(*t, 60));
    }
    if (map.places.empty()) return std::nullopt;
    // Only these three kinds carry numbers. For the others, values, unit and prefix are ignored
    // even when given.
    const bool figures = map.kind == "bubbles" || map.kind == "shade" || map.kind == "distance";
    if (figures) {
        const json::Value& values = member(value, "values");
        if (values.is_array()) {
            // An array with no readable number leaves an empty list, which differs from having no
            // values at all.
            map.values.emplace();
            for (const auto& v : values.as_array()) {
                if (map.values->size() == 8) break;
                if (auto n = read_number(v)) map.values->push_back(*n);
            }
        }
    }
    if (map.kind == "route") map.vehicle = named(lowered(trimmed(value, "vehicle")), kVehicles);
    map.label = capped_text(value.find("label"), 40);
    if (figures) {
        map.unit = capped_text(value.find("unit"), 12);
        map.prefix = capped_text(value.find("prefix"), 4);
    }
    return map;
}

std::optional<TimelineSpec> read_timeline(const json::Value& value) {
    if (!value.is_object()) return std::nullopt;
    const json::Value& events = member(value, "events");
    if (!events.is_array()) return std::nullopt;
    TimelineSpec timeline;
    for (const auto& e : events.as_array()) {
        if (timeline.events.size() == 6) break;
        // An event needs its "when" text. A missing label is fine and becomes empty text.
        if (!e.is_object() || !e.find("when")) continue;
        auto when = capped_text(e.find("when"), 24);
        if (!when) continue;
        timeline.events.push_back({std::move(*when), capped_text(e.find("label"), 60).value_or("")});
    }
    // One event does not make a timeline, so at least two must be left after the unusable ones are
    // skipped.
    if (timeline.events.size() < 2) return std::nullopt;
    timeline.title = capped_text(value.find("title"), 60);
    return timeline;
}

json::Value::Array first_objects(const json::Value& list, size_t n) {
    json::Value::Array out;
    if (!list.is_array()) return out;
    for (const auto& e : list.as_array()) {
        // Entries that are not objects are passed over without counting towards n.
        if (out.size() == n) break;
        if (e.is_object()) out.push_back(e);
    }
    return out;
}

std::optional<nlohmann::json> read_figures(const json::Value& value) {
    if (!value.is_object()) return std::nullopt;
    auto groups = first_objects(member(value, "groups"), 2);
    auto objects = first_objects(member(value, "objects"), 3);
    // Labels alone are not enough for a board: it needs at least one group or object.
    if (groups.empty() && objects.empty()) return std::nullopt;
    auto labels = first_objects(member(value, "labels"), 3);
    nlohmann::json board = nlohmann::json::object();
    // Goes through text to change JSON types. nlohmann::json keeps object keys sorted, so the same
    // content gives the same board whatever key order the model used.
    auto as_sorted = [](const json::Value::Array& a) { return nlohmann::json::parse(json::dump(json::Value(a))); };
    board["groups"] = as_sorted(groups);
    board["objects"] = as_sorted(objects);
    board["labels"] = as_sorted(labels);
    if (auto tag = capped_text(value.find("tag"), 28)) board["tag"] = *tag;
    // The spelling must match exactly. Any other board name is left out and the rest is kept.
    if (auto b = trimmed(value, "board"); b && (*b == "whiteboard" || *b == "paper")) board["board"] = *b;
    return board;
}

}  // namespace

// The text is trimmed before it is cut, so spaces at the front do not use up the n characters. A
// null pointer, which find gives for a missing key, yields nothing.
std::optional<std::string> capped_text(const json::Value* value, size_t n) {
    if (!value) return std::nullopt;
    auto t = json_trimmed_text(*value);
    if (!t) return std::nullopt;
    return first_chars(*t, n);
}

std::optional<double> read_number(const json::Value& value) {
    std::optional<double> n;
    if (value.is_number()) {
        n = value.as_number();
    } else if (value.is_string()) {
        std::string text(trim_unicode(value.as_string()));
        // Commas that group thousands are removed before parsing: "1,250,000" is read as 1250000.
        std::erase(text, ',');
        n = parse_decimal(text);
    }
    if (n && std::isfinite(*n)) return n;
    return std::nullopt;
}

// Needs a known kind and at least one point with a readable value. Everything else is optional,
// and a bad title, unit or icon does not cost the chart.
std::optional<ChartSpec> read_chart(const json::Value* value) {
    if (!value || !value->is_object()) return std::nullopt;
    auto kind = named(lowered(trimmed(*value, "kind")), kChartKinds);
    if (!kind) return std::nullopt;
    const json::Value& points = member(*value, "points");
    if (!points.is_array()) return std::nullopt;
    ChartSpec chart;
    chart.kind = *kind;
    for (const auto& p : points.as_array()) {
        if (chart.points.size() == 8) break;
        if (!p.is_object()) continue;
        auto v = read_number(member(p, "value"));
        // A point without a number is skipped, while one without a label stays with an empty
        // label.
        if (!v) continue;
        ChartPoint point{capped_text(p.find("label"), 32).value_or(""), *v, std::nullopt};
        // Only a race has a second number for each point. It stays empty when it cannot be read,
        // and the point is kept.
        if (chart.kind == "race") point.from = read_number(member(p, "from"));
        chart.points.push_back(std::move(point));
    }
    if (chart.points.empty()) return std::nullopt;
    chart.title = capped_text(value->find("title"), 60);
    chart.unit = capped_text(value->find("unit"), 12);
    chart.prefix = capped_text(value->find("prefix"), 4);
    if (chart.kind == "race") {
        const json::Value& stages = member(*value, "stages");
        if (stages.is_array()) {
            std::vector<std::string> texts;
            for (const auto& s : stages.as_array())
                if (auto t = json_trimmed_text(s)) texts.push_back(std::move(*t));
            // The two stage names are used as a pair or not at all, so one name or three leave
            // stages empty.
            if (texts.size() == 2) chart.stages.emplace(first_chars(texts[0], 16), first_chars(texts[1], 16));
        }
    } else if (chart.kind == "pictogram") {
        auto icon = trimmed(*value, "icon");
        if (icon && is_icon_name(*icon)) chart.icon = icon;
    }
    return chart;
}

// Returns nothing only when the shot is not an object or has no visual text. The palette must hold
// at least one footage type, because its first entry is the last resort for an unknown one.
std::optional<DirectedShot> parse_directed_shot(const json::Value& shot, const std::vector<std::string>& palette,
                                                const std::vector<std::string>& locations,
                                                const std::vector<std::string>& characters) {
    if (!shot.is_object()) return std::nullopt;
    auto visual = trimmed(shot, "visual");
    // "visualPrompt" and "fromWord" are the names to_json writes, so a shot it has written can be
    // read back here.
    if (!visual) visual = trimmed(shot, "visualPrompt");
    if (!visual) return std::nullopt;

    DirectedShot out;
    out.visual = std::move(*visual);
    auto footage = trimmed(shot, "footage");
    if (footage && std::find(palette.begin(), palette.end(), *footage) != palette.end()) {
        out.footage = std::move(*footage);
    } else {
        // An unknown or missing footage falls back to the first type in the palette that is not a
        // graphic, since a graphic would need details this shot may not have.
        auto plain = std::find_if(palette.begin(), palette.end(), [](const auto& k) { return !is_graphic_footage(k); });
        out.footage = plain != palette.end() ? *plain : palette.front();
    }

    const json::Value& weight = member(shot, "weight");
    // A weight given as text is not parsed and counts as 1, as do zero and negative numbers. Of
    // the rest, 25 becomes 10 and 0.02 becomes 0.1.
    double w = weight.is_number() ? weight.as_number() : 1.0;
    if (!std::isfinite(w) || w <= 0) w = 1.0;
    out.weight = std::min(10.0, std::max(0.1, w));

    out.from = read_from_word(shot);
    out.templ = named(trimmed(shot, "template"), kTemplateNames);

    // These details are read for motion graphics only, and for other footage they stay empty even
    // when the model sent them.
    if (out.footage == "motion-graphic") {
        auto icon = trimmed(shot, "icon");
        if (icon && is_icon_name(*icon)) out.icon = std::move(icon);
        out.backdrop = named(trimmed(shot, "backdrop"), kBackdropNames);
        out.entrance = named(trimmed(shot, "entrance"), kEntranceNames);
        out.emphasis = capped_text(shot.find("emphasis"), 40);
        out.kicker = capped_text(shot.find("kicker"), 32);
        // Words are counted after the cut to 32 characters. A kicker of five words or more is
        // dropped whole rather than shortened, and sub is treated the same way at fifteen.
        if (out.kicker && word_count(*out.kicker) >= 5) out.kicker.reset();
        out.sub = capped_text(shot.find("sub"), 90);
        if (out.sub && word_count(*out.sub) >= 15) out.sub.reset();
        const json::Value& items = member(shot, "items");
        if (items.is_array()) {
            std::vector<std::string> texts;
            for (const auto& item : items.as_array()) {
                if (texts.size() == 4) break;
                if (auto t = json_trimmed_text(item)) texts.push_back(first_chars(*t, 48));
            }
            // A list of one item is not kept as a list.
            if (texts.size() >= 2) out.items = std::move(texts);
        }
    }

    // Only the details that belong to the chosen footage are read, so a shot holds at most one of
    // these four. If they cannot be read, the field stays empty and the footage is unchanged.
    if (out.footage == "chart")
        out.chart = read_chart(shot.find("chart"));
    else if (out.footage == "map")
        out.map = read_map(member(shot, "map"));
    else if (out.footage == "timeline")
        out.timeline = read_timeline(member(shot, "timeline"));
    else if (out.footage == "figures")
        out.figures = read_figures(member(shot, "figures"));

    // Must come after the footage is settled: a stock library is searched with a few words, while
    // other footage keeps the full description.
    if (is_stock_footage(out.footage)) out.visual = shorten_stock_query(out.visual);

    // Motion and transition are kept as any text. They are not checked against a list here.
    out.motion = trimmed(shot, "motion");
    out.transition = trimmed(shot, "transition");
    auto loc = trimmed(shot, "loc");
    // Ids are compared exactly, and one that is not in the list is dropped.
    if (loc && std::find(locations.begin(), locations.end(), *loc) != locations.end()) out.loc = std::move(loc);
    const json::Value& cast = member(shot, "cast");
    if (cast.is_array()) {
        for (const auto& c : cast.as_array()) {
            auto id = json_trimmed_text(c);
            if (!id || std::find(characters.begin(), characters.end(), *id) == characters.end()) continue;
            // Each character is listed once, in the order first named.
            if (std::find(out.cast.begin(), out.cast.end(), *id) == out.cast.end()) out.cast.push_back(std::move(*id));
        }
    }
    return out;
}

// A plan needs a readable "on" value, and without one there is no plan at all, whatever else is
// given.
std::optional<HostPlan> read_host_plan(const json::Value& host) {
    if (!host.is_object()) return std::nullopt;
    const json::Value* on = host.find("on");
    if (!on) return std::nullopt;
    HostPlan plan;
    if (on->is_bool()) {
        plan.on = on->as_bool();
    } else if (on->is_string()) {
        std::string t = lower(trim_unicode(on->as_string()));
        // Any other text, such as "off" or "maybe", means the host is off.
        plan.on = t == "on" || t == "yes" || t == "true";
    } else {
        return std::nullopt;
    }
    plan.place = named(lowered(trimmed(host, "place")), kHostPlaces);
    const json::Value& beats = member(host, "beats");
    if (beats.is_array()) {
        for (const auto& b : beats.as_array()) {
            if (!b.is_object()) continue;
            const json::Value* s = b.find("s");
            if (!s) s = b.find("sentence");
            // Only a value stored as an unsigned integer is taken, so a sentence number given as
            // text is skipped along with its beat.
            if (!s || s->kind() != json::Kind::Uint) continue;
            uint64_t n = s->as_uint();
            if (n < 1 || n > 200) continue;
            HostBeat beat{static_cast<uint32_t>(n), named(lowered(trimmed(b, "pose")), kPoses),
                          named(lowered(trimmed(b, "mood")), kMoods)};
            // A beat with neither a known pose nor a known mood would change nothing.
            if (!beat.pose && !beat.mood) continue;
            plan.beats.push_back(std::move(beat));
        }
    }
    // The order of these steps matters. std::unique only compares neighbours, so the beats must be
    // sorted first, and the stable sort makes it keep the beat the model gave first: sentences 4,
    // 2, 4 become 2 and the first 4.
    std::stable_sort(plan.beats.begin(), plan.beats.end(),
                     [](const HostBeat& a, const HostBeat& b) { return a.sentence < b.sentence; });
    auto last = std::unique(plan.beats.begin(), plan.beats.end(),
                            [](const HostBeat& a, const HostBeat& b) { return a.sentence == b.sentence; });
    plan.beats.erase(last, plan.beats.end());
    // Cut after sorting, so the twelve earliest sentences are the ones that stay.
    if (plan.beats.size() > 12) plan.beats.resize(12);
    return plan;
}

// Reduces a long description to at most five telling words from its first clause. "A weathered
// fishing boat on the calm sea, golden light" is cut at the comma, loses "A", "on" and "the", and
// becomes "weathered fishing boat calm sea".
std::string shorten_stock_query(std::string_view query) {
    std::string_view whole = trim_unicode(query);
    // Six words or fewer without a comma already make a good query and are only trimmed. With a
    // comma, even a short one is cut: "old harbour, dawn" becomes "old harbour".
    if (split_words(query).size() <= 6 && query.find(',') == std::string_view::npos) return std::string(whole);
    // If none of these marks occurs, find_first_of gives npos and substr takes the whole text.
    std::string_view part = query.substr(0, query.find_first_of(",;:.("));
    std::vector<std::string> taken;
    for (const auto& word : split_words(part)) {
        auto cps = code_points(word);
        // Hyphens and apostrophes count as part of a word. Other marks are stripped from its ends
        // only, not from its middle.
        auto keeps = [&](const CodePoint& p) { return is_alphanumeric(p.c) || p.c == '-' || p.c == '\''; };
        size_t b = 0, e = cps.size();
        while (b < e && !keeps(cps[b])) ++b;
        while (e > b && !keeps(cps[e - 1])) --e;
        if (b == e) continue;
        // Code points carry their byte position and size, so the slice never splits a letter of
        // several bytes. For "boat" in quotes it starts at byte 1 and is 4 + 1 - 1 = 4 bytes long.
        std::string stripped = word.substr(cps[b].at, cps[e - 1].at + cps[e - 1].size - cps[b].at);
        if (listed(kStockStopWords, lower(stripped))) continue;
        taken.push_back(std::move(stripped));
        if (taken.size() == 5) break;
    }
    // Happens when the text starts with a mark or its first clause holds only stop words. The full
    // query is then used rather than an empty one.
    if (taken.empty()) return std::string(whole);
    std::string out;
    for (const auto& w : taken) {
        if (!out.empty()) out += ' ';
        out += w;
    }
    return out;
}

// ---- written forms ----------------------------------------------------------

namespace {

// JSON has no way to write infinity or NaN, so they become null.
json::Out number(double d) { return std::isfinite(d) ? json::Out(d) : json::Out(nullptr); }

template <class T>
void put(json::Out& o, const char* key, const std::optional<T>& v) {
    // An empty optional leaves the key out instead of writing null.
    if (v) o[key] = *v;
}

}  // namespace

// Unlike the other writers, this one sets the key on o itself and writes null when there is no
// chart. to_json for a shot calls it only when a chart exists, so a shot without one has no
// "chart" key.
void write_chart(json::Out& o, const std::optional<ChartSpec>& chart) {
    if (!chart) {
        o["chart"] = nullptr;
        return;
    }
    json::Out c = json::Out::object();
    c["kind"] = chart->kind;
    put(c, "title", chart->title);
    put(c, "unit", chart->unit);
    put(c, "prefix", chart->prefix);
    json::Out points = json::Out::array();
    for (const auto& p : chart->points) {
        json::Out point = json::Out::object();
        point["label"] = p.label;
        point["value"] = number(p.value);
        // "from" is written only for points that have it, which read_chart allows for a race
        // alone.
        if (p.from) point["from"] = number(*p.from);
        points.push_back(std::move(point));
    }
    c["points"] = std::move(points);
    put(c, "icon", chart->icon);
    if (chart->stages) c["stages"] = json::Out::array({chart->stages->first, chart->stages->second});
    o["chart"] = std::move(c);
}

json::Out to_json(const MapSpec& map) {
    json::Out m = json::Out::object();
    m["kind"] = map.kind;
    m["places"] = map.places;
    put(m, "label", map.label);
    // An empty list is still written as an empty array, while absent values leave the key out.
    if (map.values) {
        json::Out values = json::Out::array();
        for (double v : *map.values) values.push_back(number(v));
        m["values"] = std::move(values);
    }
    put(m, "unit", map.unit);
    put(m, "prefix", map.prefix);
    put(m, "vehicle", map.vehicle);
    return m;
}

json::Out to_json(const TimelineSpec& timeline) {
    json::Out t = json::Out::object();
    put(t, "title", timeline.title);
    json::Out events = json::Out::array();
    // The nested braces hold two key and value pairs, which the JSON library turns into one object
    // for each event.
    for (const auto& e : timeline.events) events.push_back({{"when", e.when}, {"label", e.label}});
    t["events"] = std::move(events);
    return t;
}

json::Out to_json(const DirectedShot& s) {
    json::Out o = json::Out::object();
    o["footage"] = s.footage;
    o["visualPrompt"] = s.visual;
    o["weight"] = number(s.weight);
    put(o, "fromWord", s.from);
    put(o, "motion", s.motion);
    put(o, "transition", s.transition);
    put(o, "template", s.templ);
    put(o, "icon", s.icon);
    put(o, "emphasis", s.emphasis);
    put(o, "backdrop", s.backdrop);
    put(o, "entrance", s.entrance);
    put(o, "items", s.items);
    put(o, "kicker", s.kicker);
    put(o, "sub", s.sub);
    if (s.chart) write_chart(o, s.chart);
    if (s.map) o["map"] = to_json(*s.map);
    if (s.timeline) o["timeline"] = to_json(*s.timeline);
    // Parsed back from its text, so the board keeps its sorted keys.
    if (s.figures) o["figures"] = json::Out::parse(s.figures->dump());
    put(o, "loc", s.loc);
    // An empty cast is left out, the same as a cast that was never given.
    if (!s.cast.empty()) o["cast"] = s.cast;
    return o;
}

json::Out to_json(const HostPlan& h) {
    json::Out o = json::Out::object();
    o["on"] = h.on;
    put(o, "place", h.place);
    // The array is written even when there are no beats.
    json::Out beats = json::Out::array();
    for (const auto& b : h.beats) {
        json::Out beat = json::Out::object();
        beat["sentence"] = b.sentence;
        put(beat, "pose", b.pose);
        put(beat, "mood", b.mood);
        beats.push_back(std::move(beat));
    }
    o["beats"] = std::move(beats);
    return o;
}

json::Out to_json(const DirectedScene& scene) {
    json::Out o = json::Out::object();
    json::Out shots = json::Out::array();
    for (const auto& s : scene.shots) shots.push_back(to_json(s));
    o["shots"] = std::move(shots);
    // No "host" key means the scene has no plan, which differs from a plan whose "on" is false.
    if (scene.host) o["host"] = to_json(*scene.host);
    return o;
}

}  // namespace lumarro::direction
