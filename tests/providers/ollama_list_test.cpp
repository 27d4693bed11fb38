// The Ollama model list against a loopback fake of the server's "/api/tags".

#include <gtest/gtest.h>

#include "fakes/fake_server.hpp"
#include "providers/http.hpp"
#include "providers/ollama.hpp"

namespace lumarro::providers {
namespace {

using fakes::FakeServer;
using fakes::Reply;

// The entries stand out of name order, and the last one has an empty `details`, so its description
// can hold nothing but a size.
const char* kTags = R"({"models":[
  {"name":"llama3.1:8b","model":"llama3.1:8b","modified_at":"2026-11-02T10:00:00Z","size":4920753328,
   "digest":"a1b2","details":{"format":"gguf","family":"llama","parameter_size":"8.0B","quantization_level":"Q4_K_M"}},
  {"name":"gemma:2b","model":"gemma:2b","size":1678456656,
   "details":{"parameter_size":"3B","quantization_level":"Q4_0"}},
  {"name":"all-minilm:latest","model":"all-minilm:latest","size":45960996,"details":{}}]})";

TEST(OllamaList, ModelsOfTheServerAsOptions) {
    FakeServer fake;
    fake.on("GET", "/api/tags", {Reply::json(200, kTags)});
    auto r = ollama_list_models(fake.url());
    ASSERT_TRUE(r) << r.error();
    // Options come back sorted by id, and the description parts that exist are joined by a middle
    // dot. Sizes use powers of 1024: 4920753328 / 1024^3 is 4.58, shown as 4.6 GB, while 45960996
    // is below 1 GB and 45960996 / 1024^2 is 43.8, shown as 44 MB.
    EXPECT_EQ(model_options_json(*r),
              R"([{"id":"all-minilm:latest","label":"all-minilm:latest","description":"44 MB"},)"
              R"({"id":"gemma:2b","label":"gemma:2b","description":"3B · Q4_0 · 1.6 GB"},)"
              R"({"id":"llama3.1:8b","label":"llama3.1:8b","description":"8.0B · Q4_K_M · 4.6 GB"}])");
    // Asserted rather than expected, because `received()[0]` below needs a request to exist; it
    // also pins that one list costs one request.
    ASSERT_EQ(fake.count(), 1u);
    auto got = fake.received()[0];
    EXPECT_EQ(got.header("User-Agent"), http::kUserAgent);
    EXPECT_FALSE(got.has_header("Authorization"));
}

TEST(OllamaList, ServerProblemsAsSentences) {
    FakeServer empty;
    empty.on("GET", "/api/tags", {Reply::json(200, R"({"models":[]})")});
    EXPECT_EQ(ollama_list_models(empty.url()).error(),
              "ollama is running but has nothing pulled — run `ollama pull <model>` first");

    // A 404 with a long body: the full sentence is compared, so no part of the page can slip into
    // it.
    FakeServer html;
    std::string page = "<html>" + std::string(400, 'x') + "</html>";
    html.on("GET", "/api/tags", {Reply::text(404, page)});
    EXPECT_EQ(
        ollama_list_models(html.url()).error(),
        "Ollama does not have the address or model the app asked for \u2014 check the Ollama address in Settings, and that "
        "Ollama is running there.");

    // Status 200 with a body that does not parse. Only the start of the sentence is pinned, as
    // detail follows the dash.
    FakeServer garbled;
    garbled.on("GET", "/api/tags", {Reply::text(200, "not json")});
    EXPECT_TRUE(ollama_list_models(garbled.url())
                    .error()
                    .starts_with("Ollama answered with something that is not a list of models \u2014 "));

    std::string nowhere = fakes::refused_url("");
    auto r = ollama_list_models(nowhere);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("ollama is not reachable at " + nowhere + " — start Ollama first ("))
        << r.error();
    EXPECT_TRUE(r.error().ends_with(")"));

    // Credentials written into the configured address never reach the sentence.
    std::string with_login = nowhere;
    // `find("://") + 3` is where the host starts, the place a URL carries its login.
    with_login.insert(with_login.find("://") + 3, "me:s3cret-pass@");
    auto hidden = ollama_list_models(with_login);
    ASSERT_FALSE(hidden);
    EXPECT_EQ(hidden.error().find("s3cret"), std::string::npos) << hidden.error();
    // The mask must be there too: an error that dropped the address altogether would pass the
    // check above.
    EXPECT_NE(hidden.error().find("://***@"), std::string::npos) << hidden.error();
}

}  // namespace
}  // namespace lumarro::providers
