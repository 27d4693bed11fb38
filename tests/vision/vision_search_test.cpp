// The vision search: the box conversion table, the reading of answers, and
// whole searches against a loopback fake vision model: batching per
// provider, provider choice, pictures outside the library, spent keys.

#include <gtest/gtest.h>
#include <vips/vips8>

#include <openssl/evp.h>

#include "fakes/fake_server.hpp"
#include "fakes/vision_model.hpp"
#include "keychain/credential_store.hpp"
#include "platform/vips.hpp"
#include "providers/endpoints.hpp"
#include "support/pictures.hpp"
#include "support/scoped_env.hpp"
#include "support/setup_app.hpp"
#include "vision/vision_search.hpp"

namespace fs = std::filesystem;

namespace lumarro::vision {
namespace {

using fakes::FakeServer;
using fakes::Received;
using fakes::Reply;

// Turns the optional box into text, so that a dropped box and a converted one fit in the same
// column of the table.
std::string box_text(const std::array<double, 4>& b, uint64_t w, uint64_t h, bool left_first) {
    auto box = vision_box(b, w, h, left_first);
    if (!box) return "dropped";
    return fmt::format("{} {} {} {}", (*box)[0], (*box)[1], (*box)[2], (*box)[3]);
}

TEST(VisionBox, ConversionTable) {
    struct Case {
        std::array<double, 4> b;
        uint64_t w, h;
        bool left_first;
        std::string box;
    };
    // Input is in thousandths; output is left, top, right, bottom as fractions. Without left_first
    // the top comes first, so 100, 200, 500, 600 gives 0.2 0.1 0.6 0.5. With left_first the
    // shorter side is stretched: at 1000 by 500, y 50 to 250 becomes 0.1 to 0.5. In the next row y
    // reaches 700, which doubled would pass 1000, so it is taken as it stands. Unknown sizes and
    // square pictures are not stretched, and a box only 4 thousandths high is dropped.
    const std::vector<Case> cases = {
        {{100, 200, 500, 600}, 800, 600, false, "0.2 0.1 0.6 0.5"},
        {{0, 0, 4, 1000}, 800, 600, false, "dropped"},
        {{500, 200, 100, 600}, 800, 600, false, "dropped"},  // reversed
        {{100, 50, 300, 250}, 1000, 500, true, "0.1 0.1 0.3 0.5"},
        {{100, 300, 300, 700}, 1000, 500, true, "0.1 0.3 0.3 0.7"},
        {{50, 100, 250, 300}, 500, 1000, true, "0.1 0.1 0.5 0.3"},  // a tall picture: x doubled
        {{100, 100, 900, 900}, 0, 0, true, "0.1 0.1 0.9 0.9"},
        {{100, 100, 900, 1000}, 600, 600, true, "0.1 0.1 0.9 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(box_text(c.b, c.w, c.h, c.left_first), c.box);
}

TEST(VisionAnswer, Reading) {
    // Flattens the answer to text such as "0:ship,;". A picture that was read but has no things
    // still shows as "2:;", which sets it apart from one that was not read at all.
    auto things = [](const std::string& text) {
        std::string out;
        for (const auto& [n, list] : read_vision_answer(text)) {
            out += std::to_string(n) + ":";
            for (const auto& t : list) out += t.label + ",";
            out += ";";
        }
        return out;
    };
    const std::string thing = R"({"label":" ship ","box_2d":[1,2,3,4]})";
    EXPECT_EQ(things("```json\n{\"pictures\":[{\"n\":0,\"things\":[" + thing + "]}]}\n```"), "0:ship,;");
    // The empty result means the answer was not read: had it been, picture 0 would show as "0:;".
    // A code fence around the JSON is accepted, a sentence before it is not.
    EXPECT_EQ(things("Here you go: {\"pictures\":[{\"n\":0,\"things\":[]}]}"), "");
    // Numbers given as text count after trimming, so " 2 " and "+3" are read, while -1, "two" and
    // a lone "+" give no picture. Picture 4 gets its ship from the second entry, since the first
    // has no list. In picture 5, "a" falls out for having five numbers, "c" for a value above 1000
    // and the last for a blank label. "b" stays because skipping its "x" leaves exactly four
    // numbers.
    EXPECT_EQ(things(R"({"pictures":[{"n":" 2 ","things":[]},{"n":"+3"},{"n":2.0},{"n":-1},{"n":"two"},{"n":"+"},)"
                     R"({"n":4,"things":"none"},{"n":5,"things":[{"label":"a","box_2d":[1,2,3,4,5]},)"
                     R"({"label":"b","box_2d":[1,"x",2,3,4]},{"label":"c","box_2d":[1,2,3,1001]},)"
                     R"({"label":"  ","box_2d":[1,2,3,4]}]},{"n":4,"things":[)" +
                     thing + "]}]}"),
              "2:;3:;4:ship,;5:b,;");
    // Fixes the length of the instruction, so a change to its wording has to be made here as well.
    EXPECT_EQ(vision_instruction(false).size(), 914u);
    EXPECT_NE(vision_instruction(true).find("\"box_2d\":[x1,y1,x2,y2]}]}]}, x from the left edge"), std::string::npos);
}

// The size of the JPEG inside a data URL.
std::pair<int, int> sent_size(const std::string& url) {
    const std::string b64 = url.substr(url.find(',') + 1);
    std::string bytes(b64.size(), '\0');
    // Base64 yields three bytes for every four characters, so a buffer as long as the text is
    // large enough. The returned length counts padding as zero bytes, which may leave up to two
    // behind the end of the JPEG; that does not affect the size read from it.
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                            reinterpret_cast<const unsigned char*>(b64.data()), static_cast<int>(b64.size()));
    bytes.resize(static_cast<size_t>(n));
    // Checks the media type together with the first characters of the encoded data, so the label
    // alone is not enough.
    EXPECT_TRUE(url.starts_with("data:image/jpeg;base64,/9j/"));
    auto image = vips::VImage::new_from_buffer(bytes.data(), bytes.size(), "");
    return {image.width(), image.height()};
}

// The key store is replaced before the application is set up, so keys come from memory and each
// test starts with none. All four providers share one fake and are told apart by the first part of
// the path.
struct VisionSearch : ::testing::Test {
    std::shared_ptr<keychain::MemoryStore> keys = std::make_shared<keychain::MemoryStore>();
    keychain::ScopedStore scoped_keys{keys};
    testing::SetUpApp app;
    FakeServer fake;
    endpoints::ScopedOverride gemini{"gemini", fake.url("/gemini")};
    endpoints::ScopedOverride groq{"groq", fake.url("/groq")};
    endpoints::ScopedOverride openai{"openai", fake.url("/openai")};
    endpoints::ScopedOverride deepseek{"deepseek", fake.url("/deepseek")};
    testing::ScopedEnv no_trace{"LUMARRO_TRACE", nullptr};

    VisionSearch() {
        // A fatal assertion returns from the function it is in, which a constructor does not
        // allow, so a failure here is recorded and the setup goes on.
        EXPECT_TRUE(platform::ensure_vips());
        for (const char* name : {"gemini", "groq", "openai", "deepseek"})
            fake.on("POST", std::string("/") + name + "/chat/completions",
                    [](const Received& r) { return fakes::vision_reply(r); });
    }

    // Builds n items with ids s0, s1 and so on, each with its own 40 by 20 picture in the library.
    // Files are made only once, so a test can call this repeatedly. The spaces around the
    // narration are there to be trimmed in the prompt.
    VisionRequest pictures(size_t n) {
        VisionRequest r;
        for (size_t i = 0; i < n; ++i) {
            fs::path p = app.root() / "demo" / "images" / ("p" + std::to_string(i) + ".png");
            if (!fs::exists(p)) testing::make_picture(p, 40, 20, {30, 90, 200});
            r.items.push_back({"s" + std::to_string(i), p.string(), " A ship. ", "a ship at sea"});
        }
        return r;
    }
};

TEST_F(VisionSearch, BatchesPerProvider) {
    ASSERT_TRUE(keys->write("GEMINI_API_KEY", "gm-key-0123456789"));
    auto answer = find_things(pictures(25));
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ((*answer)["provider"], "gemini");
    EXPECT_EQ((*answer)["model"], "gemini-3.5-flash-lite");
    EXPECT_EQ((*answer)["results"].size(), 25u);
    EXPECT_EQ((*answer)["missed"].dump(), "[]");
    EXPECT_EQ((*answer)["promptTokens"], 150);
    // The last picture is number 4 of the third batch and must come back as s24, so the numbers
    // within a batch are mapped to the ids of the request. The size is that of the file.
    EXPECT_EQ((*answer)["results"][24].dump(),
              R"({"id":"s24","width":40,"height":20,"things":[{"label":"ship","box":[0.2,0.1,0.6,0.5]}]})");
    auto got = fake.received();
    ASSERT_EQ(got.size(), 3u);
    std::vector<size_t> per_request;
    for (const auto& r : got) per_request.push_back(fakes::image_urls(r).size());
    EXPECT_EQ(per_request, (std::vector<size_t>{10, 10, 5}));
    auto body = nlohmann::json::parse(got[2].body);
    EXPECT_EQ(body["messages"][0]["content"][0]["text"], vision_instruction(false));
    // The instruction is part 0 and each picture takes two parts after it, so the text for picture
    // 4 is at 1 + 2 * 4 = 9. The narration arrives without its outer spaces.
    EXPECT_EQ(body["messages"][0]["content"][9]["text"],
              R"(Picture 4. Narration: "A ship.". Description: "a ship at sea")");
    EXPECT_EQ(got[2].header("Authorization"), "Bearer gm-key-0123456789");

    // Groq: one picture a request, each numbered 0, boxes left-first.
    ASSERT_TRUE(keys->write("GROQ_API_KEY", "gq-key-0123456789"));
    auto request = pictures(3);
    request.prefer = "groq";
    // A Gemini model together with Groq as the preferred provider: the model does not fit, so
    // Groq's own default is used.
    request.model = "gemini-3.5-flash";
    answer = find_things(request);
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["model"], "qwen/qwen3.8-27b");
    EXPECT_EQ(fake.count("/groq/chat/completions"), 3u);
    // The fake still holds the three Gemini requests from above, hence the check of the path.
    for (const auto& r : fake.received()) {
        if (r.path == "/groq/chat/completions") {
            EXPECT_NE(r.body.find("Picture 0. Narration"), std::string::npos);
        }
    }
}

TEST_F(VisionSearch, ProviderChoice) {
    // No key is stored yet, so this also shows that an empty request is reported before a missing
    // key.
    EXPECT_EQ(find_things({}).error(), "no pictures to look at");
    EXPECT_EQ(find_things(pictures(1)).error(),
              "Finding things in pictures needs a Gemini, Groq or OpenAI key \u2014 add one in Settings.");
    ASSERT_TRUE(keys->write("DEEPSEEK_API_KEY", "ds-key-0123456789"));
    // DeepSeek is not among the providers the message suggests, yet it is used when its key is the
    // only one.
    EXPECT_EQ((*find_things(pictures(1)))["provider"], "deepseek");
    ASSERT_TRUE(keys->write("OPENAI_API_KEY", "oa-key-0123456789"));
    struct Case {
        std::optional<std::string> prefer, model;
        std::string provider, chosen;
    };
    // Both the DeepSeek and the OpenAI key are stored by now. A model from OpenAI's list is kept,
    // while gpt-4o gives way to the default. Preferring Gemini without a key falls back to OpenAI,
    // and so does having no preference: a DeepSeek model name alone does not steer the choice to
    // DeepSeek.
    for (const Case& c : std::vector<Case>{{"openai", "gpt-5.6-luna", "openai", "gpt-5.6-luna"},
                                           {"openai", "gpt-4o", "openai", "gpt-6-luna"},
                                           {"gemini", "gemini-3.5-flash", "openai", "gpt-6-luna"},
                                           {std::nullopt, "deepseek-flash", "openai", "gpt-6-luna"}}) {
        auto request = pictures(1);
        request.prefer = c.prefer;
        request.model = c.model;
        auto answer = find_things(request);
        ASSERT_TRUE(answer);
        EXPECT_EQ((*answer)["provider"], c.provider);
        EXPECT_EQ((*answer)["model"], c.chosen);
    }
}

TEST_F(VisionSearch, PicturesSizesAndTheLibraryOnly) {
    ASSERT_TRUE(keys->write("GEMINI_API_KEY", "gm-key-0123456789"));
    testing::TempDir outside;
    // A real, readable picture, so it can only be refused for where it lies.
    testing::make_picture(outside / "secret.png", 30, 30, {0, 0, 0});
    fs::path wide = app.root() / "demo" / "images" / "wide.jpg";
    fs::path small = app.root() / "demo" / "images" / "small.png";
    testing::make_picture(wide, 1920, 1080, {200, 10, 10}, ".jpg");
    testing::make_picture(small, 100, 50, {10, 200, 10});
    // The link itself is inside the library and only its target is not, so checking the path as
    // written would let it through.
    fs::create_symlink(outside / "secret.png", app.root() / "demo" / "images" / "link.png");
    VisionRequest request;
    request.items = {{"wide", wide.string(), "", ""},
                     {"gone", (app.root() / "demo" / "nothing.png").string(), "", ""},
                     {"outside", (outside / "secret.png").string(), "", ""},
                     {"link", (app.root() / "demo" / "images" / "link.png").string(), "", ""},
                     {"dots", (app.root() / "demo" / ".." / ".." / "secret.png").string(), "", ""},
                     {"folder", (app.root() / "demo").string(), "", ""},
                     {"small", small.string(), "", ""}};
    auto answer = find_things(request);
    ASSERT_TRUE(answer) << answer.error();
    // Pictures that can't be used don't fail the search; their ids are listed in the order of the
    // request.
    EXPECT_EQ((*answer)["missed"].dump(), R"(["gone","outside","link","dots","folder"])");
    ASSERT_EQ((*answer)["results"].size(), 2u);
    // The results report the size of the original file, not of the reduced picture that was sent.
    EXPECT_EQ((*answer)["results"][0]["width"], 1920);
    EXPECT_EQ((*answer)["results"][1]["height"], 50);
    ASSERT_EQ(fake.count(), 1u);
    auto urls = fakes::image_urls(fake.received()[0]);
    ASSERT_EQ(urls.size(), 2u);
    // Pictures are sent 384 wide with their proportions kept: 1920 by 1080 shrinks by a factor of
    // 5 to 384 by 216. The small one is enlarged, from 100 by 50 to 384 by 192.
    EXPECT_EQ(sent_size(urls[0]), (std::pair<int, int>{384, 216}));
    EXPECT_EQ(sent_size(urls[1]), (std::pair<int, int>{384, 192}));
    // 230 a picture and 200; the client adds its allowance for a reasoning model.
    EXPECT_EQ(nlohmann::json::parse(fake.received()[0].body)["max_tokens"], 660 + 1024);
}

TEST_F(VisionSearch, SpentKeysAndFailedRequests) {
    ASSERT_TRUE(keys->write("OPENAI_API_KEY", "oa-key-0123456789"));
    const std::string spent = R"({"error":{"code":"insufficient_quota"}})";
    // Shared with the handler by reference, so the test can decide later which request meets the
    // spent key.
    size_t n = 0;
    fake.on("POST", "/openai/chat/completions",
            [&](const Received& r) { return ++n == 2 ? Reply::json(429, spent) : fakes::vision_reply(r); });
    auto answer = find_things(pictures(20));
    ASSERT_TRUE(answer) << answer.error();
    // The first batch of eight succeeds and the second meets the spent key. The search then stops,
    // so the remaining pictures are never sent, but what was already found is returned and the
    // other twelve are listed as missed.
    EXPECT_EQ((*answer)["results"].size(), 8u);
    EXPECT_EQ((*answer)["missed"].size(), 12u);
    EXPECT_EQ((*answer)["missed"][0], "s8");
    EXPECT_EQ(fake.count(), 2u);

    n = 1;  // the first request now meets the spent key
    // With no batch answered before the key runs out there is nothing to return, so the same
    // refusal becomes an error of the whole search.
    auto first = find_things(pictures(20));
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error(),
              "OpenAI says this key has no credit left. Add credit to the account, or switch to another "
              "provider in Settings.");

    fake.on("POST", "/openai/chat/completions", {Reply::json(400, R"({"error":"bad request"})")});
    // Unlike a spent key, a plain refusal does not turn into an error even when nothing was found:
    // the answer is valid, has no results and lists all ten pictures as missed.
    auto failing = find_things(pictures(10));
    ASSERT_TRUE(failing);
    EXPECT_EQ((*failing)["results"].dump(), "[]");
    EXPECT_EQ((*failing)["missed"].size(), 10u);
    EXPECT_EQ((*failing)["promptTokens"], 0);
}

}  // namespace
}  // namespace lumarro::vision
