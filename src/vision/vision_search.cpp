/*
 * Asks a vision model where the things named in a narration appear in library pictures, and
 * returns their boxes as fractions of each picture. find_things picks a provider with a stored
 * key, sends the pictures in batches with numbered labels, and files the reply by those numbers.
 * read_vision_answer drops malformed entries one by one, and vision_box converts the provider's
 * coordinate order to left, top, right, bottom. Each requested item ends up either in the results
 * or in the missed list, unless the whole call fails. The key is held in plain text during the
 * requests and wiped before returning.
 */
#include "vision/vision_search.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "core/log.hpp"
#include "core/utf8.hpp"
#include "keychain/credential_store.hpp"
#include "keychain/keys.hpp"
#include "providers/llm_chat.hpp"
#include "refs/reference_images.hpp"
#include "thumbs/thumbs.hpp"

namespace lumarro::vision {

namespace {

constexpr std::string_view kVisionSearchLog = "lumarro_lib::providers::vision";
constexpr int kPictureBox = 384;
constexpr int kPictureQuality = 80;

// The member names in the sample answer are the ones read_vision_answer looks up, so the two have
// to change together.
constexpr std::string_view kInstruction =
    "You find things in pictures for a video editor, so the camera can move to what is being said. For each "
    "picture you get its number, the narration said over it and the description it was made from. Find the main "
    "things that the narration or the description names and that can really be seen in the picture: people, "
    "objects, places. For each, give the word the narration uses for it when it uses one (otherwise the "
    "description's word), and its box. Also box every person or face that can be seen, named or not (the "
    "description's word, else \"person\"), so words put on the screen can keep clear of them. At most 6 things per "
    "picture. Answer JSON only: {\"pictures\":[{\"n\":<number>,\"things\":[{\"label\":\"<word>\",\"box_2d\":"
    "[ymin,xmin,ymax,xmax]}]}]} with every coordinate normalised to 0-1000. Leave out a thing you cannot see; "
    "never guess a place for it. List every picture, with an empty list when nothing named can be seen.";
// Must occur word for word in kInstruction: vision_instruction searches for it, and
// std::string::replace throws if the search finds nothing.
constexpr std::string_view kTopFirstPiece = "[ymin,xmin,ymax,xmax]}]}]} with every coordinate normalised to 0-1000";
constexpr std::string_view kLeftFirstPiece =
    "[x1,y1,x2,y2]}]}]}, x from the left edge and y from the top edge, each from 0 to 1000";

// `row` points into the static table of vision_providers, so it stays valid. `key` is the secret
// itself; whoever holds a Chosen has to wipe it.
struct Chosen {
    const VisionProvider* row = nullptr;
    std::string model;
    std::string key;
};

// The preferred provider wins only if its key can be read. An unknown name or a missing key falls
// through to the first table row with a key, which uses its own default model and ignores the
// requested one.
Result<Chosen> pick_vision_provider(const VisionRequest& request) {
    const auto& rows = vision_providers();
    const VisionProvider* row = nullptr;
    std::string model;
    if (request.prefer) {
        for (const auto& r : rows) {
            if (r.name != *request.prefer) continue;
            // This read only tests that a key exists, so the copy is wiped at once; the chosen
            // row's key is read again at the end.
            if (auto key = keychain::read_secret(r.key_name)) {
                keychain::wipe(*key);
                row = &r;
                // A model that isn't in the row's list is replaced by the default without an
                // error.
                const bool accepted =
                    request.model && std::find(r.models.begin(), r.models.end(), *request.model) != r.models.end();
                model = accepted ? *request.model : std::string(r.default_model);
            }
        }
    }
    for (size_t i = 0; !row && i < rows.size(); ++i) {
        if (auto key = keychain::read_secret(rows[i].key_name)) {
            keychain::wipe(*key);
            row = &rows[i];
            model = std::string(rows[i].default_model);
        }
    }
    if (!row) return fail("Finding things in pictures needs a Gemini, Groq or OpenAI key \u2014 add one in Settings.");
    auto key = LUM_TRY(keychain::read_secret(row->key_name));
    return Chosen{row, std::move(model), std::move(key)};
}

// "n": a non-negative whole number, or a text of decimal digits (one "+" allowed).
std::optional<uint64_t> picture_number(const json::Value& n) {
    if (n.kind() == json::Kind::Uint) return n.as_uint();
    if (!n.is_string()) return std::nullopt;
    std::string_view t = trim_unicode(n.as_string());
    // std::from_chars doesn't accept a leading plus, so it is taken off first: " +3 " reads as 3,
    // while "+" alone is left empty and refused.
    if (t.starts_with('+')) t.remove_prefix(1);
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Digits too large for 64 bits are refused here rather than wrapped.
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return value;
}

// The shortest decimal form that reads back as the same 32-bit float.
json::Out float_json(float f) {
    // Widening 0.1f directly would print as 0.10000000149011612; going through its short text
    // gives 0.1.
    const std::string text = fmt::format("{}", f);
    return json::Out(std::strtod(text.c_str(), nullptr));
}

// One picture that really went into a request. Its position in the batch's vector is the number
// the model sees, `item` is its index in the request, and the size is the decoded one, before
// fitting.
struct Sent {
    size_t item;
    uint64_t width;
    uint64_t height;
};

}  // namespace

Result<VisionItem> read_json(const json::Value& v, json::Tag<VisionItem>) {
    VisionItem out;
    json::Record r(v, "VisionItem");
    r.required("id", out.id)
        .required("path", out.path)
        .with_default("line", out.line, std::string())
        .with_default("prompt", out.prompt, std::string());
    LUM_CHECK(r.finish());
    return out;
}

Result<VisionRequest> read_json(const json::Value& v, json::Tag<VisionRequest>) {
    VisionRequest out;
    json::Record r(v, "VisionRequest");
    r.required("items", out.items).optional("prefer", out.prefer).optional("model", out.model);
    LUM_CHECK(r.finish());
    return out;
}

// The order of the rows is the order of fallback when no preference applies. per_request is the
// step of the batch loop and must not be 0. left_first selects both the wording of the instruction
// and the way the boxes are read, so it has to match what the model returns. Each name must also
// be known to providers::find_provider, where find_things takes the endpoint.
const std::vector<VisionProvider>& vision_providers() {
    static const std::vector<VisionProvider> rows = {
        {.name = "gemini",
         .default_model = "gemini-3.5-flash-lite",
         .models = {"gemini-3.5-flash-lite", "gemini-3.1-flash-lite", "gemini-3.5-flash", "gemini-3.8-flash"},
         .key_name = "GEMINI_API_KEY",
         .per_request = 10,
         .left_first = false},
        {.name = "groq",
         .default_model = "qwen/qwen3.8-27b",
         .models = {"qwen/qwen3.8-27b"},
         .key_name = "GROQ_API_KEY",
         .per_request = 1,
         .left_first = true},
        {.name = "openai",
         .default_model = "gpt-6-luna",
         .models = {"gpt-6-luna", "gpt-5.6-luna"},
         .key_name = "OPENAI_API_KEY",
         .per_request = 8,
         .left_first = false},
        {.name = "deepseek",
         .default_model = "deepseek-flash",
         .models = {"deepseek-flash"},
         .key_name = "DEEPSEEK_API_KEY",
         .per_request = 8,
         .left_first = false},
    };
    return rows;
}

std::string vision_instruction(bool left_first) {
    std::string text(kInstruction);
    if (left_first) text.replace(text.find(kTopFirstPiece), kTopFirstPiece.size(), kLeftFirstPiece);
    return text;
}

// Anything that isn't an object with a "pictures" array gives an empty map, which the caller
// treats as every picture missed. Markdown code fences around the JSON are stripped first.
std::map<uint64_t, std::vector<RawThing>> read_vision_answer(std::string_view text) {
    std::map<uint64_t, std::vector<RawThing>> out;
    text = trim_unicode(text);
    while (text.starts_with("```json")) text.remove_prefix(7);
    while (text.starts_with("```")) text.remove_prefix(3);
    while (text.ends_with("```")) text.remove_suffix(3);
    auto value = json::parse(trim_unicode(text));
    if (!value || !value->is_object()) return out;
    const json::Value* pictures = value->find("pictures");
    if (!pictures || !pictures->is_array()) return out;
    for (const auto& picture : pictures->as_array()) {
        if (!picture.is_object()) continue;
        const json::Value* n = picture.find("n");
        auto number = n ? picture_number(*n) : std::nullopt;
        // Without a usable number the entry can't be matched to a picture, so it is dropped and
        // that picture counts as missed.
        if (!number) continue;
        std::vector<RawThing> things;
        const json::Value* list = picture.find("things");
        // A missing or mistyped "things" leaves an empty list: the picture still counts as
        // answered.
        if (list && list->is_array()) {
            for (const auto& thing : list->as_array()) {
                if (!thing.is_object()) continue;
                const json::Value* label = thing.find("label");
                auto label_text = label ? providers::json_trimmed_text(*label) : std::nullopt;
                const json::Value* box = thing.find("box_2d");
                if (!label_text || !box || !box->is_array()) continue;
                // Elements that aren't numbers are skipped before counting, so [10,"a",20,30,40]
                // still gives four. A value outside 0 to 1000 discards the thing, but not the
                // picture.
                std::vector<double> numbers;
                for (const auto& e : box->as_array())
                    if (e.is_number()) numbers.push_back(e.as_number());
                if (numbers.size() != 4 ||
                    !std::all_of(numbers.begin(), numbers.end(), [](double d) { return d >= 0 && d <= 1000; }))
                    continue;
                things.push_back({std::move(*label_text), {numbers[0], numbers[1], numbers[2], numbers[3]}});
            }
        }
        // If a number appears twice, the later entry replaces the earlier one.
        out[*number] = std::move(things);
    }
    return out;
}

// Returns left, top, right, bottom in 0 to 1. Top-first input [100,200,500,600] gives 0.2, 0.1,
// 0.6, 0.5.
std::optional<std::array<float, 4>> vision_box(const std::array<double, 4>& b, uint64_t width, uint64_t height,
                                               bool left_first) {
    double top, left, bottom, right;
    if (!left_first) {
        top = b[0], left = b[1], bottom = b[2], right = b[3];
    } else {
        left = b[0], top = b[1], right = b[2], bottom = b[3];
        const auto w = static_cast<double>(width), h = static_cast<double>(height);
        // Falls back to 1 for a size of 0 × 0, so the divisions below stay defined.
        const double longer = std::max(w, h) == 0 ? 1 : std::max(w, h);
        const double shorter = std::min(w, h);
        // The largest value along the shorter axis: y for a wide picture, x for a tall one.
        const double peak = width >= height ? std::max(b[1], b[3]) : std::max(b[0], b[2]);
        // Some models measure on a square of the longer side: their values
        // along the shorter axis then stay within that axis' share.
        if (peak <= shorter / longer * 1000 + 30) {
            // For 1600 × 900 the limit above is 562.5 + 30 = 592.5. A bottom of 540 is under it
            // and becomes 540 × 1600 / 900 = 960, while x is multiplied by 1; a bottom of 800
            // would leave the box as it is. For a square picture both factors are 1.
            left *= longer / std::max(w, 1.0);
            right *= longer / std::max(w, 1.0);
            top *= longer / std::max(h, 1.0);
            bottom *= longer / std::max(h, 1.0);
        }
    }
    // Clamping is needed after the stretch: in a 1600 × 900 picture 590 becomes about 1049, which
    // ends at 1.
    auto unit = [](double v) { return std::clamp(v / 1000, 0.0, 1.0); };
    left = unit(left), top = unit(top), right = unit(right), bottom = unit(bottom);
    // Drops boxes thinner than half a percent of a side, and also reversed ones, whose difference
    // is negative.
    if (bottom - top < 0.005 || right - left < 0.005) return std::nullopt;
    return std::array<float, 4>{static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                                static_cast<float>(bottom)};
}

// Fails outright for an empty request, without a usable key, or when a provider error stops the
// work before there is a result. Other trouble costs only the pictures concerned, which are listed
// by id under "missed".
Result<json::Out> find_things(const VisionRequest& request) {
    if (request.items.empty()) return fail("no pictures to look at");
    Chosen chosen = LUM_TRY(pick_vision_provider(request));
    const VisionProvider& row = *chosen.row;
    const std::string endpoint = providers::find_provider(row.name)->endpoint;
    const std::string instruction = vision_instruction(row.left_first);
    const bool trace = [] {
        const char* v = std::getenv("LUMARRO_TRACE");
        return v && std::string_view(v) == "1";
    }();

    json::Out results = json::Out::array();
    std::vector<std::string> missed;
    std::set<size_t> done;  // items in results or missed
    // Registering through `done` keeps an item from being listed twice, or as missed after it
    // already has a result.
    auto miss = [&](size_t item) {
        if (done.insert(item).second) missed.push_back(request.items[item].id);
    };
    uint32_t prompt_tokens = 0;

    // With 25 items and 10 per request the batches are 0-9, 10-19 and 20-24.
    for (size_t start = 0; start < request.items.size(); start += row.per_request) {
        const size_t end = std::min(start + row.per_request, request.items.size());
        json::Out content = json::Out::array({{{"type", "text"}, {"text", instruction}}});
        std::vector<Sent> sent;
        for (size_t i = start; i < end; ++i) {
            const VisionItem& item = request.items[i];
            // Only pictures of the project library are read and sent.
            auto file = library_picture(item.path);
            // A refused path is passed on as the same kind of error as a failed decode, so both
            // are handled once below.
            auto picture = file ? fitted_jpeg(*file, kPictureBox, kPictureQuality)
                                : Result<FittedPicture>(std::unexpected(std::move(file).error()));
            if (!picture) {
                const std::string message = fmt::format("cannot read {}: {}", item.path, picture.error());
                log::warn(kVisionSearchLog, "vision: {}", message);
                miss(i);
                continue;
            }
            // Numbered by pictures sent, not by position in the request: if the second of three
            // can't be read, the third is "Picture 1". The lookup by k below depends on this.
            const std::string label = fmt::format("Picture {}. Narration: \"{}\". Description: \"{}\"", sent.size(),
                                                  trim_unicode(item.line), trim_unicode(item.prompt));
            content.push_back(json::Out{{"type", "text"}, {"text", label}});
            content.push_back(json::Out{{"type", "image_url"}, {"image_url", {{"url", jpeg_data_url(picture->jpeg)}}}});
            sent.push_back(Sent{i, picture->width, picture->height});
        }
        // No request is made for a batch in which no picture could be read.
        if (sent.empty()) continue;
        std::vector<nlohmann::json> messages;
        messages.push_back({{"role", "user"}, {"content", nlohmann::json(content)}});
        // The last argument grows with the batch: 10 pictures give 2500, one gives 430.
        auto reply = providers::chat_completion(messages, endpoint, row.name, chosen.model, chosen.key, 0.2f,
                                                static_cast<uint32_t>(230 * sent.size() + 200));
        if (!reply) {
            for (const auto& s : sent) miss(s.item);
            if (reply.error().stops_work()) {
                // No further batch will be tried, so the items not yet handled are marked as
                // missed as well; `done` keeps the finished ones out.
                for (size_t i = 0; i < request.items.size(); ++i) miss(i);
                // Wiped here because the return below skips the wipe at the end of the function.
                keychain::wipe(chosen.key);
                // With earlier results in hand the loop is left instead, and the caller gets a
                // partial answer.
                if (results.empty()) return fail(std::move(reply.error().message));
                log::warn(kVisionSearchLog, "vision: stopped early: {}", reply.error().message);
                break;
            }
            log::warn(kVisionSearchLog, "vision: a request failed: {}", reply.error().message);
            continue;
        }
        prompt_tokens += reply->usage.promptTokens;
        if (trace) std::fprintf(stderr, "vision %s raw: %s\n", chosen.model.c_str(), reply->content.c_str());
        const auto filed = read_vision_answer(reply->content);
        // Looking up just the numbers that were sent ignores made-up ones in the reply. A picture
        // the model left out is missed, whereas one listed with nothing found is a result with
        // empty "things".
        for (size_t k = 0; k < sent.size(); ++k) {
            auto found = filed.find(k);
            if (found == filed.end()) {
                miss(sent[k].item);
                continue;
            }
            json::Out things = json::Out::array();
            for (const auto& thing : found->second) {
                auto box = vision_box(thing.box, sent[k].width, sent[k].height, row.left_first);
                // An unusable box drops just this thing; the picture keeps its place in the
                // results.
                if (!box) continue;
                json::Out numbers = json::Out::array();
                for (float f : *box) numbers.push_back(float_json(f));
                things.push_back({{"label", thing.label}, {"box", std::move(numbers)}});
            }
            done.insert(sent[k].item);
            results.push_back({{"id", request.items[sent[k].item].id},
                               {"width", sent[k].width},
                               {"height", sent[k].height},
                               {"things", std::move(things)}});
        }
    }
    // Reached both after the last batch and after an early stop with partial results.
    keychain::wipe(chosen.key);
    json::Out answer = json::Out::object();
    answer["provider"] = row.name;
    answer["model"] = chosen.model;
    answer["results"] = std::move(results);
    answer["missed"] = std::move(missed);
    // Sums the successful requests only; a failed one adds nothing.
    answer["promptTokens"] = prompt_tokens;
    return answer;
}

}  // namespace lumarro::vision
