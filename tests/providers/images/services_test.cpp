// Runware, Together, the Modal endpoint, ai33 tasks and the Lumarro Image
// Server against their loopback fakes, with waits in virtual time.
#include <gtest/gtest.h>

#include <list>
#include <nlohmann/json.hpp>
#include <regex>

#include "fakes/fake_server.hpp"
#include "fakes/virtual_clock.hpp"
#include "keychain/credential_store.hpp"
#include "providers/endpoints.hpp"
#include "providers/images/image_server.hpp"
#include "providers/images/models.hpp"
#include "providers/images/providers.hpp"

namespace lumarro::images {
namespace {

using fakes::FakeServer;
using fakes::Reply;
using fakes::VirtualClock;
using std::chrono::seconds;

// Tests the remaining picture services on two levels: the functions that build a request or an
// error text are called directly, then generate_image is run against a fake server to see the
// requests, waits and final answer. The helper below makes the usual job, whose setting is a key
// for some services and the server's address for Modal and the Lumarro Image Server. The fixture
// redirects the services with fixed addresses, replaces the keychain with one in memory and clears
// ai33's cached model list on both sides of a test. Scripting a route again replaces its replies,
// and the last reply repeats, so steps within a test depend on their order.
ImageJob job(std::string model, std::string aspect = "16:9") {
    return ImageJob{
        .setting = "key-1", .model = std::move(model), .prompt = "a fox", .aspect_ratio = std::move(aspect)};
}

struct ServiceFake : ::testing::Test {
    // Waits move this clock instead of real time, so the tests of 10 and 15 minute limits finish
    // at once.
    VirtualClock clock;
    FakeServer server;
    // A list builds each override in place and never moves it, which a growing vector would need
    // to do.
    std::list<endpoints::ScopedOverride> overrides;
    std::shared_ptr<keychain::MemoryStore> store = std::make_shared<keychain::MemoryStore>();
    // Must follow store, which it is built from. While it lives, key lookups go to the memory
    // store and not to the user's keychain.
    keychain::ScopedStore scoped_store{store};
    ServiceFake() {
        // Modal and the Lumarro Image Server are missing here because their address comes from the
        // job or the keychain.
        for (const char* name : {"runware", "together", "ai33"}) overrides.emplace_back(name, server.url(""));
        // The cached model list outlives a test, so an earlier test's list would otherwise replace
        // the one scripted here.
        forget_ai33_image_models();
    }
    ~ServiceFake() override { forget_ai33_image_models(); }
};

// ---- Runware ----------------------------------------------------------------

TEST(Runware, TaskIdsHaveTheShapeOfVersion4Uuids) {
    // The third group must start with the version digit 4, and the fourth with the variant digit
    // 8.
    std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-8[0-9a-f]{3}-[0-9a-f]{12}");
    std::string id = runware_task_uuid(0x1823456789abcdefULL);
    EXPECT_TRUE(std::regex_match(id, shape)) << id;
    // The digits come from the number's low end upwards: 89abcdef, then 4567, then 823 behind the
    // fixed 4, then the leading 1 in 8001. The last group resembles the low twelve digits but is
    // not a copy: it ends in ec where the input ends in ef.
    EXPECT_EQ(id, "89abcdef-4567-4823-8001-456789abcdec");
    // The version and variant digits are set even when the number gives nothing but zeros.
    EXPECT_EQ(runware_task_uuid(0), "00000000-0000-4000-8000-000000000000");
}

TEST(Runware, BodiesFollowTheModelsRow) {
    // Goes over every limit at once. The prompt is cut from 5000 to 3000 characters and the twelve
    // references to nine, the maxRefs of this model's row.
    ImageJob pro = job("bfl:5@1");
    pro.prompt = std::string(5000, 'p');
    for (int i = 0; i < 12; ++i) pro.references.push_back("data:image/jpeg;base64,R" + std::to_string(i));
    // Too large for the field, so it is held at 2147483647. Wrapping to 32 bits would have given
    // 705032704 instead.
    pro.seed = 5000000000;
    // The request is an array holding one task, hence the index.
    auto t = runware_task(pro, "u-1")[0];
    EXPECT_EQ(t["positivePrompt"].get<std::string>().size(), 3000u);
    EXPECT_EQ(t["inputs"]["referenceImages"].size(), 9u);
    EXPECT_FALSE(t.contains("steps") || t.contains("negativePrompt"));
    EXPECT_EQ(t["seed"], 2147483647u);
    EXPECT_EQ(t["width"], 1344u);

    ImageJob dev = job("runware:400@1");
    // This model's row has no reference limit, which means it takes none: the picture is left out
    // instead of being sent and refused.
    dev.references = {"data:a"};
    EXPECT_FALSE(runware_task(dev, "u")[0].contains("inputs"));
    EXPECT_EQ(runware_task(dev, "u")[0]["steps"], 32u);

    // A model without a row still works, with the common picture size, 20 steps and the standard
    // negative prompt.
    auto unknown = runware_task(job("someone:1@1", "9:16"), "u")[0];
    EXPECT_EQ(unknown["width"], 768u);
    EXPECT_EQ(unknown["height"], 1344u);
    EXPECT_EQ(unknown["steps"], 20u);
    EXPECT_EQ(unknown["negativePrompt"], "text, words, letters, writing, captions, labels, watermark, signature, logo");
    // A row may bring its own size, which replaces the common 1344 and is swapped for portrait.
    EXPECT_EQ(runware_task(job("bfl:3@1"), "u")[0]["width"], 1392u);
    EXPECT_EQ(runware_task(job("bfl:3@1", "9:16"), "u")[0]["width"], 752u);
    ImageJob recraft = job("recraft:v4.1@flash");
    // Some models take no seed, so the field is left out although the job has one.
    recraft.seed = 3;
    EXPECT_FALSE(runware_task(recraft, "u")[0].contains("seed"));
    EXPECT_EQ(runware_task(job("bfl:flux@3-image-klein"), "u")[0]["steps"], 16u);
    // Steps and the negative prompt are separate choices: this model gets the first without the
    // second.
    EXPECT_FALSE(runware_task(job("bfl:flux@3-image-klein"), "u")[0].contains("negativePrompt"));
}

TEST_F(ServiceFake, RunwareSendsOneTaskAndReadsItsAddress) {
    server.on("POST", "/v1", {Reply::json(200, R"({"data":[{"imageURL":"https://im.runware.ai/a.png"}]})")});
    EXPECT_EQ(*generate_image("runware", job("runware:400@4")), "https://im.runware.ai/a.png");
    auto got = server.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].header("Authorization"), "Bearer key-1");
    // The body starts with a bracket because the tasks travel as an array, and height comes first
    // because keys are in byte order.
    EXPECT_TRUE(got[0].body.starts_with(R"([{"height":768,"model":"runware:400@4","negativePrompt":)")) << got[0].body;

    struct Case {
        Reply reply;
        std::string error;
    };
    // A 200 answer can still carry an error, whose message is then shown in place of the general
    // sentence. An empty data list without errors, or text that is not JSON, counts as no picture.
    const Case cases[] = {
        {Reply::json(200, R"({"data":[],"errors":[{"message":"invalid model"}]})"), "runware: invalid model"},
        {Reply::json(200, R"({"data":[]})"), "Runware answered with something that is not a picture \u2014 "},
        {Reply::text(400, std::string(500, 'b')),
         "Runware turned the request down \u2014 try again, or choose another image service."},
        {Reply::text(200, "nope"), "Runware answered with something that is not a picture \u2014 "},
    };
    for (const auto& c : cases) {
        server.on("POST", "/v1", {c.reply});
        auto answer = generate_image("runware", job("x"));
        ASSERT_FALSE(answer);
        EXPECT_TRUE(answer.error().starts_with(c.error)) << answer.error();
    }
}

// ---- Together ---------------------------------------------------------------

TEST_F(ServiceFake, TogetherStepsAndAnswers) {
    // The step count depends on the model: none is sent for pro, 5 for the Lightning model and 28
    // for dev.
    EXPECT_FALSE(together_body(job("black-forest-labs/FLUX.2-pro")).contains("steps"));
    EXPECT_EQ(together_body(job("Rundiffusion/Juggernaut-Lightning-Flux"))["steps"], 5);
    EXPECT_EQ(together_body(job("black-forest-labs/FLUX.2-dev", "9:16"))["steps"], 28);
    EXPECT_EQ(together_body(job("black-forest-labs/FLUX.2-dev", "9:16"))["width"], 768u);

    // The calls below use these replies in order. The first has both forms and the address wins,
    // the second is wrapped as a data address, and the third has neither and is refused.
    server.on("POST", "/v1/images/generations",
              {Reply::json(200, R"({"data":[{"url":"https://t/a.png","b64_json":"QUJD"}]})"),
               Reply::json(200, R"({"data":[{"b64_json":"QUJD"}]})"), Reply::json(200, R"({"data":[{}]})")});
    EXPECT_EQ(*generate_image("together", job("black-forest-labs/FLUX.2-dev")), "https://t/a.png");
    EXPECT_EQ(*generate_image("together", job("black-forest-labs/FLUX.2-dev")), "data:image/png;base64,QUJD");
    EXPECT_EQ(generate_image("together", job("m")).error(),
              "Together AI answered with something that is not a picture \u2014 try again, or choose another image "
              "service.");
    EXPECT_EQ(
        server.received()[0].body,
        R"({"height":768,"model":"black-forest-labs/FLUX.2-dev","n":1,"prompt":"a fox","steps":28,"width":1344})");
}

TEST_F(ServiceFake, TogetherRetriesBusyAnswersWithinItsBudget) {
    // The 503 repeats without end, so it is the time budget that stops the retries.
    server.on("POST", "/v1/images/generations", {Reply::text(503, "busy")});
    auto answer = generate_image("together", job("m"));
    ASSERT_FALSE(answer);
    // The total depends on random extra time, so the pattern accepts any time from 200 to 299
    // seconds.
    EXPECT_TRUE(
        std::regex_match(answer.error(), std::regex("Together AI kept answering 503 — it was still failing after "
                                                    "2\\d\\ds of retrying\\.")))
        << answer.error();
    auto waits = clock.sleeps();
    ASSERT_GE(waits.size(), 6u);
    // Base waits in seconds, to which less than one second is added. They fit doubling between a
    // floor of 5 and a ceiling of 30: after 16 comes 30, not 32.
    const int expected[] = {5, 5, 8, 16, 30, 30};
    for (size_t i = 0; i < 6; ++i) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(waits[i]).count();
        EXPECT_GE(ms, expected[i] * 1000) << i;
        EXPECT_LT(ms, expected[i] * 1000 + 1000) << i;
    }
    // One request comes first and one follows each wait, so no wait is spent after the last
    // answer.
    EXPECT_EQ(server.count(), waits.size() + 1);

    // A long hint: each wait is cut to 60 s; the budget's end names the asked time.
    FakeServer other;
    // Takes over from the fixture's override for the rest of this test.
    endpoints::ScopedOverride point("together", other.url(""));
    Reply limited = Reply::text(429, "{}");
    // 5400 seconds is the 1h 30m in the message. The message uses the time asked for, not the
    // shortened waits.
    limited.headers = {{"retry-after", "5400"}};
    other.on("POST", "/v1/images/generations", {limited});
    // The clock still holds the sleeps of the first half, so the check below starts after them.
    size_t before = clock.sleeps().size();
    EXPECT_EQ(generate_image("together", job("m")).error(),
              "Together AI's rate limit is spent: it asked to be left alone for 1h 30m, which is a daily allowance "
              "rather than a short burst. Wait it out, or switch to another provider in Settings.");
    // Exactly 60 seconds, with nothing random added, unlike the waits without a hint.
    for (size_t i = before; i < clock.sleeps().size(); ++i) EXPECT_EQ(clock.sleeps()[i], seconds(60));

    other.on("POST", "/v1/images/generations", {Reply::text(400, R"({"error":"third_party_data_sharing_blocked"})")});
    size_t sent = other.count();
    EXPECT_TRUE(generate_image("together", job("m")).error().starts_with("Together refused this model"));
    // A 400 will not improve with time, so it is sent once and not retried.
    EXPECT_EQ(other.count(), sent + 1);
}

// ---- Modal ------------------------------------------------------------------

TEST_F(ServiceFake, ModalSendsStepsFromTheModelAndReturnsTheBytes) {
    // The steps are the number after the last hyphen, or the whole name if it has none. 0 and 51
    // are out of range, and text or a number too big for the type is no number; these fall back to
    // 4. A leading plus sign is accepted.
    for (auto [model, steps] : std::vector<std::pair<const char*, uint32_t>>{{"flux-schnell-8", 8},
                                                                             {"flux-schnell-0", 4},
                                                                             {"flux-schnell-51", 4},
                                                                             {"flux-schnell-x", 4},
                                                                             {"flux-schnell-+12", 12},
                                                                             {"12", 12},
                                                                             {"flux", 4},
                                                                             {"a-99999999999999", 4}})
        EXPECT_EQ(modal_steps(model), steps) << model;
    // The hex escape ends at the j, which is not a hex digit. A letter from a to f there would
    // become part of the escape.
    server.on("POST", "/deploy/gen", {Reply::text(200, "\xFF\xD8\xFFjpeg")});
    ImageJob modal = job("flux-schnell-8", "9:16");
    // The setting is the address itself, and white space around it, as left by pasting, is
    // removed.
    modal.setting = "  " + server.url("/deploy/gen") + " \n";
    EXPECT_EQ(*generate_image("modal", modal), "data:image/png;base64,/9j/anBlZw==");
    EXPECT_EQ(server.received()[0].body, R"({"height":1344,"num_inference_steps":8,"prompt":"a fox","width":768})");
    // With an address as the setting there is no key to send.
    EXPECT_FALSE(server.received()[0].has_header("Authorization"));

    // One reply for each of the next three calls, which also shows that a 500 is not retried here.
    // A 200 with an empty body is a failure, not an empty picture.
    server.on("POST", "/deploy/gen", {Reply::text(200, ""), Reply::text(404, "x"), Reply::text(500, "boom")});
    EXPECT_EQ(generate_image("modal", modal).error(), "modal: endpoint returned no image");
    EXPECT_EQ(generate_image("modal", modal).error(),
              "modal: endpoint not found — re-check the URL from `modal deploy`");
    EXPECT_EQ(generate_image("modal", modal).error(),
              "Modal is having trouble right now \u2014 try again in a few minutes.");
    size_t sent = server.count();
    modal.setting = "my-app.modal.run";
    EXPECT_NE(generate_image("modal", modal).error().find("MODAL_ENDPOINT_URL"), std::string::npos);
    EXPECT_EQ(server.count(), sent);
}

// ---- ai33 -------------------------------------------------------------------

constexpr const char* kAi33Models =
    R"({"models":[{"model_id":"seedream","aspect_ratios":["auto","1:1","4:3"],"resolutions":["1K","2K"],
        "default_resolution":"1K","qualities":["std"],"default_quality":"high","max_prompt_length":5}]})";

TEST_F(ServiceFake, Ai33FitsTheRequestToTheModel) {
    // The parser wants the array itself, so it is taken out of the "models" object first.
    auto models = parse_ai33_image_models(*json::parse(kAi33Models)->find("models"));
    auto fitted = ai33_submission(job("seedream@2K"), models);
    EXPECT_EQ(fitted.model_id, "seedream");
    // The prompt is exactly as long as this model's limit of 5, so nothing is cut.
    EXPECT_EQ(fitted.prompt, "a fox");
    // 16:9 is about 1.78 and not offered; 4:3 at 1.33 is nearer than 1:1, and "auto" is passed
    // over. The 2K from the id replaces the default 1K, while the default quality is sent although
    // the model's list does not name it.
    EXPECT_EQ(fitted.parameters, R"({"aspect_ratio":"4:3","quality":"high","resolution":"2K"})");
    auto whole = ai33_submission(job("seedream@"), models);
    // With nothing after the @, the text is not split. The whole of it is the model id, which
    // matches no listed model, so no defaults are added.
    EXPECT_EQ(whole.model_id, "seedream@");
    EXPECT_EQ(whole.parameters, R"({"aspect_ratio":"16:9"})");
    ImageJob other = job("other@hd");
    other.prompt = std::string(2500, 'x');
    // For an unknown model the part after the @ is sent as the resolution, and the prompt is cut
    // to the general limit of 2000.
    auto unknown = ai33_submission(other, models);
    EXPECT_EQ(unknown.parameters, R"({"aspect_ratio":"16:9","resolution":"hd"})");
    EXPECT_EQ(unknown.prompt.size(), 2000u);
    Ai33ImageModel m{.model_id = "m", .aspect_ratios = {"auto", "wide", "2:1", "1:2"}};
    // "auto" and "wide" have no numeric value and are skipped. Of the rest, 2 is nearer to 1.78
    // than 0.5 is.
    EXPECT_EQ(ai33_aspect_ratio("16:9", &m), "2:1");
    // A wanted ratio that cannot be read as numbers cannot be compared, so it is passed on
    // unchanged.
    EXPECT_EQ(ai33_aspect_ratio("tall", &m), "tall");
    EXPECT_EQ(*aspect_ratio_value(" 3 : 2 "), 1.5);
    // A zero side gives no value, so it cannot enter the comparison.
    EXPECT_FALSE(aspect_ratio_value("0:1"));
}

TEST_F(ServiceFake, Ai33SubmitsAFormAndChecksTheTask) {
    server.on("GET", "/v1i/models", {Reply::json(200, kAi33Models)});
    server.on("POST", "/v1i/task/generate-image", {Reply::json(200, R"({"success":true,"task_id":"t-1"})")});
    // Four failed checks, one unfinished and one finished: the task survives a bad spell as long
    // as it ends before a fifth failure in a row.
    server.on(
        "GET", "/v1/task/t-1",
        {Reply::text(503, ""), Reply::text(503, ""), Reply::text(503, ""), Reply::text(503, ""),
         Reply::json(200, R"({"status":"running"})"),
         Reply::json(200, R"({"status":"done","metadata":{"result_images":[{"imageUrl":"https://ai33/x.png"}]}})")});
    EXPECT_EQ(*generate_image("ai33", job("seedream@2K")), "https://ai33/x.png");
    auto got = server.received();
    // Request 0 fetched the model list, which must come before the form because the parameters are
    // fitted to it.
    const auto& form = got[1];
    EXPECT_EQ(form.header("xi-api-key"), "key-1");
    EXPECT_EQ(form.param("prompt"), "a fox");
    EXPECT_EQ(form.param("model_id"), "seedream");
    EXPECT_EQ(form.param("generations_count"), "1");
    EXPECT_EQ(form.param("model_parameters"), R"({"aspect_ratio":"4:3","quality":"high","resolution":"2K"})");
    std::vector<seconds> waits;
    // Cut to whole seconds, so any fraction added to a wait is ignored.
    for (auto d : clock.sleeps()) waits.push_back(std::chrono::duration_cast<seconds>(d));
    // Each of the six checks has 3 seconds before it. The failed ones are followed by a further 2,
    // 4, 8 and 16 seconds, and the unfinished one by nothing extra.
    EXPECT_EQ(waits, (std::vector<seconds>{seconds(3), seconds(2), seconds(3), seconds(4), seconds(3), seconds(8),
                                           seconds(3), seconds(16), seconds(3), seconds(3)}));
}

TEST_F(ServiceFake, Ai33ChecksGiveUpAsTheyShould) {
    // Failing to get the model list does not stop a picture: the job goes on as for an unknown
    // model, and the errors below come from later steps.
    server.on("GET", "/v1i/models", {Reply::text(500, "")});
    server.on("POST", "/v1i/task/generate-image", {Reply::json(200, R"({"success":true,"task_id":"t-2"})")});
    // Five failures in a row end the task. The message names the task so that the user can find it
    // at the service.
    server.on("GET", "/v1/task/t-2", {Reply::text(502, "bad gateway")});
    EXPECT_EQ(generate_image("ai33", job("m")).error(),
              "AI33 is having trouble right now \u2014 try again in a few minutes. (after 5 tries, task t-2)");
    // A refused key gets its own sentence, without the count of tries that a server failure ends
    // in.
    server.on("GET", "/v1/task/t-2", {Reply::text(401, "")});
    EXPECT_EQ(generate_image("ai33", job("m")).error(),
              "AI33 refused the API key, or the account has too little credit for this picture. Check the key in "
              "Settings, or add credit to the account.");
    server.on("GET", "/v1/task/t-2", {Reply::json(200, R"({"status":"failed"})")});
    EXPECT_EQ(generate_image("ai33", job("m")).error(), "ai33: image generation failed");
    // "done" is not enough: without a result image the task counts as failed.
    server.on("GET", "/v1/task/t-2", {Reply::json(200, R"({"status":"done","metadata":{}})")});
    EXPECT_EQ(generate_image("ai33", job("m")).error(), "ai33 finished the task without an image");
    server.on("GET", "/v1/task/t-2", {Reply::json(200, R"({"status":"queued"})")});
    // Earlier steps in this test used the same route, so their checks have to be subtracted.
    size_t before = server.count("/v1/task/t-2");
    EXPECT_EQ(generate_image("ai33", job("m")).error(),
              "ai33: image was still generating after 600s (task t-2). It may yet finish and use credits — check your "
              "AI33 history before retrying");
    // 200 checks at 3 seconds each make the 600 seconds in the message.
    EXPECT_EQ(server.count("/v1/task/t-2") - before, 200u);
    // A refusal can arrive with status 200, so the success field decides and the service's message
    // is passed on.
    server.on("POST", "/v1i/task/generate-image", {Reply::json(200, R"({"success":false,"message":"no credits"})")});
    EXPECT_EQ(generate_image("ai33", job("m")).error(), "ai33: no credits");
    // Without a task id there is nothing to check, so the job ends here.
    server.on("POST", "/v1i/task/generate-image", {Reply::json(200, R"({"success":true})")});
    EXPECT_EQ(generate_image("ai33", job("m")).error(), "ai33 returned no task_id");
    server.on("POST", "/v1i/task/generate-image", {Reply::text(422, "bad")});
    EXPECT_EQ(generate_image("ai33", job("m")).error(),
              "AI33 turned the request down \u2014 try again, or choose another image service.");
}

// ---- Lumarro Image Server ---------------------------------------------------

TEST(ImageServer, AddressesSizesAndErrorTexts) {
    EXPECT_EQ(image_server_base_url("  gpu-box:8000/// "), "http://gpu-box:8000/v1");
    // An address already ending in /v1 does not get a second one.
    EXPECT_EQ(image_server_base_url("https://x.example/v1/"), "https://x.example/v1");
    // Six references are cut to four. The seed is sent in full, where Runware's is held to a
    // 31-bit limit, and the 9:16 ratio puts the short side of 1088 first.
    ImageJob full = job("full-hd", "9:16");
    for (int i = 0; i < 6; ++i) full.references.push_back("data:" + std::to_string(i));
    full.seed = 12345678901ull;
    EXPECT_EQ(image_server_job(full).dump(),
              R"({"images":["data:0","data:1","data:2","data:3"],"output_format":"png","prompt":"a fox",)"
              R"("response_format":"url","seed":12345678901,"size":"1088x1920"})");
    EXPECT_FALSE(image_server_job(job("hd")).contains("images"));
    EXPECT_EQ(image_server_job(job("fast"))["size"], "1024x576");
    // The error code selects the sentence, and the server's own message is trimmed and put in
    // brackets. Without a code, as in the next check, the HTTP status decides.
    EXPECT_EQ(image_server_error_text(500, R"({"error":{"code":"out_of_memory","message":"  CUDA OOM  "}})"),
              "Lumarro Image Server ran out of GPU memory — pick a smaller size, or close GPU-heavy apps (CUDA OOM).");
    EXPECT_EQ(image_server_error_text(418, "teapot"),
              "Lumarro Image Server turned the request down \u2014 try again, or choose another image service.");
    EXPECT_EQ(image_server_error_text(401, ""),
              "Lumarro Image Server: wrong or missing API key — copy it again from the server window into Settings.");
}

TEST_F(ServiceFake, ImageServerJobsQueueFullTimeLimitAndFailures) {
    ImageJob hd = job("hd");
    // The setting carries the address, so this service's key comes from the keychain.
    hd.setting = server.url("");
    // A key of only white space counts as no key, so the first request carries no Authorization
    // header.
    EXPECT_TRUE(store->write("LUMARRO_IMAGE_API_KEY", " "));
    // A full queue is worth waiting for: the job is posted again 2 seconds later and then
    // accepted.
    server.on("POST", "/v1/jobs",
              {Reply::json(429, R"({"error":{"code":"queue_full"}})"), Reply::json(202, R"({"id":"j1"})")});
    server.on("GET", "/v1/jobs/j1",
              {Reply::json(200, R"({"status":"running"})"),
               Reply::json(200, R"({"status":"succeeded","result":{"data":[{"b64_json":"QQ=="}]}})")});
    EXPECT_EQ(*generate_image("lumarro", hd), "data:image/png;base64,QQ==");
    EXPECT_FALSE(server.received()[0].has_header("Authorization"));
    EXPECT_EQ(clock.sleeps().front(), seconds(2));

    // Now the queue stays full, so the waiting limit is what ends the job.
    server.on("POST", "/v1/jobs", {Reply::json(429, R"({"error":{"code":"queue_full"}})")});
    size_t before = server.count("/v1/jobs");
    auto start = clock.now();
    EXPECT_EQ(generate_image("lumarro", hd).error(),
              "Lumarro Image Server is busy with a full queue — try again in a moment.");
    EXPECT_EQ(server.count("/v1/jobs") - before, 7u);
    // Seven posts fit into exactly 90 seconds of virtual time.
    EXPECT_EQ(clock.now() - start, seconds(90));

    EXPECT_TRUE(store->write("LUMARRO_IMAGE_API_KEY", "srv-key"));
    server.on("POST", "/v1/jobs", {Reply::json(202, R"({"id":"j2"})")});
    // The job runs without end, to reach the 15 minute limit.
    server.on("GET", "/v1/jobs/j2", {Reply::json(200, R"({"status":"running"})")});
    server.on("POST", "/v1/jobs/j2/cancel", {Reply::json(200, "{}")});
    EXPECT_EQ(generate_image("lumarro", hd).error(),
              "Lumarro Image Server took more than 15 minutes on this image — is it running on the CPU?");
    // On giving up the app cancels the job once, so the server does not go on with a picture
    // nobody waits for.
    EXPECT_EQ(server.count("/v1/jobs/j2/cancel"), 1u);
    EXPECT_EQ(server.received().back().header("Authorization"), "Bearer srv-key");

    struct Case {
        std::string job;
        std::string error;
    };
    // The error code chooses the sentence where there is one; a plain failure gets the general
    // advice. A success with no data is reported as a missing image.
    const Case cases[] = {
        {R"({"status":"failed"})",
         "Lumarro Image Server failed on this image — it restarts itself; try again, and "
         "check logs/engine.log if it keeps happening."},
        {R"({"status":"cancelled","error":{"code":"cancelled"}})",
         "The image was cancelled on the Lumarro Image Server."},
        {R"({"status":"failed","error":{"code":"no_model_installed"}})",
         "Lumarro Image Server has no model installed yet — run install.bat on that machine."},
        {R"({"status":"succeeded","result":{"data":[]}})", "Lumarro Image Server finished the job but sent no image"},
    };
    for (const auto& c : cases) {
        // Only the check route changes. The creation route still answers with j2 from above.
        server.on("GET", "/v1/jobs/j2", {Reply::json(200, c.job)});
        EXPECT_EQ(generate_image("lumarro", hd).error(), c.error);
    }
    server.on("POST", "/v1/jobs", {Reply::json(202, R"({"job":1})")});
    EXPECT_EQ(generate_image("lumarro", hd).error(), "Lumarro Image Server sent a job without an id");
    // Nothing listens at this address. The port can differ between runs, so only the start of the
    // message is compared.
    hd.setting = fakes::refused_url("");
    EXPECT_TRUE(
        generate_image("lumarro", hd).error().starts_with("Can't reach the Lumarro Image Server at http://127.0.0.1:"));
}

TEST_F(ServiceFake, ImageServerHealthCheck) {
    // A new fixture has an empty store, so no address is known. This is the one case here that
    // returns an error instead of a status.
    EXPECT_EQ(lumarro_image_check().error(), "Add the server URL first.");
    // Ends in two slashes, which must be removed before the path is added.
    EXPECT_TRUE(store->write("LUMARRO_IMAGE_URL", server.url("/") + "/"));
    struct Case {
        Reply reply;
        std::string answer;
    };
    // Whole answers are compared, so fields without a value must appear as null. In the first case
    // both warnings apply and the CPU one is shown. Version 2 is newer than the app knows, while
    // 1.5 brings no warning. An idle server counts as good because it loads its model on demand.
    const Case cases[] = {
        {Reply::json(200, R"({"status":"ready","hardware":{"gpus":[{"name":"RTX 4090"}]},"default_model":"flux2-klein",
            "engine":{"cpu_fallback_reason":"no CUDA"},"api_version":2})"),
         R"({"ok":true,"headline":"Connected — ready","detail":"RTX 4090 · flux2-klein","warning":"Running on the CPU (no CUDA) — each image takes minutes."})"},
        {Reply::json(200, R"({"status":"ready","api_version":2})"),
         R"({"ok":true,"headline":"Connected — ready","detail":null,"warning":"This server speaks a newer API than this app knows — update Lumarro if images fail."})"},
        {Reply::json(200, R"({"status":"idle","engine":{"model":"m"},"api_version":1.5})"),
         R"j({"ok":true,"headline":"Connected — the model loads on the first image (a few seconds)","detail":"m","warning":null})j"},
        {Reply::json(200, R"({"status":"error"})"),
         R"({"ok":false,"headline":"The server reports an error","detail":null,"warning":null})"},
        {Reply::json(200, R"({"status":"no_model"})"),
         R"({"ok":false,"headline":"No model installed","detail":"Run install.bat on the server machine.","warning":null})"},
        {Reply::json(200, R"({"status":"warming"})"),
         R"({"ok":false,"headline":"Unexpected status \"warming\"","detail":null,"warning":null})"},
        {Reply::text(401, ""),
         R"({"ok":false,"headline":"Wrong API key","detail":"Copy the key from the server window again.","warning":null})"},
        {Reply::text(502, "proxy"),
         R"({"ok":false,"headline":"The server answered 502","detail":"The server is having trouble — restart )"
         R"(runserver.bat on that machine, and check logs/engine.log if it keeps happening.","warning":null})"},
        {Reply::text(404, "<html><h1>Not Found</h1></html>"),
         R"({"ok":false,"headline":"The server answered 404","detail":"That address may not be a Lumarro Image )"
         R"(Server, or the server is out of date — check the address in Settings, and update the server.",)"
         R"("warning":null})"},
        {Reply::text(200, "<html>router</html>"),
         R"({"ok":false,"headline":"That URL isn't a Lumarro Image Server","detail":")" + server.url("/v1") +
             R"(","warning":null})"},
    };
    for (const auto& c : cases) {
        server.on("GET", "/v1/health", {c.reply});
        auto status = lumarro_image_check();
        // A server that answers with an error, or is something else altogether, still gives a
        // status: ok is false and the headline says why.
        ASSERT_TRUE(status) << status.error();
        EXPECT_EQ(to_json(*status).dump(), c.answer);
    }
    // No key was stored in this test, so none is sent.
    EXPECT_FALSE(server.received().back().has_header("Authorization"));
    EXPECT_TRUE(store->write("LUMARRO_IMAGE_URL", fakes::refused_url("")));
    // A refused connection is also a status, so the settings page gets a headline and the address
    // that was tried.
    auto down = lumarro_image_check();
    EXPECT_EQ(down->headline, "Server not running");
    EXPECT_TRUE(down->detail->starts_with("Nothing answered at http://127.0.0.1:")) << *down->detail;
}

}  // namespace
}  // namespace lumarro::images
