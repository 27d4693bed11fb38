/*
 * Builds the lists of image models a user can choose from, and turns ai33's JSON list into the
 * same kind of entry. list_image_models is the way in: it tries the built-in lists first and goes
 * to the network for ai33 alone. There the path runs from fetch_ai33_image_models through
 * parse_ai33_image_models to ai33_model_options, which makes one entry for each value of a model's
 * chosen parameter. The built-in tables are constant, so the state that callers share is a single
 * cache slot behind a mutex.
 */
#include "providers/images/models.hpp"

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <charconv>
#include <chrono>
#include <cmath>
#include <mutex>

#include "ass/text.hpp"
#include "core/ascii.hpp"
#include "core/clock.hpp"
#include "core/utf8.hpp"
#include "json/value.hpp"
#include "providers/endpoints.hpp"
#include "providers/http.hpp"
#include "providers/images/providers.hpp"
#include "providers/service_text.hpp"

namespace lumarro::images {

namespace {

using enum RunwareSteps;

// What a user can do about a list of models that could not be read.
constexpr std::string_view kModelListAdvice = "try again in a few minutes.";

// A field left out takes the default of RunwareModel: a row without steps_rule is one that sends
// both steps and a negative prompt, so it has to give its step count here. Rows marked Neither
// leave steps at 0, and runware_option then keeps the count out of the description. The order is
// the order shown to the user, and the first row is the default model.
constexpr RunwareModel kRunwareModels[] = {
    {.id = "bfl:5@1",
     .label = "FLUX.2 Pro",
     .description = "Black Forest Labs flagship. Keeps faces and style from up to 9 references.",
     .steps_rule = Neither,
     .max_refs = 9,
     .price = 4500},
    {.id = "bfl:flux@3-image-klein",
     .label = "FLUX 3 Klein",
     .description = "Distilled FLUX 3. Fast, cheap, reads references.",
     .steps_rule = StepsOnly,
     .steps = 16,
     .max_refs = 4,
     .price = 1490},
    {.id = "bfl:flux@3-image-klein-base",
     .label = "FLUX 3 Klein Base",
     .description = "Undistilled FLUX 3. Slower, takes a negative prompt.",
     .steps = 50,
     .max_refs = 4,
     .price = 2380},
    {.id = "runware:400@1",
     .label = "FLUX.2 Dev",
     .description = "Full FLUX.2. Slowest and most detailed.",
     .steps = 32},
    {.id = "runware:400@2",
     .label = "FLUX.2 Klein 9B",
     .description = "Distilled 9B FLUX.2. The cheapest model that reads references.",
     .steps = 4,
     .max_refs = 4,
     .price = 78},
    {.id = "runware:400@6", .label = "FLUX.2 Klein 9B KV", .description = "9B Klein, KV-cached variant.", .steps = 4},
    {.id = "runware:400@3",
     .label = "FLUX.2 Klein 9B Base",
     .description = "Undistilled 9B base. Needs more steps.",
     .steps = 28,
     .price = 338},
    {.id = "runware:400@4",
     .label = "FLUX.2 Klein 4B",
     .description = "Distilled 4B FLUX.2. Quickest FLUX.2.",
     .steps = 4,
     .max_refs = 4,
     .price = 60},
    {.id = "runware:400@5",
     .label = "FLUX.2 Klein 4B Base",
     .description = "Undistilled 4B base. Needs more steps.",
     .steps = 28,
     .price = 130},
    {.id = "runware:101@1",
     .label = "FLUX.1 Dev",
     .description = "Previous-generation FLUX, high quality.",
     .steps = 28},
    {.id = "runware:100@1", .label = "FLUX.1 Schnell", .description = "Previous-generation FLUX, fast.", .steps = 4},
    {.id = "bfl:3@1",
     .label = "FLUX.1 Kontext Pro",
     .description = "Reference-guided editing. 2 references at most.",
     .steps_rule = Neither,
     .max_refs = 2,
     .width = 1392,
     .height = 752,
     .price = 4000},
    {.id = "rundiffusion:110@101",
     .label = "Juggernaut Lightning",
     .description = "Photoreal RunDiffusion tune.",
     .steps = 5},
    {.id = "runware:97@3", .label = "HiDream-i1 Fast", .description = "HiDream, speed-tuned.", .steps = 4},
    {.id = "runware:97@2", .label = "HiDream-i1 Dev", .description = "HiDream, quality-tuned.", .steps = 28},
    {.id = "runware:z-image@turbo", .label = "Z-Image Turbo", .description = "Z-Image, few-step turbo.", .steps = 4},
    {.id = "runware:z-image@0", .label = "Z-Image", .description = "Full Z-Image.", .steps = 32},
    {.id = "runware:twinflow-z-image-turbo@0",
     .label = "TwinFlow Z-Image Turbo",
     .description = "TwinFlow turbo variant.",
     .steps = 4},
    {.id = "runware:glm-image@0",
     .label = "GLM-Image",
     .description = "GLM image model. Very high step count.",
     .steps = 100},
    {.id = "ideogram:4.5@0",
     .label = "Ideogram 4.5",
     .description = "Ideogram's newest. Clean, faithful pictures; the dearest here.",
     .steps_rule = Neither,
     .width = 1280,
     .height = 720,
     .price = 20000},
    {.id = "recraft:v4.1@flash",
     .label = "Recraft V4.1 Flash",
     .description = "Recraft's fast tier, about 4s a picture. Very cheap.",
     .steps_rule = Neither,
     .width = 1344,
     .height = 768,
     .seed = false,
     .price = 700},
    {.id = "google:2@3",
     .label = "Imagen 4 Fast",
     .description = "Google Imagen 4, speed tier.",
     .steps = 4,
     .seed = false},
    {.id = "google:4@1",
     .label = "Nano Banana",
     .description = "Gemini 2.5 Flash Image. Up to 8 references.",
     .steps_rule = Neither,
     .max_refs = 8,
     .width = 1344,
     .height = 768,
     .seed = false,
     .price = 3900},
    {.id = "google:4@3",
     .label = "Nano Banana 2",
     .description = "Gemini 3.1 Flash Image. Strong identity hold, up to 14 references.",
     .steps_rule = Neither,
     .max_refs = 14,
     .width = 1376,
     .height = 768,
     .price = 6900},
    {.id = "bytedance:5@0",
     .label = "Seedream 4.0",
     .description = "ByteDance Seedream, 2K. Up to 14 references.",
     .steps_rule = Neither,
     .max_refs = 14,
     .width = 2560,
     .height = 1440,
     .price = 3000},
    {.id = "bytedance:seedream@4.5",
     .label = "Seedream 4.5",
     .description = "ByteDance Seedream 4.5, 2K. Faces and style from up to 14 references.",
     .steps_rule = Neither,
     .max_refs = 14,
     .width = 2560,
     .height = 1440,
     .price = 4000},
    {.id = "meta:muse@image",
     .label = "Muse Image",
     .description = "Meta's reasoning image model, about 19s a picture. Up to 10 references.",
     .steps_rule = Neither,
     .max_refs = 10,
     .width = 2048,
     .height = 1152,
     .seed = false,
     .price = 1000},
    {.id = "klingai:kling-image@3",
     .label = "Kling Image 3.0",
     .description = "KlingAI image model.",
     .steps = 4,
     .seed = false},
    {.id = "xai:grok-imagine@image-pro",
     .label = "Grok Imagine Pro",
     .description = "xAI Grok Imagine, pro tier.",
     .steps = 4,
     .seed = false},
};

// One built-in entry. The views point at string literals, so rows can be copied without owning any
// text.
struct CatalogueRow {
    std::string_view id;
    std::string_view label;
    std::string_view description;
    // Dollars per 1000 pictures; left empty, the entry shows no price.
    std::optional<float> cost_per_1k = std::nullopt;
};

// The list of one service. max_refs belongs to the whole list, and image_model_catalogue copies it
// into each entry.
struct Catalogue {
    std::string_view provider;
    std::optional<uint32_t> max_refs = std::nullopt;
    std::vector<CatalogueRow> rows = {};
};

// Built on the first call and constant afterwards, so the reference stays good for the life of the
// program and may be read from several threads. The modal ids are more than names: modal_steps
// reads the number at their end, so "flux-schnell-12" asks for 12 steps. A new modal id needs such
// an ending, from 1 to 50, or it gets 4 steps.
const std::vector<Catalogue>& catalogues() {
    static const std::vector<Catalogue> lists = {
        {.provider = "modal",
         .rows = {{"flux-schnell-4", "Flux Schnell · 4 steps",
                   "Deployment default. Fastest, and what Schnell is tuned for."},
                  {"flux-schnell-8", "Flux Schnell · 8 steps", "Slightly more detail for about twice the GPU time."},
                  {"flux-schnell-12", "Flux Schnell · 12 steps",
                   "Diminishing returns — use only if 8 steps looks soft."}}},
        {.provider = "lumarro",
         .max_refs = 4,
         .rows = {{"hd", "HD · 1344×768",
                   "About 1 megapixel, what FLUX.2 klein is tuned for. A few seconds an image on a GPU."},
                  {"fast", "Fast · 1024×576", "Quickest — about half the time of HD. Fine for drafts and busy cuts."},
                  {"full-hd", "Full HD · 1920×1088", "Sharpest, for full-screen stills. About twice the time of HD."}}},
        {.provider = "replicate",
         .rows = {{"black-forest-labs/flux-schnell", "FLUX.1 Schnell", "Fast, low-cost FLUX model (4 steps)."},
                  {"black-forest-labs/flux-dev", "FLUX.1 Dev", "Higher-quality FLUX model."},
                  {"black-forest-labs/flux-1.1-pro", "FLUX 1.1 Pro", "Top-tier FLUX quality."}}},
        {.provider = "together",
         .rows = {{"black-forest-labs/FLUX.2-dev", "FLUX.2 Dev",
                   "Open FLUX.2 model, detailed and affordable. About $0.015 per image.", 15.4f},
                  {"black-forest-labs/FLUX.2-pro", "FLUX.2 Pro",
                   "Black Forest Labs flagship. Top FLUX quality. About $0.03 per image.", 30.0f},
                  {"RunDiffusion/Juggernaut-pro-flux", "Juggernaut Pro Flux",
                   "Photoreal FLUX fine-tune by RunDiffusion. Cheapest, about $0.005 per image.", 5.06f},
                  {"Rundiffusion/Juggernaut-Lightning-Flux", "Juggernaut Lightning Flux",
                   "Few-step Juggernaut. Fastest and cheapest, about $0.002 per image.", 1.75f}}},
    };
    return lists;
}

// Turns a table row into a list entry. The table's 0 means "none" or "unknown", so a zero limit or
// price is left unset and not shown as a real zero. Prices are stored in hundredths of a dollar:
// 1490 becomes 14.9 dollars per 1000 pictures. For that same row, FLUX 3 Klein, the description
// ends in "(16 steps)".
ModelOption runware_option(const RunwareModel& row) {
    ModelOption o = model_option(row.id, row.label, row.description);
    if (row.steps_rule != Neither) o.description = fmt::format("{} ({} steps)", row.description, row.steps);
    if (row.max_refs) o.maxRefs = row.max_refs;
    if (row.price) o.costPer1k = static_cast<float>(row.price) / 100.0f;
    return o;
}

// The three ai33 parameters: list key, parameter name, default key.
struct Ai33Parameter {
    std::string_view list_key;
    std::string_view name;
    std::string_view default_key;
};
// The order is a ranking: parse_ai33_image_model makes the first parameter that has values the one
// offered as separate entries, so resolution goes before quality and quality before creativity.
constexpr Ai33Parameter kAi33Parameters[] = {
    {"resolutions", "resolution", "default_resolution"},
    {"qualities", "quality", "default_quality"},
    {"creativities", "creativity", "default_creativity"},
};

// A missing key, a value that is not a list and a list without strings all give an empty result,
// so callers can read "empty" as "not offered". Elements of other types are skipped and do not
// spoil the rest.
std::vector<std::string> json_string_list(const json::Value& object, std::string_view key) {
    std::vector<std::string> out;
    const json::Value* list = object.find(key);
    if (!list || !list->is_array()) return out;
    for (const auto& e : list->as_array())
        if (e.is_string()) out.push_back(e.as_string());
    return out;
}

// A value of any kind but Uint, such as a string, counts as missing and is not converted.
std::optional<uint64_t> non_negative(const json::Value& object, std::string_view key) {
    const json::Value* v = object.find(key);
    if (v && v->kind() == json::Kind::Uint) return v->as_uint();
    return std::nullopt;
}

// Reads a whole number with an optional leading "+". Empty text, a lone "+", any other character
// and a number too large all give nothing, which keeps_resolution takes as "not a size".
std::optional<uint64_t> unsigned_digits(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // Checked before multiplying: for n up to (UINT64_MAX - 9) / 10, n * 10 plus any digit
        // still fits in 64 bits.
        if (n > (UINT64_MAX - 9) / 10) return std::nullopt;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    return n;
}

// Writes one word of a model id for display. The three names are matched in lower case as a whole
// word, a word that starts with a digit stays as it is, and any other gets a capital first letter:
// "image" becomes "Image".
std::string humanise_word(std::string_view word) {
    if (word.empty()) return "";
    if (word == "ai") return "AI";
    if (word == "gpt") return "GPT";
    if (word == "flux") return "FLUX";
    if (word.front() >= '0' && word.front() <= '9') return std::string(word);
    // The first character upper-cased by the full mapping ("ß" becomes "SS").
    size_t len = 1;
    while (len < word.size() && (static_cast<unsigned char>(word[len]) & 0xC0) == 0x80) ++len;
    // len covers the first UTF-8 character with its continuation bytes, so a letter of several
    // bytes is not cut in two. The root locale keeps the result independent of the user's
    // language; under Turkish rules "i" would become a dotted capital.
    icu::UnicodeString first = icu::UnicodeString::fromUTF8(icu::StringPiece(word.data(), static_cast<int32_t>(len)));
    first.toUpper(icu::Locale::getRoot());
    std::string out;
    first.toUTF8String(out);
    out.append(word.substr(len));
    return out;
}

// The last list fetched and the time it was stored. Take m before touching slot; an empty slot
// means nothing is cached.
struct Ai33Cache {
    std::mutex m;
    std::optional<std::pair<std::vector<Ai33ImageModel>, Clock::time_point>> slot;
};

// One cache for the whole process, created on first use.
Ai33Cache& ai33_cache() {
    static Ai33Cache cache;
    return cache;
}

}  // namespace

std::span<const RunwareModel> runware_model_table() { return kRunwareModels; }

// Returns a pointer into the constant table, valid for the life of the program, or null for an
// unknown id. The match is exact, including case.
const RunwareModel* runware_model_row(std::string_view id) {
    for (const auto& row : kRunwareModels)
        if (row.id == id) return &row;
    return nullptr;
}

ModelOption model_option(std::string_view id, std::string_view label, std::string_view description) {
    ModelOption o;
    o.id = std::string(id);
    o.label = std::string(label);
    o.description = std::string(description);
    return o;
}

// Runware has a table of its own with request settings, so it is handled before the plain lists.
// No value means the service has no built-in list, which list_image_models takes as the sign to
// look further.
std::optional<std::vector<ModelOption>> image_model_catalogue(std::string_view provider) {
    if (provider == "runware") {
        std::vector<ModelOption> out;
        for (const auto& row : kRunwareModels) out.push_back(runware_option(row));
        return out;
    }
    for (const auto& list : catalogues()) {
        if (list.provider != provider) continue;
        std::vector<ModelOption> out;
        for (const auto& row : list.rows) {
            ModelOption o = model_option(row.id, row.label, row.description);
            o.maxRefs = list.max_refs;
            o.costPer1k = row.cost_per_1k;
            out.push_back(std::move(o));
        }
        return out;
    }
    return std::nullopt;
}

// Decides whether a resolution is offered, after trimming and lower-casing it. "2K" counts as 2 *
// 1024 = 2048 and stays, "0.5k" is 512 and goes, "1080p" stays, "720p" goes, and a bare "1024"
// just passes. "1024x1024" is not a single number, so it is kept as a text.
bool keeps_resolution(std::string_view value) {
    std::string v = ascii_lower(trim_unicode(value));
    std::optional<uint64_t> pixels;
    if (v.ends_with('k')) {
        std::string_view number = std::string_view(v).substr(0, v.size() - 1);
        // std::from_chars does not accept a leading "+", so it is taken off first.
        if (number.starts_with('+')) number.remove_prefix(1);
        double d = 0;
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), d);
        // The whole text before the "k" has to be a number. A word that merely ends in "k" is no
        // size, and so it is kept.
        if (number.empty() || ec != std::errc() || end != number.data() + number.size()) return true;
        double scaled = d * 1024.0;
        // from_chars also reads "nan", "inf" and negative numbers, and converting a double outside
        // the integer's range is undefined. NaN and values of zero or less therefore become 0, and
        // huge ones are capped at 4294967295 before the cast.
        pixels = std::isnan(scaled) || scaled <= 0 ? 0
                 : scaled >= 4294967295.0          ? 4294967295u
                                                   : static_cast<uint64_t>(scaled);
    } else if (v.ends_with('p')) {
        pixels = unsigned_digits(std::string_view(v).substr(0, v.size() - 1));
    } else {
        pixels = unsigned_digits(v);
    }
    return !pixels || *pixels >= 1024;
}

// Reads one element of the model list. Without a string "model_id" there is nothing to ask for, so
// the element is dropped; other missing fields leave the model usable. For resolutions ["512",
// "1K"] and qualities ["low", "high"] with default_quality "high", the option becomes resolution
// with "1K", and defaults holds quality "high".
std::optional<Ai33ImageModel> parse_ai33_image_model(const json::Value& element) {
    if (!element.is_object()) return std::nullopt;
    const json::Value* id = element.find("model_id");
    if (!id || !id->is_string()) return std::nullopt;
    Ai33ImageModel m;
    m.model_id = id->as_string();
    m.aspect_ratios = json_string_list(element, "aspect_ratios");
    for (const auto& p : kAi33Parameters) {
        std::vector<std::string> values = json_string_list(element, p.list_key);
        // Filtering comes before the test for emptiness: if no resolution survives, the model is
        // split by quality or creativity instead.
        if (p.name == "resolution") std::erase_if(values, [](const std::string& r) { return !keeps_resolution(r); });
        if (!values.empty()) {
            m.option = {std::string(p.name), std::move(values)};
            // One parameter at most is split into entries; going on would replace it with a later
            // one.
            break;
        }
    }
    for (const auto& p : kAi33Parameters) {
        // The option's value comes from the entry the user picks, so it gets no default as well.
        if (m.option && m.option->first == p.name) continue;
        const json::Value* dflt = element.find(p.default_key);
        // The list is read afresh here, without the size filter. A default counts when the model
        // lists values for that parameter and names the default as a string.
        if (!json_string_list(element, p.list_key).empty() && dflt && dflt->is_string())
            m.defaults.emplace_back(std::string(p.name), dflt->as_string());
    }
    m.max_prompt_length = non_negative(element, "max_prompt_length").value_or(2000);
    m.eta_seconds = non_negative(element, "eta_seconds");
    m.presented_credits = non_negative(element, "presented_credits");
    return m;
}

// Elements that cannot be read are left out, so one bad model does not cost the user the others.
std::vector<Ai33ImageModel> parse_ai33_image_models(const json::Value& array) {
    std::vector<Ai33ImageModel> out;
    if (!array.is_array()) return out;
    for (const auto& e : array.as_array())
        if (auto m = parse_ai33_image_model(e)) out.push_back(std::move(*m));
    return out;
}

// Splits the id at "-" and "_" and joins the words with spaces: "gpt-image_1" becomes "GPT Image
// 1".
std::string ai33_model_label(std::string_view model_id) {
    std::string out;
    size_t start = 0;
    // The loop runs one step past the last character, so that the final word is written too.
    for (size_t i = 0; i <= model_id.size(); ++i) {
        if (i < model_id.size() && model_id[i] != '-' && model_id[i] != '_') continue;
        // start is 0 just for the first word, which therefore gets no space in front.
        if (start) out += ' ';
        out += humanise_word(model_id.substr(start, i - start));
        start = i + 1;
    }
    return out;
}

// Joins the known facts, for example "5 ratios · resolution 2K · ~20s · 10 credits". The ratio
// count is there even when it is 0; the other parts drop out when they have no value.
std::string ai33_model_description(const Ai33ImageModel& model,
                                   const std::optional<std::pair<std::string, std::string>>& option) {
    std::vector<std::string> parts{fmt::format("{} ratios", model.aspect_ratios.size())};
    if (option) parts.push_back(fmt::format("{} {}", option->first, option->second));
    if (model.eta_seconds) parts.push_back(fmt::format("~{}s", *model.eta_seconds));
    if (model.presented_credits) parts.push_back(fmt::format("{} credits", *model.presented_credits));
    return text::join(parts, " · ");
}

// A model with an option gives one entry per value, with the value after "@" in the id: "flux-pro"
// with resolutions 1K and 2K gives "flux-pro@1K", labelled "FLUX Pro · 1K", and "flux-pro@2K". A
// model without one keeps its bare id. The service's order is kept.
std::vector<ModelOption> ai33_model_options(const std::vector<Ai33ImageModel>& models) {
    std::vector<ModelOption> out;
    for (const auto& m : models) {
        std::string label = ai33_model_label(m.model_id);
        if (!m.option) {
            out.push_back(model_option(m.model_id, label, ai33_model_description(m, std::nullopt)));
            continue;
        }
        for (const auto& value : m.option->second)
            out.push_back(model_option(fmt::format("{}@{}", m.model_id, value), fmt::format("{} · {}", label, value),
                                       ai33_model_description(m, std::pair(m.option->first, value))));
    }
    return out;
}

// For a 401 the start of the service's own answer goes to the log, and the user gets advice that
// covers both causes. Other statuses use the wording shared with other image services.
std::string ai33_error_text(long status, std::string_view body) {
    switch (status) {
        case 401:
            // The service answers 401 both to a wrong key and to a balance too small for the job.
            providers::log_service_detail("ai33", fmt::format("refused with 401: {}", http::first_chars(body, 300)));
            return "AI33 refused the API key, or the account has too little credit for this picture. Check the key "
                   "in Settings, or add credit to the account.";
        default:
            return refused_picture_request("ai33", status, body);
    }
}

// Answers from the cache while it is fresh, and otherwise asks the service and stores the result.
// A failure returns before the store, so errors are not cached and the next call tries again.
Result<std::vector<Ai33ImageModel>> fetch_ai33_image_models(const std::string& key) {
    Ai33Cache& cache = ai33_cache();
    {
        // The lock is released before the request, so a slow service does not hold up other
        // callers. Two callers who both find the cache stale may both fetch; the later store then
        // replaces the earlier one.
        std::lock_guard lock(cache.m);
        if (cache.slot && clock().now() - cache.slot->second < std::chrono::seconds(3600)) return cache.slot->first;
    }
    http::Client client = LUM_TRY(http::http_client(30));
    http::Request request = http::Request::get(fmt::format("{}/v1i/models", endpoints::base("ai33")));
    http::with_secret_header(request, "xi-api-key", key);
    auto answer = client.send(request);
    if (!answer)
        return fail(providers::failed_exchange_text("ai33", answer.error(), "a list of image models",
                                                    request.answer_cap, kModelListAdvice));
    if (!answer->success()) return fail(ai33_error_text(answer->status, answer->body));
    auto parsed = json::parse(answer->body);
    if (!parsed)
        return fail(providers::unusable_answer_text("ai33", "a list of image models", kModelListAdvice, parsed.error(),
                                                    answer->body));
    // The type is checked before find, since an answer can be valid JSON without being an object.
    const json::Value* models = parsed->is_object() ? parsed->find("models") : nullptr;
    if (!models || !models->is_array())
        return fail(providers::unusable_answer_text("ai33", "a list of image models", kModelListAdvice,
                                                    "no \"models\" list", answer->body));
    std::vector<Ai33ImageModel> list = parse_ai33_image_models(*models);
    std::lock_guard lock(cache.m);
    // The hour starts when the list is stored, not when the request was sent. The cache gets its
    // own copy because list is also returned.
    cache.slot = {list, clock().now()};
    return list;
}

// The next fetch then goes to the service, however recent the last one was.
void forget_ai33_image_models() {
    std::lock_guard lock(ai33_cache().m);
    ai33_cache().slot.reset();
}

// Built-in lists need neither key nor network, so they are tried first and leave setting unread.
// For ai33, setting is the API key, and a failed fetch is passed on as this call's error.
Result<std::vector<ModelOption>> list_image_models(std::string_view provider, const std::string& setting) {
    if (auto list = image_model_catalogue(provider)) return *list;
    if (provider == "ai33") return ai33_model_options(LUM_TRY(fetch_ai33_image_models(setting)));
    return fail(fmt::format("unknown image provider: {}", provider));
}

}  // namespace lumarro::images
