/*
 * Reads a narration into a story bible held as JSON, in one request or in several ranges whose
 * partial answers are joined, and then marks scenes for graphics. story_bible sets the order:
 * reading, joining if there were parts, and last the graphics pass, which quotes the finished
 * logline and writes into the finished scene list. The model proposes how parts merge, but code
 * assembles the result, so entries it leaves out are kept and places named by sequences get their
 * new ids. A part's position in the vector, counted from 1, names its entries in both the prompt
 * and the id map, so both need the same order.
 */
#include "direction/bible_merge.hpp"

#include <algorithm>
#include <deque>
#include <map>

#include "core/utf8.hpp"
#include "direction/key_tier.hpp"
#include "direction/template_text.hpp"

namespace lumarro::direction {

namespace {

constexpr std::string_view kMergeSystem =
    "You merge the parts of a story bible that was read in pieces. The same place or the same person "
    "found in several parts becomes ONE entry with one id and one fixed visual description; different "
    "places or people stay apart. You keep descriptions concrete and visual, never invent facts the "
    "parts do not give, and use only standard ASCII. Reply with JSON only.";
// The placeholders are filled in order: number of parts, the parts' text, the optional look key
// and the optional characters key. The "part:id" form asked for in "from" has to stay the form
// that merge_prompt prints and id_map_key builds, or the model's merges would no longer be matched
// to their sources.
constexpr std::string_view kMergeUser =
    "A story bible was read in {} parts. Merge them into one.\n\n{}\nEvery entry is named \"part:id\". "
    "The same place (or person) in several parts becomes ONE entry; list in \"from\" every \"part:id\" "
    "it merges. Give the merged entries new ids L1, L2... (and C1, C2... for characters) in order "
    "of first appearance. Write one logline, tone and era for the whole video.\n\nReturn ONLY JSON: "
    "{\"logline\": string, \"tone\": string, \"era\": string{}, \"locations\": [{\"id\": \"L1\", "
    "\"name\": string, \"desc\": string, \"from\": [\"1:L2\", ...]}]{}, \"motifs\": [string]}";
constexpr std::string_view kGraphicsSystem =
    "You are the editor of a narrated documentary video, planning its graphics after reading the "
    "whole script. Between the pictures, a good editor cuts to a graphic where the narration itself "
    "gives the material: a chart where a figure is said, a map where real places are named or a journey "
    "is made, a timeline where several dates are said, and a short text card on the lines that land "
    "hardest — a reveal, a turn, a question, the last line. You only mark what a line actually says, "
    "in that line's own words; you never invent figures, places or dates. Use only standard ASCII. "
    "Reply with JSON only.";
// Filled with the logline, the first and last scene number of the window, the total and the
// numbered lines. The four kinds named here are the ones graphics_plan accepts, so a new kind has
// to be added in both places.
constexpr std::string_view kGraphicsUser =
    "The video: {}\n\nScenes {} to {} of {}:\n{}\nMark the scenes where the editor cuts to a graphic. "
    "For each, give {\"n\": scene number, \"kind\": one of chart, map, timeline, card, \"what\": "
    "...}:\n- chart: a figure that scene says - an amount, a count, a percentage, a distance. \"what\": "
    "the figure as said and what it counts, at most 6 words (\"five languages\", \"49,000 residents\"). "
    "Never a year or a date.\n- map: real cities, countries or regions that scene names. \"what\": "
    "those places. A journey to a named place (\"boarded a train to Vienna\") is a route from where "
    "the story is to there: \"Paris to Vienna\".\n- timeline: that scene says two or more dates or "
    "years. \"what\": those dates.\n- card: a phrase of 3-8 words copied exactly from that scene "
    "that lands hard - a reveal, a turn, a question, the closing line. Never a plain description, "
    "never a whole long sentence.\nCheck each scene number against the line it is on. At most one "
    "per scene; mark about one scene in three, spread through the video, and keep cards rare. Every "
    "figure worth showing deserves its chart.\n\nReturn ONLY JSON: {\"plan\": [{\"n\": number, \"kind\": "
    "string, \"what\": string}]}";

// Scenes sent per graphics request: 130 scenes make three windows, 1-60, 61-120 and 121-130.
constexpr size_t kGraphicsWindow = 60;

// One place or character as a part gives it. The id is unique only within its part, which is why
// it is always combined with the part number before being looked up.
struct BibleEntry {
    std::string id;
    std::string name;
    std::string desc;
};

// Gives the same empty string for a non-object, a missing key, a value that is not a string and a
// blank one, so callers need a single test for model output of any shape. The result is a copy and
// does not depend on the object staying alive.
std::string trimmed_or_empty(const json::Out& object, std::string_view key) {
    if (!object.is_object()) return "";
    auto it = object.find(std::string(key));
    if (it == object.end() || !it->is_string()) return "";
    return std::string(trim_unicode(it->get_ref<const std::string&>()));
}

// The pointer refers into the object itself, so it holds only while that object lives and is not
// changed.
const json::Out* member(const json::Out& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(std::string(key));
    return it == object.end() ? nullptr : &*it;
}

// A value of the wrong type counts as absent, so a malformed list in an answer is skipped instead
// of raising an error.
const json::Out* array_member(const json::Out& object, std::string_view key) {
    const json::Out* m = member(object, key);
    return m && m->is_array() ? m : nullptr;
}

// The entries of a part's list that have an id.
std::vector<BibleEntry> bible_entries(const json::Out& object, std::string_view list) {
    std::vector<BibleEntry> out;
    const json::Out* entries = array_member(object, list);
    if (!entries) return out;
    for (const auto& e : *entries) {
        std::string id = trimmed_or_empty(e, "id");
        // Without an id an entry could be neither listed in "from" nor named by a sequence, so it
        // is dropped.
        if (id.empty()) continue;
        out.push_back({std::move(id), trimmed_or_empty(e, "name"), trimmed_or_empty(e, "desc")});
    }
    return out;
}

using IdMap = std::map<std::string, std::string>;

// "locations|2:L3": the entry L3 of the second part.
std::string id_map_key(std::string_view list, size_t part, std::string_view id) {
    return fill("{}|{}:{}", {list, std::to_string(part), id});
}

json::Out entry_json(const std::string& id, const std::string& name, const std::string& desc) {
    return {{"id", id}, {"name", name}, {"desc", desc}};
}

// Builds the final list in two passes and records in ids which new id each source entry became.
// The model's merged entries come first, then the source entries that none of them claimed.
// Without a merged answer the second pass alone does the work: L1 and L2 from part 1 and L1 from
// part 2 become L1, L2 and L3, with nothing joined.
json::Out merged_list(const std::vector<BiblePart>& parts, const std::optional<json::Out>& merged,
                      const std::string& list, char letter, IdMap& ids) {
    json::Out out = json::Out::array();
    // The number comes from the current size of the list, so an id must be taken just before its
    // entry is appended; taking two in a row would give the same id twice.
    auto next_id = [&] { return std::string(1, letter) + std::to_string(out.size() + 1); };
    if (merged)
        if (const json::Out* entries = array_member(*merged, list)) {
            for (const auto& e : *entries) {
                // The id the model wrote is ignored and the entry is numbered by position, which
                // keeps ids consecutive and leaves no clash with the entries added afterwards.
                const std::string id = next_id();
                if (const json::Out* from = array_member(e, "from"))
                    for (const auto& f : *from) {
                        if (!f.is_string()) continue;
                        std::string_view key = trim_unicode(f.get_ref<const std::string&>());
                        // "1:L2" is stored as "locations|1:L2", the same key id_map_key makes for
                        // entry L2 of the first part. If two merged entries claim one source, the
                        // later one takes it.
                        if (!key.empty()) ids[list + "|" + std::string(key)] = id;
                    }
                out.push_back(entry_json(id, trimmed_or_empty(e, "name"), trimmed_or_empty(e, "desc")));
            }
        }
    for (size_t p = 0; p < parts.size(); ++p) {
        for (const auto& e : bible_entries(parts[p].object, list)) {
            const std::string key = id_map_key(list, p + 1, e.id);
            // Skips what the model already merged, and also a second entry with the same id inside
            // one part, since the first has just been recorded.
            if (ids.contains(key)) continue;
            const std::string id = next_id();
            ids[key] = id;
            out.push_back(entry_json(id, e.name, e.desc));
        }
    }
    return out;
}

}  // namespace

// Lists every part under its number, with entries written like "location 2:L1 Harbour: ...", and
// asks for one merged answer. Scene positions are half-open and 0-based, so a part from 40 to 80
// is shown as scenes 41-80.
std::string merge_prompt(const std::vector<BiblePart>& parts, const BibleRequest& request) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string p = std::to_string(i + 1);
        const json::Out& object = parts[i].object;
        text +=
            fill("Part {} (scenes {}-{}):\n", {p, std::to_string(parts[i].first + 1), std::to_string(parts[i].end)});
        for (std::string_view key : {"logline", "tone", "era"}) {
            std::string value = trimmed_or_empty(object, key);
            if (!value.empty()) text += fill("  {}: {}\n", {key, value});
        }
        // The look is passed on as compact JSON on one line. The replace handler substitutes
        // invalid UTF-8 in it, where the default handler would throw.
        if (const json::Out* look = member(object, "look"); look && look->is_object())
            text += fill("  look: {}\n", {look->dump(-1, ' ', false, json::Out::error_handler_t::replace)});
        for (auto [list, word] : {std::pair{"locations", "location"}, std::pair{"characters", "character"}})
            for (const auto& e : bible_entries(object, list))
                text += fill("  {} {}:{} {}: {}\n", {word, p, e.id, e.name, e.desc});
        std::vector<std::string> motifs;
        if (const json::Out* list = array_member(object, "motifs"))
            for (const auto& m : *list)
                if (m.is_string())
                    if (std::string_view t = trim_unicode(m.get_ref<const std::string&>()); !t.empty())
                        motifs.emplace_back(t);
        if (!motifs.empty()) text += fill("  motifs: {}\n", {join(motifs, "; ")});
    }
    // A look given in the request is not up for merging, so the model is asked for one only when
    // the request's is blank.
    const bool fixed_look = !trim_unicode(request.look).empty();
    return fill(
        kMergeUser,
        {std::to_string(parts.size()), text,
         fixed_look ? "" : ", \"look\": {\"palette\": string, \"lighting\": string, \"texture\": string}",
         request.characters
             ? ", \"characters\": [{\"id\": \"C1\", \"name\": string, \"desc\": string, \"from\": [\"1:C2\", ...]}]"
             : ""});
}

uint32_t merge_budget(size_t parts) {
    // Room for the answer grows with the parts but stays between 2000 and 16000 tokens: 3 parts
    // give 1952, raised to 2000; 10 parts give 5312; 40 parts give 19712, cut to 16000.
    return static_cast<uint32_t>(std::clamp<size_t>(480 * parts + 512, 2000, 16000));
}

// Works with or without a merged answer, and each key falls back to the parts on its own, so a
// partly filled answer is still used for what it has.
json::Out assemble_bible(const std::vector<BiblePart>& parts, const std::optional<json::Out>& merged,
                         const BibleRequest& request) {
    json::Out bible = json::Out::object();
    for (std::string_view key : {"logline", "tone", "era", "look"}) {
        const json::Out* value = merged ? member(*merged, key) : nullptr;
        // A JSON null counts as missing, so the first part with a real value supplies it. An empty
        // string is not null and stops the search.
        if (value && value->is_null()) value = nullptr;
        for (size_t p = 0; !value && p < parts.size(); ++p) {
            value = member(parts[p].object, key);
            if (value && value->is_null()) value = nullptr;
        }
        if (value) bible[std::string(key)] = *value;
    }
    // Filled by merged_list and read below for the sequences, so the locations must be built
    // before the sequences are rewritten.
    IdMap ids;
    bible["locations"] = merged_list(parts, merged, "locations", 'L', ids);
    if (request.characters) bible["characters"] = merged_list(parts, merged, "characters", 'C', ids);

    // A motifs array from the merge is taken whole, even when empty. Otherwise the first five
    // motifs in part order are used, repeats included.
    if (const json::Out* motifs = merged ? array_member(*merged, "motifs") : nullptr) {
        bible["motifs"] = *motifs;
    } else {
        json::Out list = json::Out::array();
        for (const auto& part : parts)
            if (const json::Out* m = array_member(part.object, "motifs"))
                for (const auto& value : *m)
                    if (list.size() < 5) list.push_back(value);
        bible["motifs"] = std::move(list);
    }
    json::Out sequences = json::Out::array();
    for (size_t p = 0; p < parts.size(); ++p) {
        // Each sequence is copied, because its "where" changes while the parts stay const. The id
        // in it belongs to its own part: "L1" in part 2 is looked up as "locations|2:L1" and may
        // become "L3". An id that no entry had turns into an empty string, so it cannot point at
        // another place that now bears that number.
        if (const json::Out* list = array_member(parts[p].object, "sequences"))
            for (json::Out sequence : *list) {
                std::string where = trimmed_or_empty(sequence, "where");
                if (!where.empty()) {
                    auto found = ids.find(id_map_key("locations", p + 1, where));
                    sequence["where"] = found == ids.end() ? std::string() : found->second;
                }
                sequences.push_back(std::move(sequence));
            }
    }
    bible["sequences"] = std::move(sequences);
    // These lists are simply joined in part order, so they follow the narration only if the parts
    // are sorted by first scene.
    for (std::string_view key : {"scenes", "chapters", "hooks"}) {
        json::Out all = json::Out::array();
        for (const auto& part : parts)
            if (const json::Out* list = array_member(part.object, key))
                for (const auto& value : *list) all.push_back(value);
        bible[std::string(key)] = std::move(all);
    }
    return bible;
}

Result<json::Out> merge_bible_parts(const std::vector<BiblePart>& parts, const BibleRequest& request,
                                    providers::ChatClient& chat, BibleTally& tally) {
    BibleAnswer answer = parse_bible_answer(chat, request.provider, request.model, std::string(kMergeSystem),
                                            merge_prompt(parts, request), merge_budget(parts.size()), tally);
    // A spent key or a failure that no retry mends ends the command; any other
    // failure only costs the model's help in joining the parts.
    if (answer.failure && answer.failure->stops_work()) return fail(std::move(answer.failure->message));
    return assemble_bible(parts, answer.object, request);
}

// Adds a "show" object to scenes of the finished bible. Nothing here fails the command: a window
// without a usable plan adds no marks, and the others still count.
void graphics_plan(json::Out& bible, const BibleRequest& request, providers::ChatClient& chat, BibleTally& tally) {
    const std::string video = trimmed_or_empty(bible, "logline");
    const size_t n = request.scenes.size();
    struct Mark {
        int64_t n;
        json::Out show;
    };
    std::vector<Mark> marks;
    for (size_t s = 0; s < n; s += kGraphicsWindow) {
        const size_t e = std::min(s + kGraphicsWindow, n);
        std::string lines;
        for (size_t p = s; p < e; ++p) {
            std::string_view text = trim_unicode(request.scenes[p]);
            // Blank scenes are left out but the numbering does not close up, so the number in an
            // answer is still the scene's position plus one.
            if (!text.empty()) lines += fill("{}. {}\n", {std::to_string(p + 1), text});
        }
        const std::string user =
            fill(kGraphicsUser, {video, std::to_string(s + 1), std::to_string(e), std::to_string(n), lines});
        // A full window of 60 scenes gets 12 * 60 + 300 = 1020 tokens, and a last window of 10
        // gets 420.
        const auto budget = static_cast<uint32_t>(std::min<size_t>(12 * (e - s) + 300, 4000));
        BibleAnswer answer = parse_bible_answer(chat, request.provider, request.model, std::string(kGraphicsSystem),
                                                user, budget, tally);
        // A spent key or a failure no retry mends fails every later window
        // the same way: the pass ends with the marks it has.
        if (answer.failure && answer.failure->stops_work()) break;
        if (!answer.object) continue;
        const json::Out* plan = array_member(*answer.object, "plan");
        if (!plan) continue;
        for (const auto& element : *plan) {
            int64_t at = 0;
            if (const json::Out* v = member(element, "n"); v && v->is_number_integer() && !v->is_number_float()) {
                // Capping before the cast keeps a huge unsigned number from turning negative.
                // Negative numbers become 0, which like a missing or fractional number lies below
                // every window and is refused by the range check.
                if (v->is_number_unsigned())
                    at = static_cast<int64_t>(std::min<uint64_t>(v->get<uint64_t>(), INT64_MAX));
                else
                    at = std::max<int64_t>(v->get<int64_t>(), 0);
            }
            const std::string kind = trimmed_or_empty(element, "kind");
            const std::string what = trimmed_or_empty(element, "what");
            const bool known = kind == "chart" || kind == "map" || kind == "timeline" || kind == "card";
            // Only scenes shown in this window may be marked: with 100 scenes the second window
            // accepts 61 to 100, so a mark numbered from 1 again is dropped instead of landing on
            // an earlier scene.
            if (at < static_cast<int64_t>(s + 1) || at > static_cast<int64_t>(e) || !known || what.empty()) continue;
            marks.push_back({at, {{"kind", kind}, {"what", what}}});
        }
    }
    if (!bible.contains("scenes")) bible["scenes"] = json::Out::array();
    json::Out& scenes = bible["scenes"];
    if (!scenes.is_array()) return;
    for (auto& mark : marks) {
        // The search starts afresh for each mark, so a second mark for a scene finds the entry the
        // first one appended. Appending can also move the elements, so no iterator is kept between
        // marks.
        auto match = std::find_if(scenes.begin(), scenes.end(), [&](const json::Out& scene) {
            const json::Out* v = member(scene, "n");
            if (!v || !v->is_number_integer()) return false;
            return v->is_number_unsigned() ? v->get<uint64_t>() == static_cast<uint64_t>(mark.n)
                                           : v->get<int64_t>() == mark.n;
        });
        if (match == scenes.end())
            scenes.push_back({{"n", mark.n}, {"show", std::move(mark.show)}});
        else if (!match->contains("show"))
            (*match)["show"] = std::move(mark.show);
    }
}

// Answers the bible together with the call count, the token usage and whether it was put together
// from parts. Any failure while reading ends the command, unlike in the graphics pass.
Result<json::Out> story_bible(const BibleRequest& request, providers::ChatClient& chat) {
    const bool any = std::any_of(request.scenes.begin(), request.scenes.end(),
                                 [](const std::string& s) { return !trim_unicode(s).empty(); });
    if (!any) return fail("There is no narration to read.");
    const TierReading reading = key_tier(request.provider, request.model);
    const std::optional<uint32_t> tpm = reading.limits ? reading.limits->tpm : std::nullopt;
    auto ranges = bible_chunks(request.scenes, reading.tier, tpm, request.model, request.characters);
    auto budget = [&](size_t scenes) {
        // For 100 scenes with characters this is 1600 + 900 + 400 = 2900 tokens; the cap of 16000
        // is reached at 919 scenes.
        return static_cast<uint32_t>(std::min<size_t>(16 * scenes + 900 + (request.characters ? 400 : 0), 16000));
    };
    const std::string system(bible_reading_system());
    BibleTally tally;
    std::optional<json::Out> bible;
    std::deque<std::pair<size_t, size_t>> queue;
    if (ranges.size() == 1) {
        auto [a, b] = ranges.front();
        BibleAnswer answer = parse_bible_answer(chat, request.provider, request.model, system,
                                                bible_schema_prompt(request, a, b, true), budget(b - a), tally);
        if (answer.failure) return fail(std::move(answer.failure->message));
        // No failure and no object means the request has to be made smaller. The ranges are then
        // planned again with the free tier and a limit of 8000 instead of the key's own reading.
        if (answer.object) {
            bible = std::move(answer.object);
        } else {
            ranges = bible_chunks(request.scenes, KeyTier::Free, 8000, request.model, request.characters);
            if (ranges.size() == 1) {
                // The smaller plan still covers everything in one range, which would repeat the
                // same request, so it is cut: 0 to 7 becomes 0 to 3 and 3 to 7.
                auto [first, end] = ranges.front();
                // Halves; a one-scene plan has no first half to read.
                const size_t m = first + (end - first) / 2;
                if (m > first) queue.emplace_back(first, m);
                queue.emplace_back(m, end);
            } else {
                queue.assign(ranges.begin(), ranges.end());
            }
        }
    } else {
        queue.assign(ranges.begin(), ranges.end());
    }
    const bool chunked = !bible;
    if (chunked) {
        std::vector<BiblePart> parts;
        while (!queue.empty()) {
            auto [a, b] = queue.front();
            queue.pop_front();
            BibleAnswer answer = parse_bible_answer(chat, request.provider, request.model, system,
                                                    bible_schema_prompt(request, a, b, false), budget(b - a), tally);
            if (answer.failure) return fail(std::move(answer.failure->message));
            if (answer.object) {
                parts.push_back({a, b, std::move(*answer.object)});
                continue;
            }
            // A single scene cannot be halved, and this check is what ends the splitting.
            if (b - a <= 1) return fail("One scene is longer than this key can send in one request.");
            const size_t m = a + (b - a) / 2;
            // The second half is pushed first so that the first half ends up at the front, and
            // reading goes on in scene order.
            queue.emplace_front(m, b);
            queue.emplace_front(a, m);
        }
        // Part numbers, new ids and the joined lists all follow this order, so it has to be
        // settled before merging.
        std::sort(parts.begin(), parts.end(), [](const BiblePart& x, const BiblePart& y) { return x.first < y.first; });
        bible = LUM_TRY(merge_bible_parts(parts, request, chat, tally));
    }
    graphics_plan(*bible, request, chat, tally);
    json::Out out = json::Out::object();
    out["bible"] = std::move(*bible);
    out["calls"] = tally.calls;
    out["chunked"] = chunked;
    out["usage"] = {{"promptTokens", tally.usage.promptTokens},
                    {"cachedTokens", tally.usage.cachedTokens},
                    {"completionTokens", tally.usage.completionTokens}};
    return out;
}

}  // namespace lumarro::direction
