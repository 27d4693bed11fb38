// The image model lists: the built-in catalogues, and ai33's list read from
// its fake with the hour-long cache and the refusal sentences.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fakes/fake_server.hpp"
#include "fakes/virtual_clock.hpp"
#include "providers/endpoints.hpp"
#include "providers/images/models.hpp"

namespace lumarro::images {
namespace {

using fakes::FakeServer;
using fakes::Reply;

// Pins the model lists at increasing depth: the built-in catalogues, ai33's parsing and option
// building on literal JSON, then whole list_image_models calls against a loopback server. The
// helper below turns options into ordered JSON, so a compared dump also fixes key order. ai33's
// list is cached outside any one test, so the tests that fetch it call forget_ai33_image_models
// before the first request and once more at the end; otherwise one test's list could answer
// another. ScopedOverride aims "ai33" at the fake while it is in scope, and VirtualClock ages the
// cache without real waiting.
nlohmann::ordered_json listed(const std::vector<ModelOption>& list) { return providers::model_options_value(list); }

TEST(ImageModels, BuiltInCataloguesNeedNoKey) {
    auto runware = listed(*image_model_catalogue("runware"));
    // Stops the test on a wrong size, because the checks below index as far as row 19.
    ASSERT_EQ(runware.size(), 29u);
    EXPECT_EQ(runware[0].dump(), R"({"id":"bfl:5@1","label":"FLUX.2 Pro","description":"Black Forest Labs flagship. )"
                                 R"(Keeps faces and style from up to 9 references.","maxRefs":9,"costPer1k":45.0})");
    EXPECT_EQ(runware[1]["description"], "Distilled FLUX 3. Fast, cheap, reads references. (16 steps)");
    // A row without a reference limit or a price leaves those keys out instead of writing null.
    // The raw string needs the j delimiter because the text holds a bracket followed by a quote,
    // which would end a plain R"( literal.
    EXPECT_EQ(
        runware[3].dump(),
        R"j({"id":"runware:400@1","label":"FLUX.2 Dev","description":"Full FLUX.2. Slowest and most detailed. (32 steps)"})j");
    // Compared as printed text, so a price that came out with a long binary tail would fail.
    EXPECT_EQ(runware[4]["costPer1k"].dump(), "0.78");
    EXPECT_EQ(runware[19]["description"], "Ideogram's newest. Clean, faithful pictures; the dearest here.");
    EXPECT_EQ(runware_model_table().size(), 29u);
    EXPECT_EQ(runware_model_row("bfl:3@1")->width, 1392u);
    // Row lookup is case-sensitive: the same id in capitals finds nothing.
    EXPECT_EQ(runware_model_row("BFL:3@1"), nullptr);

    auto lumarro = listed(*image_model_catalogue("lumarro"));
    ASSERT_EQ(lumarro.size(), 3u);
    EXPECT_EQ(lumarro[0]["id"], "hd");
    EXPECT_EQ(lumarro[2]["maxRefs"], 4);
    auto together = listed(*image_model_catalogue("together"));
    EXPECT_EQ(together[2]["costPer1k"].dump(), "5.06");
    EXPECT_FALSE(together[0].contains("maxRefs"));
    EXPECT_EQ(listed(*image_model_catalogue("replicate"))[0]["id"], "black-forest-labs/flux-schnell");
    EXPECT_EQ(listed(*image_model_catalogue("modal"))[0]["id"], "flux-schnell-4");
    // ai33 has no built-in catalogue, so the result is empty and its list has to be fetched.
    EXPECT_FALSE(image_model_catalogue("ai33"));
    EXPECT_EQ(list_image_models("pexels", "k").error(), "unknown image provider: pexels");
}

TEST(Ai33Models, EntriesPerOptionLabelsAndDescriptions) {
    // The number 3 among the ratios is skipped, giving "2 ratios". Resolution 512 is too small, so
    // 1K and 2K remain and become one entry each, with the id written as model@option.
    auto model = parse_ai33_image_model(*json::parse(
        R"({"model_id":"flux-schnell_ai-2x","aspect_ratios":["16:9","9:16",3],"resolutions":["512","1K","2K"],
            "qualities":["low","high"],"default_quality":"high","eta_seconds":20})"));
    ASSERT_TRUE(model);
    auto entries = listed(ai33_model_options({*model}));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].dump(), R"({"id":"flux-schnell_ai-2x@1K","label":"FLUX Schnell AI 2x · 1K",)"
                                 R"("description":"2 ratios · resolution 1K · ~20s"})");
    EXPECT_EQ(entries[1]["label"], "FLUX Schnell AI 2x · 2K");
    // Resolution is what the entries choose between, so only the quality is left as a default.
    EXPECT_EQ(model->defaults, (std::vector<std::pair<std::string, std::string>>{{"quality", "high"}}));

    // Every resolution too small: offered by quality, the default resolution kept.
    auto by_quality = parse_ai33_image_model(*json::parse(
        R"({"model_id":"gpt-image","resolutions":["512","720p"],"default_resolution":"512",
            "qualities":["standard","hd"],"presented_credits":3,"max_prompt_length":-1})"));
    ASSERT_TRUE(by_quality);
    EXPECT_EQ(by_quality->option->first, "quality");
    // The size filter applies to what is offered, not to the default: 512 is refused as a choice
    // yet still kept here.
    EXPECT_EQ(by_quality->defaults, (std::vector<std::pair<std::string, std::string>>{{"resolution", "512"}}));
    // A limit of -1 is not usable and falls back to 2000.
    EXPECT_EQ(by_quality->max_prompt_length, 2000u);
    EXPECT_EQ(ai33_model_description(*by_quality, std::nullopt), "0 ratios · 3 credits");

    // An entry needs a string model_id. An object without one, a bare number and a numeric
    // model_id are dropped without failing the list, so four items leave one.
    auto list = parse_ai33_image_models(*json::parse(R"([{"model_id":"plain"},{"id":"x"},7,{"model_id":5}])"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(listed(ai33_model_options(list))[0].dump(), R"({"id":"plain","label":"Plain","description":"0 ratios"})");

    // The cut lies above 720 and no higher than 1024. A k suffix multiplies, so 0.5k falls below
    // it; "auto" passes without a number, and outer spaces and a plus sign are accepted.
    for (auto [value, kept] : std::vector<std::pair<const char*, bool>>{{"1k", true},
                                                                        {"2K", true},
                                                                        {"4k", true},
                                                                        {"1080p", true},
                                                                        {"2048", true},
                                                                        {"auto", true},
                                                                        {" +1024 ", true},
                                                                        {"0.5k", false},
                                                                        {"720p", false},
                                                                        {"512", false},
                                                                        {"0", false}})
        EXPECT_EQ(keeps_resolution(value), kept) << value;
    // Each separator becomes its own space, so the double hyphen leaves two, and capitalising ß
    // yields SS.
    EXPECT_EQ(ai33_model_label("seedream-4_0--ßig"), "Seedream 4 0  SSig");
}

TEST(Ai33Models, FetchedOnceAnHourWhateverTheKey) {
    forget_ai33_image_models();
    fakes::VirtualClock clock;
    FakeServer fake;
    endpoints::ScopedOverride point("ai33", fake.url(""));
    // The replies are served in order, so seeing "b" proves that a second request was made.
    fake.on(
        "GET", "/v1i/models",
        {Reply::json(200, R"({"models":[{"model_id":"a"}]})"), Reply::json(200, R"({"models":[{"model_id":"b"}]})")});
    EXPECT_EQ((*list_image_models("ai33", "key-1"))[0].id, "a");
    EXPECT_EQ(fake.received()[0].header("xi-api-key"), "key-1");
    // One second short of the hour the list is still fresh, and it is shared: key-2 receives what
    // key-1 fetched.
    clock.advance(std::chrono::seconds(3599));
    EXPECT_EQ((*list_image_models("ai33", "key-2"))[0].id, "a");
    EXPECT_EQ(fake.count(), 1u);
    // At exactly 3600 seconds the list has expired, so the next call fetches again.
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ((*list_image_models("ai33", "key-2"))[0].id, "b");
    EXPECT_EQ(fake.count(), 2u);
    forget_ai33_image_models();
}

TEST(Ai33Models, RefusalsAreWorded) {
    struct Case {
        Reply reply;
        std::string error;
    };
    const Case cases[] = {
        {Reply::text(401, ""),
         "AI33 refused the API key, or the account has too little credit for this picture. Check the key in "
         "Settings, or add credit to the account."},
        {Reply::text(403, ""), "AI33 refused the API key. Check it in Settings."},
        {Reply::text(422, "bad size"),
         "AI33 turned the request down \u2014 try again, or choose another image service."},
        {Reply::text(429, ""), "AI33 is busy or is limiting requests \u2014 wait a few minutes and try again."},
        {Reply::text(500, std::string(400, 'e')),
         "AI33 is having trouble right now \u2014 try again in a few minutes."},
        {Reply::text(200, "<html>"),
         "AI33 answered with something that is not a list of image models \u2014 try again in a few minutes."},
        {Reply::json(200, R"({"models":{}})"),
         "AI33 answered with something that is not a list of image models \u2014 try again in a few minutes."},
    };
    for (const auto& c : cases) {
        // Clears the cache for each case, so that the scripted reply is what gets read.
        forget_ai33_image_models();
        FakeServer fake;
        endpoints::ScopedOverride point("ai33", fake.url(""));
        fake.on("GET", "/v1i/models", {c.reply});
        auto list = list_image_models("ai33", "k");
        ASSERT_FALSE(list) << c.error;
        // Matches the start only, leaving room for details after the sentence.
        EXPECT_TRUE(list.error().starts_with(c.error)) << list.error();
    }
    FakeServer fake;
    endpoints::ScopedOverride point("ai33", fake.url(""));
    fake.on("GET", "/v1i/models", {Reply::json(200, R"({"models":[]})")});
    // An empty array is a valid answer with no models, unlike the object in the last case above,
    // which is refused.
    EXPECT_TRUE(list_image_models("ai33", "k")->empty());
    forget_ai33_image_models();
}

}  // namespace
}  // namespace lumarro::images
