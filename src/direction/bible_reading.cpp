/*
 * Builds the messages of a story-bible request and carries them through the model until there is a
 * JSON object or a reason to stop. bible_reading_system and bible_schema_prompt supply the two
 * texts, and parse_bible_answer sends them and sorts the reply into one of three outcomes: an
 * object, too large, or a failure. The caller's BibleTally is added to and not reset, so one tally
 * can span many requests. Scenes are counted from 0 in BibleRequest but from 1 in the prompt. An
 * answer is checked for being an object, not for the fields inside it.
 */
#include "direction/bible_reading.hpp"

#include "core/utf8.hpp"
#include "direction/template_text.hpp"

namespace lumarro::direction {

namespace {

constexpr std::string_view kReadingSystem =
    "You are the script supervisor of a narrated video. You read the whole narration once, before "
    "any shot is planned, and write the story bible the editor keeps to: what the story is, where "
    "it happens, who is in it, and how it divides into stretches of place, time and mood. You never "
    "rewrite, summarise into new claims, or comment on the narration. Locations and characters get "
    "a fixed visual description that stays the same in every shot: concrete things a camera sees "
    "(architecture, materials, landscape, light; age, build, face, hair, clothing), never events "
    "or feelings. Anything you quote must be copied exactly from the narration. Use only standard "
    "ASCII. Reply with JSON only.";
// The slots are filled by position in bible_schema_prompt, so a slot added or moved here needs the
// same change in the argument list there. The look and characters slots stand directly before the
// next "- " because their texts bring their own line end; an empty characters text therefore
// leaves no blank line.
constexpr std::string_view kSchema =
    "Here is {}:\n{}\n\nWrite the story bible for these scenes.\n- \"logline\": one sentence: what "
    "the video is about.\n- \"tone\": 2-5 words.\n- \"era\": when and where it is set, a few words.\n{}- "
    "\"locations\": the places shown more than once or dwelt on, at most 12, each {\"id\": \"L1\", "
    "\"L2\"..., \"name\": 2-4 words, \"desc\": its fixed look in at most 20 words}.\n{}- \"motifs\": "
    "up to 5 recurring visual motifs, a few words each.\n- \"sequences\": the scenes divided into "
    "stretches that share a place, a time and a beat, in order, covering every scene from {} to {} "
    "exactly once with no gaps or overlaps, usually 3-25 scenes each. Each {\"from\": n, \"to\": "
    "n, \"beat\": one of {}, \"where\": a location id or \"\", \"time\": e.g. day, night, dawn, 1962, "
    "\"mood\": at most 6 words, \"mix\": the subjects its pictures mostly show, at most 8 words}.\n- "
    "\"scenes\": [{\"n\": n, \"role\": one of {}}] for every scene.\n- \"chapters\": {}; each {\"from\": "
    "n, \"title\": 2-6 words copied exactly from that scene's narration}.\n- \"hooks\": up to 3 lines "
    "that would make a viewer keep watching, each {\"n\": n, \"quote\": 3-15 words copied exactly "
    "from scene n, \"why\": a few words}.\n\nReturn ONLY JSON: {\"logline\": string, \"tone\": string, "
    "\"era\": string{}, \"locations\": [...]{}, \"motifs\": [...], \"sequences\": [...], \"scenes\": "
    "[...], \"chapters\": [...], \"hooks\": [...]}";
constexpr std::string_view kCharactersLine =
    "- \"characters\": the people the story follows (named, or a clear role such as \"the captain\"), "
    "at most 8, each {\"id\": \"C1\", \"C2\"..., \"name\": exactly as the narration calls them, \"desc\": "
    "their fixed look in at most 20 words: age, build, face, hair, clothing}. Only people; never "
    "the narrator.{}\n";
constexpr std::string_view kCastPart =
    " These characters are already set up: keep their names and looks exactly and give them the first "
    "ids, adding a look where none is given:\n{}\n";
constexpr std::string_view kFixedLook =
    "The look is fixed by the chosen style: {}. Do not invent another and do not return a \"look\".\n";
// Used as it stands, with no slot to fill, when the request has no look; kFixedLook takes its
// place otherwise. The "look" key in the closing JSON outline has to follow the same choice.
constexpr std::string_view kAskLook =
    "- \"look\": {\"palette\": a few colours, \"lighting\": a few words, \"texture\": a few words} "
    "for the whole video.\n";

constexpr std::string_view kBeats = "setup, rising, turn, climax, resolution, aside";
constexpr std::string_view kRoles =
    "opening, chapter-start, build, reveal, stat, place, timeline, quote, person, climax, outro";

// The three builders below each set one field of BibleAnswer and leave the others at their
// defaults, so a caller can tell the outcomes apart by which field is set.
BibleAnswer object_answer(json::Out object) {
    BibleAnswer a;
    a.object = std::move(object);
    return a;
}

BibleAnswer too_large_answer() {
    BibleAnswer a;
    a.too_large = true;
    return a;
}

BibleAnswer failed_answer(providers::LlmError error) {
    BibleAnswer a;
    a.failure = std::move(error);
    return a;
}

}  // namespace

// The provider, model and scenes must be present, while look, characters and cast fall back to
// their defaults. The result of finish() is checked before the record is handed on, so a request
// with a reading error does not get through.
Result<BibleRequest> read_json(const json::Value& v, json::Tag<BibleRequest>) {
    BibleRequest out;
    json::Record r(v, "BibleRequest");
    r.required("provider", out.provider)
        .required("model", out.model)
        .required("scenes", out.scenes)
        .with_default("look", out.look, std::string())
        .with_default("characters", out.characters, false)
        .with_default("cast", out.cast, std::vector<CastMember>());
    LUM_CHECK(r.finish());
    return out;
}

std::string_view bible_reading_system() { return kReadingSystem; }

// Describes the range, lists its scenes, then adds the look and character rules that fit the
// request. The range is half-open and counted from 0: first 60 and end 120 become "scenes 61-120".
// With `whole` the text always says "scenes 1-{end}", so it is right only for a range that starts
// at 0.
std::string bible_schema_prompt(const BibleRequest& request, size_t first, size_t end, bool whole) {
    const std::string last = std::to_string(end);
    const std::string description =
        whole ? fill("the whole narration, scenes 1-{}, one numbered line per scene", {last})
              : fill("scenes {}-{} of {} (one part of a longer script), one numbered line per scene",
                     {std::to_string(first + 1), last, std::to_string(request.scenes.size())});
    std::vector<std::string> lines;
    // Blank scenes are left out of the list, but the others keep their own numbers: if scene 2 is
    // blank, the list runs 1, 3, 4. The numbers in the model's answer therefore still point at
    // positions in request.scenes.
    for (size_t p = first; p < end; ++p) {
        std::string_view text = trim_unicode(request.scenes[p]);
        if (!text.empty()) lines.push_back(fill("{}. {}", {std::to_string(p + 1), text}));
    }
    const std::string_view look = trim_unicode(request.look);
    const std::string look_line = look.empty() ? std::string(kAskLook) : fill(kFixedLook, {look});
    std::string characters_line;
    // Without characters both the rule and the "characters" key of the outline are left out. Cast
    // members with a blank name are skipped, and one with a name but no description is listed by
    // name alone, which the prompt takes as a request to add a look.
    if (request.characters) {
        std::vector<std::string> cast_lines;
        for (const auto& member : request.cast) {
            std::string_view name = trim_unicode(member.name);
            if (name.empty()) continue;
            std::string_view description_text = trim_unicode(member.description);
            cast_lines.push_back(description_text.empty() ? fill("  - {}", {name})
                                                          : fill("  - {}: {}", {name, description_text}));
        }
        const std::string cast_part = cast_lines.empty() ? std::string() : fill(kCastPart, {join(cast_lines, "\n")});
        characters_line = fill(kCharactersLine, {cast_part});
    }
    const std::string_view chapters =
        whole ? "where each chapter starts, about one every 25-50 scenes, the first at scene 1"
              : "where a new chapter starts among these scenes, about one every 25-50 scenes, if any";
    // The last two arguments extend the JSON outline and test the same conditions as the look and
    // character lines above, so that the rules and the outline ask for the same keys.
    return fill(kSchema, {description, join(lines, "\n"), look_line, characters_line, std::to_string(first + 1), last,
                          kBeats, kRoles, chapters, look.empty() ? ", \"look\": {...}" : "",
                          request.characters ? ", \"characters\": [...]" : ""});
}

// Each pass through the loop ends in a return or in another attempt. An error from the last
// attempt is returned as it is; an unreadable last reply falls out of the loop to the general
// message at the end.
BibleAnswer parse_bible_answer(providers::ChatClient& chat, std::string_view provider, std::string_view model,
                               const std::string& system, const std::string& user, uint32_t max_tokens,
                               BibleTally& tally) {
    const std::vector<providers::ChatMessage> messages = {{"system", system}, {"user", user}};
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // Counted before the call, so attempts that fail are part of the total.
        tally.calls += 1;
        auto reply = chat.chat(provider, model, messages, attempt == 1 ? 0.4f : 0.2f, max_tokens);
        if (!reply) {
            // Tested before the retry rule, because sending the same text again would not make it
            // smaller; the caller has to send fewer scenes.
            if (reply.error().too_large) return too_large_answer();
            if (reply.error().stops_work() || attempt == 3) return failed_answer(std::move(reply.error()));
            continue;
        }
        // Added before the reply is judged, so that replies which are cut off or cannot be read
        // still count towards the tokens used.
        tally.usage.promptTokens += reply->usage.promptTokens;
        tally.usage.cachedTokens += reply->usage.cachedTokens;
        tally.usage.completionTokens += reply->usage.completionTokens;
        if (reply->truncated) return too_large_answer();
        auto value = json::parse(providers::extract_json_object(reply->content));
        // Valid JSON of another kind, such as an array, counts as unreadable and leads to the next
        // attempt.
        if (value && value->is_object()) return object_answer(json::to_json(*value));
    }
    return failed_answer(providers::LlmError{"The story bible could not be read from the model's answer."});
}

}  // namespace lumarro::direction
