// ZeriTTS: the client layer, its speech and the managing of its voice-clone engine.
#include "providers/speech/zeri.hpp"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <algorithm>

#include "keychain/keys.hpp"
#include "providers/endpoints.hpp"
#include "providers/service_text.hpp"
#include "providers/stock/hit.hpp"

namespace lumarro::speech {

namespace {

// Time-outs in seconds, one for each kind of request below. The two voice lists don't use them:
// zeri_voices and zeri_clone_voices pass their own 15 and 30, so a change here leaves the lists as
// they are.
constexpr int kSpeechTimeout = 300;
constexpr int kLoadTimeout = 600;
constexpr int kDownloadTimeout = 3600;
constexpr int kSaveTimeout = 600;
constexpr int kStatusTimeout = 10;
constexpr int kDeleteTimeout = 30;

// What a user can do when ZeriTTS turns a request down.
constexpr std::string_view kZeriAdvice = "check that ZeriTTS is open and up to date, or choose another voice.";

std::string trimmed(std::string_view text) { return std::string(keychain::trim_white(text)); }

// The text of a string member that is not blank after trimming.
std::optional<std::string> reason_of(std::string_view body) {
    // A body that is not JSON, not an object, or whose "error" is missing, not a string or blank
    // gives nothing, and the caller then puts its own advice in that place.
    auto parsed = json::parse(body);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const json::Value* error = parsed->find("error");
    if (!error || !error->is_string()) return std::nullopt;
    std::string reason = trimmed(error->as_string());
    if (reason.empty()) return std::nullopt;
    return reason;
}

// The result points into `v`, so it is valid only while that value lives and stays unchanged. A
// value that is not an object gives null, which lets callers pass an answer or a list item without
// looking at its kind first.
const std::string* zeri_string_member(const json::Value& v, std::string_view key) {
    const json::Value* m = v.is_object() ? v.find(key) : nullptr;
    return m && m->is_string() ? &m->as_string() : nullptr;
}

std::string base64(std::string_view bytes) {
    // Four characters for each started group of three bytes: 5 bytes give 4 * ((5 + 2) / 3) = 8.
    // EVP_EncodeBlock also writes a closing NUL after them, which lands on the string's own
    // terminator. Its length is an int, which the one caller keeps to by reading at most
    // kZeriSampleLimit bytes.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// The items of a list answer: an object's first array among "voices",
// "data", "presets", or the answer itself when it is an array.
const json::Value::Array* voice_items(const json::Value& answer) {
    // The array stays owned by `answer`, so the caller must keep the answer alive while it walks
    // the items.
    if (answer.is_array()) return &answer.as_array();
    if (!answer.is_object()) return nullptr;
    // A member that is there but is not an array is passed over, so {"voices": null, "data":
    // [...]} still yields "data".
    for (std::string_view key : {"voices", "data", "presets"})
        if (const json::Value* v = answer.find(key); v && v->is_array()) return &v->as_array();
    return nullptr;
}

// A name given as the item itself or as its string member "name", trimmed.
std::string item_name(const json::Value& item) {
    // An item of any other shape gives an empty name, which zeri_clone_voices takes as the sign to
    // skip it.
    if (item.is_string()) return trimmed(item.as_string());
    const std::string* name = zeri_string_member(item, "name");
    return name ? trimmed(*name) : std::string();
}

}  // namespace

// ---- client layer ---------------------------------------------------------------

std::string zeri_base_url() {
    auto configured = keychain::provider_key("ZERI_TTS_URL");
    if (!configured) return endpoints::base("zeri_tts");
    // The paths handed to zeri_url begin with "/", so a slash left at the end of the address would
    // be doubled in every URL.
    std::string base = *configured;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

std::string zeri_url(std::string_view path) { return zeri_base_url() + std::string(path); }

http::Request& zeri_request(http::Request& request) {
    if (auto key = keychain::provider_key("ZERI_TTS_API_KEY")) {
        http::with_secret_header(request, "X-API-Key", *key);
    }
    return request;
}

// The three time-out kinds mean a connection that went quiet, so the hint says so. Any other
// failure gets the advice to open the application and turn its API on.
std::string zeri_unreachable_error(const http::Error& failure) {
    bool timed_out = failure.kind == http::ErrorKind::Timeout || failure.kind == http::ErrorKind::HeadTimeout ||
                     failure.kind == http::ErrorKind::Stalled;
    std::string_view hint =
        timed_out ? "it stopped answering" : "open ZeriTTS and turn the API server on in Settings \u2192 API";
    return fmt::format("zeri is not reachable at {}: {} ({})", http::displayable_url(zeri_base_url()), hint,
                       failure.text);
}

std::string zeri_error_text(long status, std::string_view body, std::string_view label) {
    // The user gets a fixed sentence about the key; what the service said goes only to the log,
    // cut to 300 characters.
    if (status == 401) {
        providers::log_service_detail(label, fmt::format("refused with 401: {}", http::first_chars(body, 300)));
        return fmt::format(
            "zeri: API key rejected. Copy it again from ZeriTTS \u2192 Settings \u2192 API (it starts "
            "with {}) and paste it as the Zeri key in Settings",
            kZeriKeyPrefix);
    }
    // Here the service's own reason is shown to the user. For voice-clone speech a first 503 does
    // not get this far: zeri_clone_tts answers it by loading the model and only words the second
    // one.
    if (status == 503) {
        std::optional<std::string> reason = reason_of(body);
        return fmt::format("{}: the engine could not start: {}", label,
                           reason ? *reason : std::string("open ZeriTTS and finish its setup"));
    }
    // ZeriTTS's own reason ({"error": "..."}) goes to the log with the rest of its answer.
    return providers::refused_request_text(label, status, body, kZeriAdvice);
}

Result<json::Value> zeri_json_answer(const http::Response& answer, std::string_view label) {
    if (!answer.success()) return fail(zeri_error_text(answer.status, answer.body, label));
    auto parsed = json::parse(answer.body);
    // A body that does not parse becomes null instead of a failure, because the status already
    // said the request succeeded. Callers must therefore expect a null answer; zeri_string_member
    // and voice_items both accept one.
    return parsed ? std::move(*parsed) : json::Value(nullptr);
}

Result<SpeechAudio> zeri_read_audio(const http::Outcome<http::Response>& answer, std::string_view label) {
    // The cap named here has to match the answer_cap set on the request. Both speech requests set
    // kMediaAnswerCap, so a change to one needs the other changed too.
    if (!answer) return fail(broken_speech_answer(label, answer.error(), http::kMediaAnswerCap));
    if (!answer->success()) return fail(zeri_error_text(answer->status, answer->body, label));
    if (answer->body.empty()) return fail(unusable_speech_answer(label, "no audio", answer->body));
    return SpeechAudio{answer->body, "wav"};
}

std::pair<std::string, std::string> zeri_voice_field(std::string_view voice) {
    std::string_view v = keychain::trim_white(voice);
    // The 7 is the length of "preset:". " preset: Anna " gives {"preset", "Anna"} and "Anna" gives
    // {"voice", "Anna"}. A bare "preset:" gives an empty value, which callers have to refuse.
    if (v.starts_with("preset:")) return {"preset", trimmed(v.substr(7))};
    return {"voice", std::string(v)};
}

Result<http::Response> zeri_send(http::Request request, int timeout_secs, std::string_view label,
                                 const CancelCheck& cancelled) {
    http::Client client = LUM_TRY(http::http_client(timeout_secs));
    zeri_request(request);
    request.cancelled = cancelled;
    // The request is passed without being moved away, since its answer_cap is needed again below
    // to word a broken answer.
    auto answer = client.send(request);
    if (answer) return std::move(*answer);
    // Looked at before after_head, so a stop by the user reads "cancelled" whether or not the
    // answer had already begun.
    if (answer.error().kind == http::ErrorKind::Cancelled) return fail("cancelled");
    // Once the head has arrived the service was plainly reachable, so a failure from then on is
    // about the answer and not about the connection.
    if (answer.error().after_head) return fail(broken_speech_answer(label, answer.error(), request.answer_cap));
    return fail(zeri_unreachable_error(answer.error()));
}

Result<json::Value> zeri_post(std::string_view path, const json::Out& body, std::string_view label, int timeout_secs,
                              const CancelCheck& cancelled) {
    auto request = http::Request::post(zeri_url(path));
    http::with_json_body(request, body);
    http::Response answer = LUM_TRY(zeri_send(std::move(request), timeout_secs, label, cancelled));
    return zeri_json_answer(answer, label);
}

// Takes no cancel check, so a caller should keep the time-out short; the voice lists wait at most
// 30 seconds.
Result<json::Value> zeri_get(std::string_view path, std::string_view label, int timeout_secs) {
    http::Response answer = LUM_TRY(zeri_send(http::Request::get(zeri_url(path)), timeout_secs, label));
    return zeri_json_answer(answer, label);
}

Result<http::Response> zeri_clone_send(const json::Out& body) {
    auto request = http::Request::post(zeri_url("/api/v1/voice-clone"));
    http::with_json_body(request, body);
    request.answer_cap = http::kMediaAnswerCap;  // the spoken WAV
    // The answer is returned without judging its status, because zeri_clone_tts has to see a 503
    // itself to know that the model must be loaded.
    return zeri_send(std::move(request), kSpeechTimeout, kZeriCloneLabel);
}

Status zeri_load_model(std::string_view model, const CancelCheck& cancelled) {
    json::Out body = json::Out::object();
    if (!model.empty()) body["model"] = model;
    json::Value answer = LUM_TRY(zeri_post("/api/v1/voice-clone/load", body, kZeriCloneLabel, kLoadTimeout, cancelled));
    // A 2xx answer can still report a failed load in its "status". Only a string other than "ok"
    // counts as failure; an answer without that member, or one that was not JSON, counts as
    // loaded.
    const std::string* status = zeri_string_member(answer, "status");
    if (!status || *status == "ok") return {};
    std::string reason = "no reason given";
    const json::Value* why = answer.find("message");
    // "error" is consulted only when "message" is absent. If "message" is there but is not a
    // string, the text stays "no reason given".
    if (!why) why = answer.find("error");
    if (why && why->is_string()) reason = why->as_string();
    return fail(fmt::format("zeri voice clone: engine did not load: {}", reason));
}

// ---- speech ---------------------------------------------------------------------

Result<SpeechAudio> zeri_tts(const SpeechRequest& r) {
    std::string voice = trimmed(r.voice);
    json::Out body = json::Out::object();
    body["text"] = r.text;
    body["voice"] = voice.empty() ? "af_bella" : voice;
    // The speed is held to 0.5 to 2.0, so a request for 3.0 is spoken at 2.0.
    body["speed"] = float_json(std::clamp(r.speed, 0.5f, 2.0f));
    body["preprocess"] = true;
    body["response_format"] = "wav";
    http::Client client = LUM_TRY(http::http_client(kSpeechTimeout));
    auto request = http::Request::post(zeri_url("/api/v1/synthesize"));
    zeri_request(request);
    http::with_json_body(request, body);
    request.answer_cap = http::kMediaAnswerCap;  // the spoken WAV
    auto answer = client.send(request);
    // Only a failure before the answer's head is worded here. One that came later goes on to
    // zeri_read_audio, whose first check turns it into the sentence for a broken answer.
    if (!answer && !answer.error().after_head) return fail(zeri_unreachable_error(answer.error()));
    return zeri_read_audio(answer, kZeriLabel);
}

Result<SpeechAudio> zeri_clone_tts(const SpeechRequest& r) {
    auto [field, value] = zeri_voice_field(r.voice);
    if (value.empty())
        return fail("zeri voice clone: pick a voice first: a preset, one of your custom voices, or a Voice Store clip");
    // Held to 0.1 to 1.0: 0 is sent as 0.1 and 1.5 as 1.0.
    float temperature = r.temperature;
    if (temperature < 0.1f) temperature = 0.1f;
    if (temperature > 1.0f) temperature = 1.0f;
    json::Out body = json::Out::object();
    body["text"] = r.text;
    body["temperature"] = float_json(temperature);
    // The model of a voice-clone request is its language. Preprocessing is asked for only when
    // that is English or left open.
    body["preprocess"] = r.model.empty() || r.model.starts_with("english");
    body["response_format"] = "wav";
    // The member's name comes from zeri_voice_field, so the body carries either "preset" or
    // "voice" and never both.
    body[field] = value;
    if (!r.model.empty()) body["language"] = r.model;
    http::Response answer = LUM_TRY(zeri_clone_send(body));
    // A 503 is taken to mean that the engine has no model loaded yet: load it, which may wait up
    // to kLoadTimeout, and send the same body once more. There is no third try; a second 503
    // becomes the error text below.
    if (answer.status == 503) {
        LUM_CHECK(zeri_load_model(r.model));
        answer = LUM_TRY(zeri_clone_send(body));
    }
    // Wrapped only to fit the parameter of zeri_read_audio. A request that failed to send has
    // already returned through LUM_TRY, so just the status and the empty body are judged here.
    return zeri_read_audio(http::Outcome<http::Response>(std::move(answer)), kZeriCloneLabel);
}

// ---- the voice-clone engine -------------------------------------------------------

json::Out to_json(const ZeriCloneStatus& s) {
    json::Out out = json::Out::object();
    out["reachable"] = s.reachable;
    out["engineLoaded"] = s.engine_loaded;
    out["modelLoaded"] = s.model_loaded;
    // "model" and "error" are written as null when unset, not left out, so a reader finds the same
    // members in every status.
    out["model"] = s.model ? json::Out(*s.model) : json::Out(nullptr);
    out["downloadedModels"] = s.downloaded_models;
    out["error"] = s.error ? json::Out(*s.error) : json::Out(nullptr);
    return out;
}

ZeriCloneStatus zeri_clone_status() {
    ZeriCloneStatus status;
    auto answer =
        zeri_send(http::Request::get(zeri_url("/api/v1/voice-clone/status")), kStatusTimeout, kZeriCloneLabel);
    if (!answer) return status;  // not reachable: no sentence
    // Any answer at all proves the service is there, even a 401. In that case `reachable` is true
    // and `error` holds the sentence, while the engine fields keep their defaults.
    status.reachable = true;
    if (!answer->success()) {
        status.error = zeri_error_text(answer->status, answer->body, kZeriCloneLabel);
        return status;
    }
    auto parsed = json::parse(answer->body);
    if (!parsed || !parsed->is_object()) return status;
    // A flag that is missing or not a JSON boolean reads as false, so a text such as "true" does
    // not count.
    auto flag = [&](std::string_view key) {
        const json::Value* v = parsed->find(key);
        return v && v->is_bool() && v->as_bool();
    };
    status.engine_loaded = flag("engine_loaded");
    status.model_loaded = flag("model_loaded");
    if (const std::string* model = zeri_string_member(*parsed, "model"); model && !model->empty())
        status.model = *model;
    // An entry may be a plain string or an object named by "name" or, failing that, "model".
    // Entries of any other shape are left out.
    if (const json::Value* list = parsed->find("downloaded_models"); list && list->is_array()) {
        for (const json::Value& item : list->as_array()) {
            if (item.is_string()) {
                status.downloaded_models.push_back(item.as_string());
            } else if (const std::string* name = zeri_string_member(item, "name")) {
                status.downloaded_models.push_back(*name);
            } else if (const std::string* model = zeri_string_member(item, "model")) {
                status.downloaded_models.push_back(*model);
            }
        }
    }
    return status;
}

Status zeri_clone_load(std::string_view model, const CancelCheck& cancelled) {
    return zeri_load_model(model, cancelled);
}

Status zeri_clone_download(std::string_view model, bool all_voices, const CancelCheck& cancelled) {
    if (model.empty()) return fail("zeri voice clone: choose a language to download");
    json::Out body = json::Out::object();
    body["model"] = model;
    body["voices"] = all_voices ? "all" : "default";
    // The answer's content is not looked at: any 2xx status counts as a finished download, unlike
    // zeri_load_model, which also reads "status".
    LUM_TRY(zeri_post("/api/v1/voice-clone/models/download", body, kZeriCloneLabel, kDownloadTimeout, cancelled));
    return {};
}

Status zeri_clone_download_presets(std::string_view model, const CancelCheck& cancelled) {
    json::Out body = json::Out::object();
    body["all"] = true;
    // The model goes under "language" here, while zeri_clone_download sends it as "model". An
    // empty one leaves the member out.
    if (!model.empty()) body["language"] = model;
    LUM_TRY(zeri_post("/api/v1/voice-clone/presets/download", body, kZeriCloneLabel, kDownloadTimeout, cancelled));
    return {};
}

Result<VoiceInfo> zeri_clone_save(std::string_view name, std::string_view model, const ZeriCloneSample& sample,
                                  const CancelCheck& cancelled) {
    // An audio file wins when both sources are given. A blank path counts as no file, so the Voice
    // Store clip is then used.
    bool from_file = sample.audio_path && !keychain::trim_white(*sample.audio_path).empty();
    if (!from_file && !sample.store_voice) return fail("choose a voice sample to clone");
    std::string voice_name = trimmed(name);
    if (voice_name.empty()) return fail("give the custom voice a name");
    json::Out body = json::Out::object();
    body["name"] = voice_name;
    if (!from_file) {
        // Reading store_voice without a test is allowed here: with no file, the check at the top
        // has already returned if it was unset.
        std::string clip = trimmed(*sample.store_voice);
        if (clip.empty()) return fail("pick a Voice Store clip to save");
        body["voice"] = clip;
    } else {
        // The size is checked before the file is read: a sample far beyond
        // the limit is never held in memory.
        const std::string& path = *sample.audio_path;
        auto bytes = read_voice_sample(path, kZeriSampleLimit);
        if (!bytes && bytes.error().too_large)
            return fail(
                fmt::format("sample is {:.1f}MB, and Zeri accepts at most {}MB. A clean 5\u201315 second clip "
                            "works best",
                            static_cast<double>(bytes.error().size) / 1048576.0, kZeriSampleLimit / 1048576));
        // A problem that is not about size is worded with the system's text, or "not a regular
        // file" for a folder or a pipe.
        if (!bytes) return fail(fmt::format("could not read {}: {}", path, bytes.error().io_error));
        body["reference_audio"] = base64(*bytes);
    }
    if (!model.empty()) {
        // The model is loaded only after the name and the sample have been accepted, so a mistake
        // in the input is reported without waiting for a load. A failed load ends the save before
        // anything is sent.
        LUM_CHECK(zeri_load_model(model, cancelled));
        body["language"] = model;
    }
    json::Value answer =
        LUM_TRY(zeri_post("/api/v1/voice-clone/voices/save", body, kZeriCloneLabel, kSaveTimeout, cancelled));
    std::string saved = voice_name;
    // The service may store the voice under another name than the one asked for. The returned id
    // must carry that name, because later speech and delete requests send back what follows
    // "preset:".
    if (const std::string* given = zeri_string_member(answer, "name"); given && !given->empty()) saved = *given;
    return VoiceInfo{"preset:" + saved, "", "custom", saved};
}

Status zeri_clone_delete(std::string_view voice_id, std::string_view model) {
    auto [field, value] = zeri_voice_field(voice_id);
    // Voice Store clips have ids without the prefix, so they come out as "voice" and are refused
    // before a request is made.
    if (field != "preset" || value.empty()) return fail("only custom voices can be deleted here");
    // In a path "+" is a plain plus and not a space as in a query, so each one left by the query
    // encoding is rewritten: "My Voice" becomes "My+Voice" and then "My%20Voice". The language
    // below is a query value and keeps its form.
    std::string segment = stock::encode_query_value(value);
    for (size_t at = segment.find('+'); at != std::string::npos; at = segment.find('+', at))
        segment.replace(at, 1, "%20");
    std::string url = zeri_url("/api/v1/voice-clone/presets/" + segment);
    if (!model.empty()) url += "?language=" + stock::encode_query_value(model);
    http::Response answer = LUM_TRY(zeri_send(http::Request::make("DELETE", url), kDeleteTimeout, kZeriCloneLabel));
    if (!answer.success()) return fail(zeri_error_text(answer.status, answer.body, kZeriCloneLabel));
    return {};
}

// ---- voice lists ------------------------------------------------------------------

Result<std::vector<VoiceInfo>> zeri_voices() {
    json::Value answer = LUM_TRY(zeri_get("/api/v1/voices", kZeriLabel, 15));
    std::vector<VoiceInfo> out;
    const json::Value::Array* items = voice_items(answer);
    // An answer without a usable list gives an empty list, not a failure.
    if (!items) return out;
    for (const json::Value& item : *items) {
        if (item.is_string()) {
            if (!item.as_string().empty()) out.push_back({item.as_string(), "", "local", item.as_string()});
            continue;
        }
        if (!item.is_object()) continue;
        // The fallbacks apply only when a member is absent. An item whose "id" is there but is a
        // number or empty is skipped, even if it has a "name".
        const json::Value* id = item.find("id");
        if (!id) id = item.find("voice_id");
        if (!id) id = item.find("name");
        if (!id || !id->is_string() || id->as_string().empty()) continue;
        const std::string* name = zeri_string_member(item, "name");
        std::string display = name ? *name : id->as_string();
        const std::string* type = zeri_string_member(item, "type");
        // A blend of voices gets no gender, and its display name is marked: "Duo" is shown as "Duo
        // (blend)".
        bool blend = type && type->size() >= 5 && type->starts_with("blend");
        // An empty text and "Unknown" are treated like a missing member, so the gender becomes
        // empty and the locale "local".
        auto known = [&](std::string_view key) -> std::optional<std::string> {
            const std::string* v = zeri_string_member(item, key);
            if (!v || v->empty() || *v == "Unknown") return std::nullopt;
            return *v;
        };
        VoiceInfo voice{id->as_string(), blend ? "" : known("gender").value_or(""), known("language").value_or("local"),
                        blend ? fmt::format("{} (blend)", display) : display};
        out.push_back(std::move(voice));
    }
    return out;
}

Result<std::vector<VoiceInfo>> zeri_clone_voices(std::string_view model) {
    std::string path = "/api/v1/voice-clone/presets";
    if (!model.empty()) path += "?language=" + stock::encode_query_value(model);
    auto presets = zeri_get(path, kZeriCloneLabel, 30);
    auto clips = zeri_get("/api/v1/voice-clone/voices", kZeriCloneLabel, 15);
    // One list is enough: the other's failure is dropped and its voices are simply absent. Only
    // when both fail is there an error, and it is the one of the clips request.
    if (!presets && !clips) return fail(clips.error());
    std::vector<VoiceInfo> out;
    if (presets) {
        if (const json::Value::Array* items = voice_items(*presets)) {
            for (const json::Value& item : *items) {
                std::string name = item_name(item);
                const json::Value* downloaded = item.is_object() ? item.find("downloaded") : nullptr;
                // Only an explicit false hides a preset. An item without "downloaded", such as a
                // plain string, is kept.
                if (name.empty() || (downloaded && downloaded->is_bool() && !downloaded->as_bool())) continue;
                const std::string* kind = zeri_string_member(item, "kind");
                out.push_back({"preset:" + name, "", kind && *kind == "custom" ? "custom" : "preset", name});
            }
        }
        // Moves the user's own voices to the front while both groups keep their order. It has to
        // run before the clips are appended, so that they stay last.
        std::stable_partition(out.begin(), out.end(), [](const VoiceInfo& v) { return v.locale == "custom"; });
    }
    if (clips) {
        if (const json::Value::Array* items = voice_items(*clips)) {
            for (const json::Value& item : *items) {
                std::string name = item_name(item);
                // The id has no "preset:" prefix, which is how zeri_voice_field later knows to
                // send the clip as "voice".
                if (!name.empty()) out.push_back({name, "", "Voice Store", name});
            }
        }
    }
    return out;
}

}  // namespace lumarro::speech
