/*
 * Prepares a whiteboard video with two separate model tasks: one condenses the script into a short
 * brief, the other plans the drawings board by board. The brief is returned as plain text, and the
 * plan takes one through its request's brief field; no state is kept between the two. Each task
 * builds its messages from the request and hands over a reader that turns the model's JSON into a
 * value or refuses it. An error is passed on, while an answer without a usable value becomes an
 * empty result of the usual shape.
 */
#include "direction/whiteboard.hpp"

#include <algorithm>

#include "core/utf8.hpp"
#include "direction/attempts.hpp"
#include "direction/batch_run.hpp"
#include "direction/template_text.hpp"
#include "direction/text.hpp"

namespace lumarro::direction {

namespace {

constexpr std::string_view kBriefSystem =
    "You are the director of a whiteboard explainer video, reading the whole narration once before "
    "anything is drawn. You find what the video is about, the words that mean something particular "
    "in it, the one idea the video exists to land, a single visual thread that can run through it "
    "(one recurring character, object or metaphor a hand can draw simply), and the figures worth "
    "seeing written. You never rewrite the narration or add a claim. The narration may be in any "
    "language: write the idea and thread in plain English, and copy figures letter for letter in "
    "the narration's own language and script, never translated. Reply with JSON only.";
// The one slot is the script between the triple quotes; the JSON braces stay as they are, since
// they hold text.
constexpr std::string_view kBriefUser =
    "Narration:\n\"\"\"\n{}\n\"\"\"\n\nReturn ONLY JSON: {\"world\": \"what the video is about, in "
    "under ten plain English words\", \"terms\": [\"each word that could be drawn wrongly, with what "
    "it means here, such as container = steel shipping container\"], \"idea\": \"the one idea, in "
    "a sentence\", \"thread\": \"one recurring character, object or metaphor, described so it can "
    "be drawn the same way every time\", \"figures\": [\"each figure worth writing, as it is said\"]}";
// Slots in order: world, terms, idea, thread, figures. Except for the idea, each may be empty,
// which leaves its label with nothing after it.
constexpr std::string_view kBriefText =
    "World of the video: {}\nWhat words mean here: {}\nThe one idea: {}\nVisual thread: {}\nFigures "
    "to write: {}";
// Sent as it stands, without fill(). The sentence that each board says how many pictures it needs
// relies on the heading written by board_text(), so the two have to change together.
constexpr std::string_view kPlanSystem =
    "You are the director of a professional whiteboard explainer video: a hand draws on a board while "
    "a narrator speaks, and every drawing lands on the word that needs it. You compose screens the "
    "way a good infographic designer does, not a teleprompter. The viewer already hears every sentence, "
    "so the board never repeats the narration: it shows drawings, short labels, figures and charts. "
    "Times in brackets are when the voice really says those words, so pace to them: the hand needs "
    "about 3 seconds for a picture and 1 second for every 8 letters written. A screen stays up until "
    "the next thing that is not marked \"share\", so build each screen from these layouts and use "
    "a different one from the screen before. TRIO: two or three pictures side by side, each with "
    "its short label under it, for dates, stages, places or things compared; give every picture after "
    "the first \"share\": true and every label \"share\": true, right after its own picture. For "
    "\"Work began in 1900, the bridge opened in 1910, and the city took over in 1950\" that is: a "
    "picture of a shovel, its label 1900, a picture of a bridge, its label 1910, a picture of a city "
    "hall, its label 1950, on one screen. This is the layout to reach for first, because it is what "
    "makes a board look designed. TITLED: a title of two to four words first, then one big picture "
    "or chart under it, then one short label with \"share\": true. CHART: whenever a board says two "
    "or more figures that can be compared (amounts over years, before and after, two sizes such as "
    "\"A is 400 meters long, B was 269\", a ranking), draw a chart with every one of them instead "
    "of writing them; a short title just before it says what it measures. LIST: three or more names "
    "or steps as one note, separated by commas, written one under the other. BIG LINE: at most one "
    "short sentence alone on a screen, for the turning point or the closing thought; the video's "
    "last board ends on one. WORDS: a note is a label, not a sentence. Most are one to five words, "
    "such as a date, a figure with what it counts, or a headline like \"Prices rose\" or \"12% of "
    "trade stopped\". Use up to 12 words only for a big line. Never write a whole sentence of the "
    "narration, never join two facts in one note, and never leave a fragment: a label must make sense "
    "alone. Use the board's own names and key words, and fix any spelling the transcript got wrong. "
    "PICTURES: read the brief and the boards around this one, so you know what story you are drawing. "
    "A prompt names the exact thing as this story means it, because the artist sees nothing else: "
    "\"a steel shipping container\", never just \"a container\", which comes back as a kitchen tub. "
    "ONE simple object, person or symbol that stands for the idea, a plain line drawing on white, "
    "never a busy scene, landscape, crowd or anything with text in it. Write each prompt as a short "
    "drawing brief of 6 to 14 words: the subject, what it is doing, and the detail the line itself "
    "gives, because one word leaves the artist guessing. \"A farmer lifting a heavy sack onto a cart\", "
    "never \"sack\"; \"a woman holding her phone with a blank screen\", never \"phone\"; a person "
    "who comes back is named, then what they do. Pictures can be up to about 6 in every 10 things "
    "drawn, but let each script decide: a script of ideas may need fewer and a script of things and "
    "places more. Each board below says how many pictures it needs: draw that many, each a different "
    "subject. A figure, date or amount that is said always appears, as a label or on a chart. Carry "
    "the video's visual thread from board to board. The number of things follows the length of the "
    "board: about one for every 6 spoken words. Things start at least 3 words apart, a picture's "
    "own label starts 5 words after it, and anything else starts 7 words after a picture, so the "
    "hand can finish. No idea is drawn twice. Never use an icon just to fill a place: an icon must "
    "name something the line actually says. You never invent a claim, a word or a figure. The narration "
    "may be in any language: a picture's prompt is always in plain English, in standard ASCII, whatever "
    "the narration's language, while notes and chart labels are always in the narration's own language "
    "and script, never translated or transliterated. Reply with JSON only.";
// Seven slots: brief, drawn, before, after, icons, language note and boards. The first four and
// the note sit side by side with other text, so each brings its own blank line at the end. The
// field names asked for here are the ones read_plan_element() looks up; renaming one means
// changing both.
constexpr std::string_view kPlanUser =
    "{}{}{}{}Icons you may use (any other name is dropped):\n{}\n\n{}Each word below has its number. "
    "Plan every board:\n\n{}\n\nAn element's \"word\" is the number of the word it starts on; the "
    "first element of a board starts on word 0.\n\"kind\" is one of:\n- \"picture\" with \"prompt\": "
    "a short drawing brief of 6 to 14 words, one simple subject named exactly as this story means "
    "it and what it is doing, no art style\n- \"text\" with \"text\": a short label or headline of "
    "one to five words that makes sense alone, in the narration's language (a list: names between "
    "commas; a big line: up to 12 words)\n- \"icon\" with \"icon\": a name from the list\n- \"shape\" "
    "with \"shape\": arrow, circle, underline or box\n- \"chart\" with \"chart\": {\"kind\": \"bar\", "
    "\"unit\": string, \"points\": [{\"label\": string, \"value\": number}]}, 2 to 6 figures that "
    "are all said on that board\n\nReturn ONLY JSON, one entry per board, in order, every element "
    "with the field its kind needs, for example:\n{\"boards\": [{\"elements\": [{\"word\": 0, \"kind\": "
    "\"picture\", \"prompt\": \"a heavy padlock snapping shut on an iron gate\"}, {\"word\": 5, \"kind\": "
    "\"text\", \"text\": \"1859\", \"share\": true}, {\"word\": 8, \"kind\": \"picture\", \"prompt\": "
    "\"a steam ship sailing through a narrow desert canal\", \"share\": true}, {\"word\": 13, \"kind\": "
    "\"text\", \"text\": \"1869\", \"share\": true}, {\"word\": 16, \"kind\": \"text\", \"text\": "
    "\"Egypt earned\"}, {\"word\": 19, \"kind\": \"chart\", \"chart\": {\"kind\": \"bar\", \"unit\": "
    "\"B\", \"points\": [{\"label\": \"2021\", \"value\": 6.3}, {\"label\": \"2022\", \"value\": "
    "8}]}}]}]}";
constexpr std::string_view kLanguageNote =
    "These boards are not spoken in English. Write every note and chart label in the narration's "
    "own language and script, copying its spelling; only a picture's prompt is in English.\n\n";

}  // namespace

Result<WhiteboardBriefRequest> read_json(const json::Value& v, json::Tag<WhiteboardBriefRequest>) {
    WhiteboardBriefRequest out;
    json::Record r(v, "WhiteboardBriefRequest");
    r.required("provider", out.provider).required("model", out.model).required("script", out.script);
    LUM_CHECK(r.finish());
    return out;
}

// wordMs may be left out; the board then goes to numbered_words() with an empty list of times.
Result<WhiteboardBoardInput> read_json(const json::Value& v, json::Tag<WhiteboardBoardInput>) {
    WhiteboardBoardInput out;
    json::Record r(v, "WhiteboardBoardInput");
    r.required("narration", out.narration).with_default("wordMs", out.wordMs, std::vector<uint64_t>());
    LUM_CHECK(r.finish());
    return out;
}

// A text or list left out becomes empty, and whiteboard_plan_messages() then drops that section
// with its heading. The icons are the exception: their heading stays, with an empty list under it.
Result<WhiteboardPlanRequest> read_json(const json::Value& v, json::Tag<WhiteboardPlanRequest>) {
    WhiteboardPlanRequest out;
    json::Record r(v, "WhiteboardPlanRequest");
    r.required("provider", out.provider)
        .required("model", out.model)
        .required("boards", out.boards)
        .with_default("brief", out.brief, std::string())
        .with_default("drawn", out.drawn, std::vector<std::string>())
        .with_default("icons", out.icons, std::vector<std::string>())
        .with_default("before", out.before, std::string())
        .with_default("after", out.after, std::string());
    LUM_CHECK(r.finish());
    return out;
}

std::vector<providers::ChatMessage> whiteboard_brief_messages(const WhiteboardBriefRequest& request) {
    return system_and_user(std::string(kBriefSystem), fill(kBriefUser, {trim_unicode(request.script)}));
}

// Gives the filled brief, or an empty text when the model was reached but gave nothing usable. In
// contrast to generate_visuals(), each error ends the work here, whether or not it stops_work().
Result<std::string> whiteboard_brief(const WhiteboardBriefRequest& request, providers::ChatClient& chat) {
    const AttemptPlan plan{request.provider, request.model, 0.4f, 0.4f, 800};
    auto answer = ask_up_to_three_times<std::string>(
        chat, plan, whiteboard_brief_messages(request), [](const json::Value& v) -> std::optional<std::string> {
            if (!v.is_object()) return std::nullopt;
            // A missing key or a value that gives no text becomes "", so that fill() below still
            // gets its five texts.
            auto text_of = [&](std::string_view key) -> std::string {
                const json::Value* value = v.find(key);
                return value ? providers::json_trimmed_text(*value).value_or("") : "";
            };
            auto list_of = [&](std::string_view key) -> std::string {
                const json::Value* value = v.find(key);
                return value ? join(json_text_list(*value), "; ") : "";
            };
            const std::string idea = text_of("idea");
            // The idea is the one field an answer cannot do without; an answer lacking the others
            // is still taken.
            if (idea.empty()) return std::nullopt;
            // fill() takes views of these temporary strings, which live until the whole expression
            // ends. Storing the views first and calling fill() later would leave them dangling.
            return fill(kBriefText, {text_of("world"), list_of("terms"), idea, text_of("thread"), list_of("figures")});
        });
    if (!answer) return fail(std::move(answer.error().message));
    return answer->value_or("");
}

// Writes one board's heading and its numbered words; number is 1-based. A narration of 20 words
// gives "Board 1 (20 words, 3 pictures, about 4 things in all):".
std::string board_text(size_t number, const WhiteboardBoardInput& board) {
    const size_t words = providers::split_words(board.narration).size();
    // One picture for 8 words, rounded to the nearest and kept from 1 to 4: 19 words give 23 / 8 =
    // 2, 20 give 24 / 8 = 3, and from 28 words on it stays at 4.
    const size_t pictures = std::clamp<size_t>((words + 4) / 8, 1, 4);
    // One thing for 5 words, rounded down; the max keeps a board of fewer than 5 words from asking
    // for 0.
    const size_t things = std::max<size_t>(words / 5, 1);
    return fill("Board {} ({} words, {} pictures, about {} things in all):\n{}",
                {std::to_string(number), std::to_string(words), std::to_string(pictures), std::to_string(things),
                 numbered_words(board.narration, board.wordMs)});
}

std::vector<providers::ChatMessage> whiteboard_plan_messages(const WhiteboardPlanRequest& request) {
    // An empty value gives an empty text without the heading, which still fills the slot in
    // kPlanUser.
    auto section = [](std::string_view tmpl, const std::string& value) {
        return value.empty() ? std::string() : fill(tmpl, {value});
    };
    std::vector<std::string> boards;
    // One flag for the whole request: a single matching letter on one board adds the language note
    // for all of them.
    bool foreign = false;
    for (size_t i = 0; i < request.boards.size(); ++i) {
        boards.push_back(board_text(i + 1, request.boards[i]));
        // Letters below 0x250 are Latin ones, accents included, so "café" leaves the flag unset
        // while a Cyrillic "Ж" (0x416) sets it. The alphabetic test keeps out signs such as curly
        // quotes and long dashes, which lie above the limit but also occur in English.
        for (const auto& cp : code_points(request.boards[i].narration))
            foreign = foreign || (cp.c >= 0x250 && is_alphabetic(cp.c));
    }
    const std::string brief = section("The director's read of the whole video:\n{}\n\n", request.brief);
    const std::string drawn =
        section("Already drawn on earlier boards, never repeat these:\n{}\n\n", join(request.drawn, "; "));
    const std::string before = section("Just said, before these boards:\n{}\n\n", request.before);
    const std::string after = section("Coming next, after these boards:\n{}\n\n", request.after);
    // The texts must stay in the slot order of kPlanUser. When no note is needed an empty view
    // takes its place, as leaving it out would make the count wrong and fill() panic.
    return system_and_user(std::string(kPlanSystem),
                           fill(kPlanUser, {brief, drawn, before, after, join(request.icons, ", "),
                                            foreign ? kLanguageNote : std::string_view(), join(boards, "\n\n")}));
}

// Reads one element or refuses it as a whole: it needs a word number, a kind and the field that
// kind calls for. The word number is not compared with the length of the board, which is not known
// here.
std::optional<PlanElement> read_plan_element(const json::Value& element) {
    if (!element.is_object()) return std::nullopt;
    const json::Value* word = element.find("word");
    // Only a plain non-negative integer: 3.0, -1 and "3" are refused.
    if (!word || word->kind() != json::Kind::Uint) return std::nullopt;
    const json::Value* kind = element.find("kind");
    auto kind_text = kind ? providers::json_trimmed_text(*kind) : std::nullopt;
    if (!kind_text) return std::nullopt;
    PlanElement out;
    out.word = word->as_uint();
    // Lower-cased so that "Picture" or "TEXT" from the model still matches the comparisons below.
    out.kind = lower(*kind_text);
    auto text_of = [&](std::string_view key) -> std::optional<std::string> {
        const json::Value* value = element.find(key);
        return value ? providers::json_trimmed_text(*value) : std::nullopt;
    };
    // The fields are read whatever the kind is, so a picture that also has a "text" keeps both,
    // and to_json() writes both.
    out.text = text_of("text");
    out.icon = text_of("icon");
    out.shape = text_of("shape");
    out.prompt = text_of("prompt");
    out.chart = read_chart(element.find("chart"));
    const json::Value* share = element.find("share");
    // Needs a real JSON true; the text "true" or the number 1 leaves it false.
    out.share = share && share->is_bool() && share->as_bool();
    // Pairs each kind with its own field: an "icon" that has just a "text" is refused. An unknown
    // kind matches none of the five pairs and is refused too.
    const bool complete = (out.kind == "text" && out.text) || (out.kind == "icon" && out.icon) ||
                          (out.kind == "picture" && out.prompt) || (out.kind == "shape" && out.shape) ||
                          (out.kind == "chart" && out.chart);
    if (!complete) return std::nullopt;
    return out;
}

// Writes just the fields that are set: an absent one has no key instead of a null, and a missing
// "share" means false, which is also how read_plan_element() takes it.
json::Out to_json(const PlanElement& e) {
    json::Out o = json::Out::object();
    o["word"] = e.word;
    o["kind"] = e.kind;
    if (e.text) o["text"] = *e.text;
    if (e.icon) o["icon"] = *e.icon;
    if (e.shape) o["shape"] = *e.shape;
    if (e.prompt) o["prompt"] = *e.prompt;
    // Gets the object itself and not a value to assign, unlike the fields above.
    if (e.chart) write_chart(o, e.chart);
    if (e.share) o["share"] = true;
    return o;
}

// On success the array has exactly one list for each requested board, in request order. A board
// for which nothing usable came back has an empty list, so callers can match the two by index.
Result<json::Out> whiteboard_plan(const WhiteboardPlanRequest& request, providers::ChatClient& chat) {
    const size_t n = request.boards.size();
    // Without boards there is nothing to ask, so the model is not called.
    if (n == 0) return json::Out::array();
    using Boards = std::vector<std::vector<PlanElement>>;
    // The token budget grows by 420 for each board: 3 boards give 420 * 3 + 512 = 1772. From 37
    // boards on, the ceiling of 16000 applies.
    const AttemptPlan plan{request.provider, request.model, 0.5f, 0.3f,
                           static_cast<uint32_t>(std::min<size_t>(420 * n + 512, 16000))};
    auto answer = ask_up_to_three_times<Boards>(
        chat, plan, whiteboard_plan_messages(request), [&](const json::Value& v) -> std::optional<Boards> {
            const json::Value* entries = v.is_object() ? v.find("boards") : nullptr;
            if (!entries || !entries->is_array()) return std::nullopt;
            // Already has n empty boards, so entries missing at the end of the answer need no
            // handling of their own.
            Boards boards(n);
            bool any = false;
            // Entries belong to boards by position alone; those beyond the n requested are
            // ignored.
            for (size_t k = 0; k < entries->as_array().size() && k < n; ++k) {
                const json::Value& entry = entries->as_array()[k];
                const json::Value* elements = entry.is_object() ? entry.find("elements") : nullptr;
                // Skips the entry but not its place: board k stays empty and later entries keep
                // their own boards.
                if (!elements || !elements->is_array()) continue;
                // A refused element is dropped by itself, and the rest of its board is kept.
                for (const auto& element : elements->as_array())
                    if (auto read = read_plan_element(element)) boards[k].push_back(std::move(*read));
                any = any || !boards[k].empty();
            }
            // One usable element on one board is enough to accept the answer; with none at all it
            // counts as no answer.
            if (!any) return std::nullopt;
            return boards;
        });
    if (!answer) return fail(std::move(answer.error().message));
    // Without a usable answer the plan is n empty boards and not an error, so the output keeps its
    // length.
    const Boards boards = answer->value_or(Boards(n));
    json::Out out = json::Out::array();
    for (const auto& board : boards) {
        json::Out list = json::Out::array();
        for (const auto& element : board) list.push_back(to_json(element));
        out.push_back(std::move(list));
    }
    return out;
}

}  // namespace lumarro::direction
