/*
 * Builds one chat request for a whole batch of shots and turns the reply into one output entry per
 * item. The two read_json functions decode the request, revision_messages writes it out as
 * numbered prompt lines, and revise_shots sends those and reads the answer. Replies are tied to
 * items by position alone, so the order and the number of entries are preserved at each step. The
 * location ids of the bible decide both whether the prompt offers "loc" and which values of it are
 * accepted.
 */
#include "direction/shot_revision.hpp"

#include <algorithm>

#include "core/utf8.hpp"
#include "direction/attempts.hpp"
#include "direction/rules_prompt.hpp"
#include "direction/shot_reader.hpp"
#include "direction/story_bible.hpp"
#include "direction/template_text.hpp"
#include "direction/vocabulary.hpp"

namespace lumarro::direction {

namespace {

struct Revised {
    std::string visual;
    std::optional<std::string> loc;
};

using Entries = std::vector<std::optional<Revised>>;

// Quotes inside an entry are not escaped, and an empty list gives an empty text. With trimming and
// "; ", the entries " a " and "b" become "a"; "b" with their quotes.
std::string quoted_list(const std::vector<std::string>& entries, std::string_view separator, bool trimmed) {
    std::vector<std::string> quoted;
    quoted.reserve(entries.size());
    for (const auto& e : entries) quoted.push_back("\"" + std::string(trimmed ? trim_unicode(e) : e) + "\"");
    return join(quoted, separator);
}

}  // namespace

Result<ReviseItem> read_json(const json::Value& v, json::Tag<ReviseItem>) {
    ReviseItem out;
    json::Record r(v, "ReviseItem");
    r.required("footage", out.footage)
        .required("words", out.words)
        .required("narration", out.narration)
        .required("avoid", out.avoid);
    LUM_CHECK(r.finish());
    return out;
}

Result<ReviseRequest> read_json(const json::Value& v, json::Tag<ReviseRequest>) {
    ReviseRequest out;
    json::Record r(v, "ReviseRequest");
    // A missing imageStyle or cast becomes empty, while a missing bible stays absent, which later
    // leaves out both the STORY BIBLE block and the "loc" key.
    r.required("provider", out.provider)
        .required("model", out.model)
        .with_default("imageStyle", out.imageStyle, std::string())
        .optional("bible", out.bible)
        .with_default("cast", out.cast, std::vector<CastMember>())
        .required("items", out.items);
    LUM_CHECK(r.finish());
    return out;
}

std::vector<providers::ChatMessage> revision_messages(const ReviseRequest& request) {
    const BibleIds ids = bible_id_lists(request.bible);
    std::vector<std::string> lines;
    for (size_t i = 0; i < request.items.size(); ++i) {
        const ReviseItem& item = request.items[i];
        // Stock shots are asked for a query because revise_shots cuts their visual to a few words;
        // a full sentence would lose most of its meaning there.
        const std::string form =
            is_stock_footage(item.footage)
                ? std::string(stock_query_rule())
                : "one vivid sentence under 25 words: subject, setting, action, camera angle, light";
        lines.push_back(
            fill("{}. footage {}; the line: \"{}\"; on screen during: \"{}\"\n   already shown, do NOT "
                 "repeat: {}\n   visual: {}",
                 {std::to_string(i + 1), item.footage, trim_unicode(item.narration), trim_unicode(item.words),
                  quoted_list(item.avoid, "; ", true), form}));
    }
    std::string system(director_brief());
    // The bible goes in as raw text even when it does not parse; the id lists are then empty and
    // no "loc" is offered.
    if (request.bible) system += fill("\n\nSTORY BIBLE:\n{}", {*request.bible});
    const std::string_view style = trim_unicode(request.imageStyle);
    std::string user = cast_block(request.cast);
    user +=
        "These shots show a picture the video already shows elsewhere. Give each a NEW visual for the same "
        "words: a different subject, moment, detail or framing that still fits the line and the story. ";
    user += narrator_rule();
    if (!style.empty()) user += fill(" The video's look is \"{}\"; never name a style.", {style});
    user += "\n\n";
    user += join(lines, "\n");
    user += "\n\nReturn ONLY JSON with exactly ";
    user += std::to_string(request.items.size());
    user += " shots in order: {\"shots\": [{\"visual\": string";
    if (!ids.locations.empty()) user += ", \"loc\"?: string";
    user += "}]}";
    return system_and_user(std::move(system), std::move(user));
}

Result<json::Out> revise_shots(const ReviseRequest& request, providers::ChatClient& chat) {
    const size_t n = request.items.size();
    // Nothing to revise gives an empty array without asking the model.
    if (n == 0) return json::Out::array();
    const BibleIds ids = bible_id_lists(request.bible);
    const auto messages = revision_messages(request);
    // The last value grows by 90 per item on top of 512: 10 items give 1412, and from 173 items on
    // it stays at 16000.
    const AttemptPlan plan{request.provider, request.model, 0.8f, 0.5f,
                           static_cast<uint32_t>(std::min<size_t>(90 * n + 512, 16000))};
    // Only an answer without a "shots" array is rejected as a whole. A bad shot inside the array
    // costs just its own entry.
    auto answer =
        ask_up_to_three_times<Entries>(chat, plan, messages, [&](const json::Value& v) -> std::optional<Entries> {
            const json::Value* shots = v.is_object() ? v.find("shots") : nullptr;
            if (!shots || !shots->is_array()) return std::nullopt;
            Entries entries;
            for (const auto& shot : shots->as_array()) {
                // Shots beyond the number of items are ignored.
                if (entries.size() == n) break;
                std::optional<std::string> visual;
                if (shot.is_object())
                    if (const json::Value* value = shot.find("visual")) visual = providers::json_trimmed_text(*value);
                // The empty entry holds the place. If the second of three shots were skipped
                // instead, the third picture would land on the second item. Past this point the
                // shot is known to be an object.
                if (!visual) {
                    entries.emplace_back();
                    continue;
                }
                Revised revised{std::move(*visual), std::nullopt};
                // A location must equal one of the bible's ids exactly once trimmed; otherwise it
                // is dropped and the visual is kept.
                if (const json::Value* loc = shot.find("loc"))
                    if (auto text = providers::json_trimmed_text(*loc);
                        text && std::find(ids.locations.begin(), ids.locations.end(), *text) != ids.locations.end())
                        revised.loc = std::move(text);
                entries.emplace_back(std::move(revised));
            }
            // Pads a short answer with empty entries, since the output loop indexes up to n.
            entries.resize(n);
            return entries;
        });
    // An error ends the call, whereas an answer that yielded no entries becomes n nulls.
    if (!answer) return fail(std::move(answer.error().message));
    Entries entries = answer->value_or(Entries(n));
    json::Out out = json::Out::array();
    for (size_t i = 0; i < n; ++i) {
        if (!entries[i]) {
            out.push_back(nullptr);
            continue;
        }
        json::Out o = json::Out::object();
        o["visualPrompt"] =
            is_stock_footage(request.items[i].footage) ? shorten_stock_query(entries[i]->visual) : entries[i]->visual;
        if (entries[i]->loc) o["loc"] = *entries[i]->loc;
        out.push_back(std::move(o));
    }
    return out;
}

}  // namespace lumarro::direction
