// Voice lists of the speech providers, the built-in lists, the Edge voices
// of the speech companion, and each provider's tuning fields and models.
#include "providers/speech/voices.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/regular_file.hpp"
#include "providers/endpoints.hpp"
#include "providers/http.hpp"
#include "providers/service_text.hpp"
#include "providers/speech/companion.hpp"
#include "providers/speech/zeri.hpp"

namespace lumarro::speech {

namespace {

// One row of a built-in list, kept as plain pointers so that the tables can be simple constant
// arrays. A field without a value must be an empty string and not null, because to_voices builds a
// std::string from each. Both row types have to be declared before the include below, whose tables
// use them.
struct BuiltInVoice {
    const char* id;
    const char* gender;
    const char* locale;
    const char* friendly;
};
// One Flux language for tts_provider_models: code ends the model id, while language and voices go
// into the text shown.
struct FluxModel {
    const char* code;
    const char* language;
    int voices;
};

#include "providers/speech/voice_lists.inc"

// N is deduced from the array itself, so a row added to a table needs no count changed elsewhere.
template <size_t N>
std::vector<VoiceInfo> to_voices(const BuiltInVoice (&rows)[N]) {
    std::vector<VoiceInfo> out;
    out.reserve(N);
    for (const auto& r : rows) out.push_back({r.id, r.gender, r.locale, r.friendly});
    return out;
}

// Gives null when v is not an object, the member is missing or it is not a string, so callers need
// one test for all three. The pointer leads into v and must not outlive it.
const std::string* voices_string_member(const json::Value& v, std::string_view key) {
    const json::Value* m = v.is_object() ? v.find(key) : nullptr;
    return m && m->is_string() ? &m->as_string() : nullptr;
}

// ---- HTTP lists ---------------------------------------------------------------

// What a voice list is called in a failure's sentence, and what a user can do.
constexpr std::string_view kVoiceList = "a list of voices";
constexpr std::string_view kVoiceListAdvice = "try again in a few minutes, or choose another speech service.";

}  // namespace

std::string voice_list_failure(std::string_view label, const http::Error& error, uint64_t cap) {
    return providers::failed_exchange_text(label, error, kVoiceList, cap, kVoiceListAdvice);
}

std::string unusable_voice_list(std::string_view label, std::string_view detail, std::string_view body) {
    return providers::unusable_answer_text(label, kVoiceList, kVoiceListAdvice, detail, body);
}

std::string refused_voice_list(std::string_view label, long status, std::string_view body) {
    return providers::refused_request_text(label, status, body, kVoiceListAdvice);
}

namespace {

// Reads the account's voices into VoiceInfo records. VoiceInfo has no field for a category, so it
// travels in gender: voice_id "a1", name "Ann" and category "cloned" give {"a1", "cloned", "",
// "Ann"}.
Result<std::vector<VoiceInfo>> elevenlabs_voices(std::string_view key) {
    http::Client client = LUM_TRY(http::http_client(30));
    auto request = http::Request::get(endpoints::base("elevenlabs") + "/v1/voices");
    http::with_secret_header(request, "xi-api-key", key);
    // Set before sending, and passed on below so that the failure sentence can name the same cap.
    request.answer_cap = http::kLargeAnswerCap;
    auto answer = client.send(request);
    // Failures before the head and answers over the cap end here. Other breaks after the head go
    // on with an empty body.
    if (!answer && (!answer.error().after_head || answer.error().kind == http::ErrorKind::TooLarge))
        return fail(voice_list_failure("elevenlabs", answer.error(), request.answer_cap));
    http::Response response = answer ? std::move(*answer) : http::Response{};
    if (!answer) response.status = 200;  // a body that broke off counts as empty; the status is not known
    if (!response.success()) return fail(refused_voice_list("elevenlabs", response.status, response.body));
    auto parsed = json::parse(response.body);
    if (!parsed) return fail(unusable_voice_list("elevenlabs", parsed.error(), response.body));
    // Accepts both an object with a voices member and a bare array.
    const json::Value* items = parsed->is_object() ? parsed->find("voices") : &*parsed;
    std::vector<VoiceInfo> out;
    // Valid JSON without an array of voices gives an empty list, not a failure.
    if (!items || !items->is_array()) return out;
    for (const json::Value& item : items->as_array()) {
        const std::string* id = voices_string_member(item, "voice_id");
        const std::string* name = voices_string_member(item, "name");
        // An entry lacking its id or name is skipped, and the rest of the list is kept.
        if (!id || !name) continue;
        const std::string* category = voices_string_member(item, "category");
        out.push_back({*id, category ? *category : "unknown", "", *name});
    }
    return out;
}

// Asks both engines in turn and joins their voices into one list. Trouble with one engine is
// remembered in failure but does not stop the other, so a user still sees the voices that could be
// read.
Result<std::vector<VoiceInfo>> genaipro_voices(std::string_view key) {
    std::vector<VoiceInfo> out;
    std::optional<std::string> failure;
    for (std::string_view mode : {"labs", "max"}) {
        http::Client client = LUM_TRY(http::http_client(30));
        auto request = http::Request::get(fmt::format("{}/api/v1/{}/voices", endpoints::base("genaipro"), mode));
        http::with_bearer(request, key);
        request.answer_cap = http::kLargeAnswerCap;
        auto answer = client.send(request);
        if (!answer && (!answer.error().after_head || answer.error().kind == http::ErrorKind::TooLarge)) {
            // Each failure replaces the one before, so when both engines fail the sentence for
            // "max" is the one reported.
            failure = voice_list_failure("genaipro", answer.error(), request.answer_cap);
            continue;
        }
        // An answer that broke off after its head gets this far without a response and is treated
        // as an empty body.
        std::string body = answer ? answer->body : std::string();
        if (answer && !answer->success()) {
            failure = refused_voice_list("genaipro", answer->status, body);
            continue;
        }
        auto parsed = json::parse(body);
        if (!parsed) {
            failure = unusable_voice_list("genaipro", fmt::format("{} voices: {}", mode, parsed.error()), body);
            continue;
        }
        const json::Value* items = nullptr;
        if (parsed->is_object()) {
            // The first member that holds an array wins, so "data" goes before "voices"; a "data"
            // of another type does not hide "voices".
            for (std::string_view member : {"data", "voices"})
                if (const json::Value* v = parsed->find(member); !items && v && v->is_array()) items = v;
        } else if (parsed->is_array()) {
            items = &*parsed;
        }
        // No array was found: this engine adds nothing, and no failure is recorded for it.
        if (!items) continue;
        for (const json::Value& item : items->as_array()) {
            if (!item.is_object()) continue;
            const json::Value* id_value = item.find("voice_id");
            // "id" is consulted only when "voice_id" is absent. A "voice_id" that yields no text
            // drops the entry, even if "id" would have served.
            if (!id_value) id_value = item.find("id");
            std::optional<std::string> id = id_value ? http::json_scalar_text(*id_value) : std::nullopt;
            if (!id) continue;
            const std::string* name = voices_string_member(item, "name");
            // The engine's name goes into locale, which tells "labs" voices from "max" voices in
            // the joined list. A voice without a name shows its id instead.
            out.push_back({*id, "", std::string(mode), name ? *name : *id});
        }
    }
    // The failure counts only if no voice was collected at all. If "labs" fails and "max" lists
    // three voices, the three are returned; if "max" answers with an empty list, the "labs"
    // failure is reported.
    if (out.empty() && failure) return fail(*failure);
    return out;
}

// An empty success, so that a provider without a list here is still a known id and not an error in
// fetch_provider_voices.
Result<std::vector<VoiceInfo>> no_voices() { return std::vector<VoiceInfo>{}; }

// The providers whose voices come here, one row each.
struct VoiceSource {
    std::string_view id;
    // All rows share this signature, and each lambda drops the arguments its service does not
    // need. The lambdas must stay without captures, or they no longer convert to a plain function
    // pointer.
    Result<std::vector<VoiceInfo>> (*list)(std::string_view key, std::string_view model);
};

// The ttsninja and deepgram rows spell out their return type because their functions return a
// reference to a static vector. Without it the lambda would return a plain vector and not match
// the type of list. The caller gets a copy of that vector.
const VoiceSource kVoiceSources[] = {
    {.id = "ai33", .list = [](std::string_view key, std::string_view) { return ai33_voices("ai33", key); }},
    {.id = "ai33clone", .list = [](std::string_view key, std::string_view) { return ai33_voices("ai33clone", key); }},
    {.id = "elevenlabs", .list = [](std::string_view key, std::string_view) { return elevenlabs_voices(key); }},
    {.id = "genaipro", .list = [](std::string_view key, std::string_view) { return genaipro_voices(key); }},
    {.id = "zeri", .list = [](std::string_view, std::string_view) { return zeri_voices(); }},
    {.id = "musaclone", .list = [](std::string_view, std::string_view model) { return zeri_clone_voices(model); }},
    {.id = "ttsninja",
     .list = [](std::string_view, std::string_view) -> Result<std::vector<VoiceInfo>> { return ttsninja_voices(); }},
    {.id = "deepgram",
     .list = [](std::string_view, std::string_view) -> Result<std::vector<VoiceInfo>> { return deepgram_voices(); }},
    {.id = "fishaudio", .list = [](std::string_view, std::string_view) { return no_voices(); }},
};

}  // namespace

// ---- records ------------------------------------------------------------------

json::Out voice_info_json(const VoiceInfo& v) {
    json::Out out = json::Out::object();
    // These four member names are the ones read_voice_info looks for; a name changed on one side
    // only makes it reject the records written here.
    out["shortName"] = v.short_name;
    out["gender"] = v.gender;
    out["locale"] = v.locale;
    out["friendly"] = v.friendly;
    return out;
}

json::Out voices_json(const std::vector<VoiceInfo>& voices) {
    json::Out out = json::Out::array();
    for (const auto& v : voices) out.push_back(voice_info_json(v));
    return out;
}

// Reads back what voice_info_json writes, and is strict about it: all four members must be present
// as strings, though they may be empty. One bad member rejects the whole record.
std::optional<VoiceInfo> read_voice_info(const json::Value& value) {
    if (!value.is_object()) return std::nullopt;
    VoiceInfo v;
    // Pairs each member name with the field it fills, so that one loop applies the same checks to
    // all four.
    const std::pair<std::string_view, std::string*> fields[] = {
        {"shortName", &v.short_name}, {"gender", &v.gender}, {"locale", &v.locale}, {"friendly", &v.friendly}};
    for (auto [key, field] : fields) {
        const json::Value* m = value.find(key);
        // The count refuses an object that names a member twice, where it would be unclear which
        // value is meant.
        if (!m || !m->is_string() || value.count(key) != 1) return std::nullopt;
        *field = m->as_string();
    }
    return v;
}

// ---- lists ----------------------------------------------------------------------

Result<std::vector<VoiceInfo>> fetch_provider_voices(std::string_view provider, std::string_view key,
                                                     std::string_view model) {
    // The ids are compared exactly. "edge" has no row here, so its voices come through
    // sidecar_voices instead.
    for (const auto& source : kVoiceSources)
        if (source.id == provider) return source.list(key, model);
    return fail(fmt::format("unknown TTS provider: {}", provider));
}

const std::vector<VoiceInfo>& ttsninja_voices() {
    // Converted on the first call and kept, so the returned reference stays valid for later
    // callers.
    static const std::vector<VoiceInfo> voices = to_voices(kTtsNinjaVoices);
    return voices;
}

const std::vector<VoiceInfo>& deepgram_voices() {
    static const std::vector<VoiceInfo> voices = to_voices(kDeepgramVoices);
    return voices;
}

// Derives the model id from a voice id: the prefix gives the generation, and the part after the
// last dash gives the language. "aura-2-thalia-en" becomes "aura-2-en". "aura-asteria-en" has no
// generation number and falls through to "aura-1-en".
std::string deepgram_voice_model(std::string_view voice) {
    size_t dash = voice.rfind('-');
    // Without a dash the whole voice id stands in for the language, so "en" gives "aura-1-en".
    std::string_view lang = dash == std::string_view::npos ? voice : voice.substr(dash + 1);
    if (voice.starts_with("flux-")) return fmt::format("flux-{}", lang);
    if (voice.starts_with("aura-2-")) return fmt::format("aura-2-{}", lang);
    return fmt::format("aura-1-{}", lang);
}

// Takes the first match in table order, so the order of the built-in Deepgram list decides the
// default voice of each model. An empty model matches at once and gives the first voice of the
// list; a model without voices gives nullopt.
std::optional<std::string> deepgram_default_voice(std::string_view model) {
    for (const auto& v : deepgram_voices())
        if (model.empty() || deepgram_voice_model(v.short_name) == model) return v.short_name;
    return std::nullopt;
}

// More lenient than read_voice_info: only shortName is required, and the other fields become empty
// when missing or not strings.
std::optional<VoiceInfo> sidecar_voice(const json::Value& item) {
    const std::string* short_name = voices_string_member(item, "shortName");
    if (!short_name) return std::nullopt;
    auto text = [&](std::string_view key) {
        const std::string* v = voices_string_member(item, key);
        return v ? *v : std::string();
    };
    return VoiceInfo{*short_name, text("gender"), text("locale"), text("friendly")};
}

Result<std::vector<VoiceInfo>> sidecar_voices() {
    json::Value answer = LUM_TRY(run_tts_sidecar({"--list-voices"}, std::chrono::seconds(60)));
    const json::Value* items = answer.is_object() ? answer.find("voices") : nullptr;
    // A missing list is a failure here, while an empty array is a valid answer and gives an empty
    // result.
    if (!items || !items->is_array()) return fail("sidecar returned no voices");
    std::vector<VoiceInfo> out;
    for (const json::Value& item : items->as_array())
        if (auto v = sidecar_voice(item)) out.push_back(std::move(*v));
    return out;
}

// ---- tuning fields and models ---------------------------------------------------

std::vector<std::string_view> tts_provider_settings(std::string_view provider) {
    if (provider == "musaclone") return {"temperature"};
    if (provider == "genaipro" || provider == "elevenlabs") return {"stability", "similarity", "style", "speakerBoost"};
    return {};
}

// The models a provider offers, in the order shown here. All lists are written out by hand except
// the Flux part of Deepgram's, which is built from its table.
std::vector<providers::ModelOption> tts_provider_models(std::string_view provider) {
    using Rows = std::vector<providers::ModelOption>;
    // Fills the three texts and leaves the last two members of ModelOption at their empty values.
    auto option = [](std::string id, std::string label, std::string description) {
        return providers::ModelOption{std::move(id), std::move(label), std::move(description), {}, {}};
    };
    if (provider == "ai33")
        return Rows{option("eleven_multilingual_v2", "Multilingual v2", "29 languages, very stable."),
                    option("eleven_turbo_v2_5", "Turbo v2.5", "Fast, 32 languages."),
                    option("eleven_monolingual_v1", "Monolingual v1", "English only.")};
    if (provider == "elevenlabs")
        return Rows{option("eleven_multilingual_v2", "Multilingual v2", "Best default. 29 languages, very stable."),
                    option("eleven_turbo_v2_5", "Turbo v2.5", "Fastest at high quality. 32 languages."),
                    option("eleven_monolingual_v1", "Monolingual v1", "English only, tuned for quality."),
                    option("eleven_english_v2", "English v2", "Enhanced English only.")};
    if (provider == "genaipro")
        return Rows{
            // The id carries the engine before the colon, the "engine:model" form that
            // genaipro_model takes apart.
            option("labs:eleven_multilingual_v2", "Labs \u00b7 Multilingual v2", "ElevenLabs-compatible engine."),
            option("labs:eleven_turbo_v2_5", "Labs \u00b7 Turbo v2.5", "ElevenLabs-compatible engine."),
            option("labs:eleven_flash_v2_5", "Labs \u00b7 Flash v2.5", "ElevenLabs-compatible engine."),
            option("labs:eleven_v3", "Labs \u00b7 v3", "ElevenLabs-compatible engine."),
            option("max:speech-2.5-hd-preview", "Max \u00b7 Speech 2.5 HD", "Max engine, HD."),
            option("max:speech-2.5-turbo-preview", "Max \u00b7 Speech 2.5 Turbo", "Max engine, fast."),
            option("max:speech-2.6-hd", "Max \u00b7 Speech 2.6 HD", "Max engine, latest HD."),
            option("max:speech-2.6-turbo", "Max \u00b7 Speech 2.6 Turbo", "Max engine, latest fast.")};
    if (provider == "fishaudio")
        return Rows{option("s2-pro", "Fish Speech S2-Pro", "Flagship. Multi-speaker, lowest latency."),
                    option("s1", "Fish Speech S1", "High quality (~0.4% CER)."),
                    option("speech-1.6", "Speech 1.6", "Previous generation."),
                    option("speech-1.5", "Speech 1.5", "Legacy.")};
    if (provider == "musaclone")
        return Rows{option("english", "English", "The original English model."),
                    option("english_2026-01", "English \u00b7 2026-01", "English, January 2026 model."),
                    option("english_2026-04", "English \u00b7 2026-04", "English, April 2026 model."),
                    option("french_24l", "French", "French, 24-layer model."),
                    option("german", "German", "German model."),
                    option("italian", "Italian", "Italian model."),
                    option("portuguese", "Portuguese", "Portuguese model."),
                    option("spanish", "Spanish", "Spanish model.")};
    // Providers not handled above end here with an empty list, whether they are unknown or simply
    // have no models to choose from.
    if (provider != "deepgram") return {};
    Rows rows;
    for (size_t i = 0; i < std::size(kDeepgramFluxModels); ++i) {
        // A row with code "en" and one voice gives the id "flux-en" and a description starting "1
        // voice.". The id has to equal what deepgram_voice_model makes of that row's voices, or
        // deepgram_default_voice finds none for the model.
        const FluxModel& m = kDeepgramFluxModels[i];
        std::string description = fmt::format("{} {}.", m.voices, m.voices == 1 ? "voice" : "voices");
        // Both additions go by position in kDeepgramFluxModels: the newest-model note belongs to
        // the first row and the early-access note to the eleventh and later ones. Reordering or
        // inserting rows there moves these notes to other languages.
        if (i == 0) description += " Deepgram's newest and most natural.";
        if (i >= 10) description += " Early access: write numbers and dates out in words.";
        rows.push_back(option(fmt::format("flux-{}", m.code), fmt::format("Flux \u00b7 {}", m.language), description));
    }
    // The voice counts in these texts are typed in, unlike the Flux ones, so they need editing by
    // hand when the built-in voice list changes. The ids follow the form that deepgram_voice_model
    // produces.
    for (auto& row :
         Rows{option("aura-2-en", "Aura-2 \u00b7 English", "41 voices: American, British, Australian and Filipino."),
              option("aura-2-es", "Aura-2 \u00b7 Spanish",
                     "17 voices from Spain, Mexico, Colombia, Argentina and Latin America."),
              option("aura-2-de", "Aura-2 \u00b7 German", "7 voices."),
              option("aura-2-fr", "Aura-2 \u00b7 French", "2 voices."),
              option("aura-2-it", "Aura-2 \u00b7 Italian", "9 voices."),
              option("aura-2-nl", "Aura-2 \u00b7 Dutch", "9 voices."),
              option("aura-2-ja", "Aura-2 \u00b7 Japanese", "5 voices."),
              option("aura-1-en", "Aura-1 \u00b7 English", "The first Aura voices, 12 in English.")})
        rows.push_back(std::move(row));
    return rows;
}

// ---- voice samples --------------------------------------------------------------

std::expected<std::string, SampleProblem> read_voice_sample(const std::string& path, uint64_t limit) {
    // Only a regular file is a sample: opening a pipe would wait for a writer
    // for ever. It is looked at first, and the open itself does not wait
    // either, should the name have changed hands in between.
    const SampleProblem not_regular{false, 0, "not a regular file"};
    // Only the kind Other is turned away here. Other results go on to open, whose own error then
    // supplies the text.
    if (platform::path_kind(path) == platform::PathKind::Other) return std::unexpected(not_regular);
    // O_NONBLOCK lets the open of a pipe without a writer return at once, and O_CLOEXEC keeps the
    // descriptor out of programs started meanwhile.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::unexpected(SampleProblem{false, 0, std::strerror(errno)});
    struct stat st{};
    // Asks about the open descriptor and not the path, so the answer concerns the very file that
    // is read below.
    if (::fstat(fd, &st) != 0) {
        // The text is taken before close, which may set errno itself.
        SampleProblem problem{false, 0, std::strerror(errno)};
        ::close(fd);
        return std::unexpected(problem);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::unexpected(not_regular);
    }
    // Refuses a file already known to be too large before reading any of it, and reports its size.
    // A file of exactly the limit is accepted.
    if (static_cast<uint64_t>(st.st_size) > limit) {
        ::close(fd);
        return std::unexpected(SampleProblem{true, static_cast<uint64_t>(st.st_size), {}});
    }
    // Read at most one byte beyond the limit: a file that grew since it was
    // looked at is refused all the same.
    std::string bytes;
    char buffer[1 << 16];
    // The loop still runs when the size equals the limit: one more read must show whether the file
    // ends there or goes on.
    while (bytes.size() <= limit) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data arrived; nothing is lost by trying again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SampleProblem problem{false, 0, std::strerror(errno)};
            ::close(fd);
            return std::unexpected(problem);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    // The size reported here is what had been read when the loop stopped, which can be less than
    // the whole file.
    if (bytes.size() > limit) return std::unexpected(SampleProblem{true, bytes.size(), {}});
    return bytes;
}

}  // namespace lumarro::speech
