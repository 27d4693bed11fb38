// ai33: a paid task submitted as a form, polled until its audio is ready,
// then the audio file downloaded.
#include <fmt/format.h>

#include "providers/endpoints.hpp"
#include "providers/http.hpp"
#include "providers/speech/speech.hpp"
#include "providers/speech/task_poll.hpp"

namespace lumarro::speech {

// Maps one poll answer to the state that poll_task acts on. An answer without a text status, or
// with an unknown one, counts as still running, so a status word not listed here prolongs the
// polling instead of failing the task.
TaskState ai33_task_state(const json::Value& answer) {
    const json::Value* status = answer.find("status");
    if (!status || !status->is_string()) return TaskRunning{};
    const std::string& s = status->as_string();
    if (s == "failed" || s == "error") {
        const json::Value* message = answer.find("error_message");
        return TaskFailed{message && message->is_string() ? message->as_string() : "task failed"};
    }
    if (s == "done") {
        const json::Value* metadata = answer.find("metadata");
        const json::Value* url = metadata ? metadata->find("audio_url") : nullptr;
        if (url && url->is_string()) return TaskFinished{url->as_string()};
        // A finished task without a usable URL is a failure: reported as running, it would be
        // polled on although nothing more is coming.
        return TaskFailed{"task finished without an audio URL"};
    }
    return TaskRunning{};
}

Result<SpeechAudio> ai33_tts(const SpeechRequest& r, std::string_view voice_prefix) {
    const std::string base = endpoints::base("ai33");
    const std::string voice = http::ai33_voice_id(r.voice, voice_prefix);
    const std::string speed = fmt::format("{}", r.speed);
    // The exchange is built inside the lambda because client and request are moved out of it; each
    // call needs new ones. The strings prepared above are captured by reference and stay the same
    // from one call to the next.
    auto answer = LUM_TRY(http::send_with_retry("ai33", [&]() -> Result<http::Exchange> {
        http::Client client = LUM_TRY(http::http_client(60));
        auto request = http::Request::post(fmt::format("{}/v3/text-to-speech", base));
        http::with_secret_header(request, "xi-api-key", r.key);
        http::with_multipart(
            request,
            {http::MultipartPart{"voice_id", voice, {}, {}}, http::MultipartPart{"text", r.text, {}, {}},
             http::MultipartPart{"speed", speed, {}, {}}, http::MultipartPart{"with_transcript", "false", {}, {}}});
        return http::Exchange{std::move(client), std::move(request)};
    }));
    if (!answer.success()) return fail(refused_speech_request("ai33", answer.status, answer.body));
    auto parsed = json::parse(answer.body);
    if (!parsed) return fail(unusable_speech_answer("ai33", parsed.error(), answer.body));
    // A successful HTTP status is not yet an accepted task: the body must also hold "success" as a
    // JSON true. A missing field or the text "true" counts as a rejection.
    const json::Value* success = parsed->find("success");
    if (!success || !success->is_bool() || !success->as_bool())
        return fail(fmt::format("ai33 rejected the request: {}", answer.body));
    const json::Value* task = parsed->find("task_id");
    if (!task || !task->is_string()) return fail(unusable_speech_answer("ai33", "no task id", answer.body));
    // Refers into `parsed`, which therefore has to stay alive and unchanged until the polling is
    // over.
    const std::string& task_id = task->as_string();

    // The task id comes from the service, so it is escaped to remain a single path segment.
    std::string url = fmt::format("{}/v1/task/{}", base, http::encode_path_segment(task_id));
    // The time allowed for polling is worked out from the text to be spoken. The task is submitted
    // once above; from here on only its state is asked for, with the same key.
    std::string audio_url = LUM_TRY(poll_task("ai33", url, task_id, PollAuth{PollAuth::Kind::XiApiKey, r.key},
                                              std::chrono::seconds(http::tts_timeout_secs(r.text)), &ai33_task_state));
    std::string audio = LUM_TRY(download_answer_audio(audio_url));
    return SpeechAudio{std::move(audio), "mp3"};
}

}  // namespace lumarro::speech
