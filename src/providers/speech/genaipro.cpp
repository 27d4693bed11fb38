// genaipro: a task on one of two engines ("labs", "max"), polled until the
// service names the finished audio file, which is then downloaded.
#include <fmt/format.h>

#include "providers/endpoints.hpp"
#include "providers/http.hpp"
#include "providers/service_text.hpp"
#include "providers/speech/speech.hpp"
#include "providers/speech/task_poll.hpp"

namespace lumarro::speech {

namespace {

// A job runs in a fixed order: create the task, take its id from the answer, poll until
// genaipro_task_state reports an end, then download the audio. The first step that fails ends the
// job with its error. The model string picks the engine, which sets both the address and the body
// fields.
constexpr std::chrono::seconds kPollBudget{120};

// The top level wins over "data", and "data" over "metadata". The value comes back whatever its
// type, so the caller checks it; the pointer is valid only as long as the answer lives.
const json::Value* audio_url_of(const json::Value& answer) {
    if (const json::Value* top = answer.find("audio_url")) return top;
    for (std::string_view holder : {"data", "metadata"}) {
        const json::Value* inner = answer.find(holder);
        if (inner && inner->is_object())
            if (const json::Value* url = inner->find("audio_url")) return url;
    }
    return nullptr;
}

}  // namespace

GenaiproModel genaipro_model(std::string_view model) {
    // Only the first colon splits: "max:a:b" gives the max engine and the id "a:b". Without a
    // colon the whole string is the id, on the labs engine.
    size_t colon = model.find(':');
    if (colon == std::string_view::npos) return {false, std::string(model)};
    return {model.substr(0, colon) == "max", std::string(model.substr(colon + 1))};
}

// Failure is tested first, so a failed task that also carries an address still counts as failed.
// Success is read from a non-empty audio address and not from a status word; until one appears,
// the task counts as running.
TaskState genaipro_task_state(const json::Value& answer) {
    const json::Value* status = answer.find("status");
    if (status && status->is_string() && (status->as_string() == "error" || status->as_string() == "failed")) {
        for (std::string_view key : {"error", "error_message"}) {
            // The first key present decides, even when its value isn't text; the general message
            // then stands in.
            if (const json::Value* message = answer.find(key))
                return TaskFailed{message->is_string() ? message->as_string() : "task failed"};
        }
        return TaskFailed{"task failed"};
    }
    const json::Value* url = audio_url_of(answer);
    if (url && url->is_string() && !url->as_string().empty()) return TaskFinished{url->as_string()};
    return TaskRunning{};
}

Result<SpeechAudio> genaipro_synthesize(const SpeechRequest& r) {
    GenaiproModel model = genaipro_model(r.model);
    const std::string api = endpoints::base("genaipro") + "/api/v1";
    std::string create = model.max ? api + "/max/tasks" : api + "/labs/task";
    // Keys in ascending order, as the service's examples write them.
    json::Out body = json::Out::object();
    // The engines name the text differently ("text" here, "input" below), and only labs is sent
    // similarity, stability, style and speaker boost.
    if (model.max) {
        body["is_clone"] = false;
        body["language"] = "en";
        body["model_id"] = model.id;
        body["pitch"] = 0;
        body["speed"] = float_json(r.speed);
        body["text"] = r.text;
        body["voice_id"] = r.voice;
        body["volume"] = 1.0;
    } else {
        body["input"] = r.text;
        body["model_id"] = model.id;
        body["similarity"] = float_json(r.similarity);
        body["speed"] = float_json(r.speed);
        body["stability"] = float_json(r.stability);
        body["style"] = float_json(r.style);
        body["use_speaker_boost"] = r.speaker_boost;
        body["voice_id"] = r.voice;
    }

    http::Client client = LUM_TRY(http::http_client(60));
    auto request = http::Request::post(create);
    http::with_bearer(request, r.key);
    http::with_json_body(request, body);
    auto answer = client.send(request);
    if (!answer) return fail(failed_speech_exchange("genaipro", answer.error(), request.answer_cap));
    if (!answer->success()) return fail(refused_speech_request("genaipro", answer->status, answer->body));
    auto parsed = json::parse(answer->body);
    if (!parsed) return fail(unusable_speech_answer("genaipro", parsed.error(), answer->body));
    const json::Value* id_value = parsed->find("task_id");
    // "id" is read only when "task_id" is absent.
    if (!id_value) id_value = parsed->find("id");
    std::optional<std::string> task_id = id_value ? http::json_scalar_text(*id_value) : std::nullopt;
    if (!task_id) return fail(unusable_speech_answer("genaipro", "no task id", answer->body));

    // The status address extends the create address, so polling stays on the engine that took the
    // task: id 42 on max gives "/max/tasks/42".
    std::string status_url = fmt::format("{}/{}", create, http::encode_path_segment(*task_id));
    std::string audio_url = LUM_TRY(poll_task("genaipro", status_url, *task_id, PollAuth{PollAuth::Kind::Bearer, r.key},
                                              kPollBudget, &genaipro_task_state));
    // Only the address is handed over here, not the key.
    std::string audio = LUM_TRY(download_answer_audio(audio_url));
    return SpeechAudio{std::move(audio), "mp3"};
}

}  // namespace lumarro::speech
