// The ollama_list_models command, in process and through the command-line
// tool, against a fake Ollama server.

#include <gtest/gtest.h>

#include <cstdlib>

#include "fakes/fake_server.hpp"
#include "keychain/credential_store.hpp"
#include "providers/endpoints.hpp"
#include "support/call.hpp"
#include "support/scoped_env.hpp"

namespace lumarro {
namespace {

using fakes::FakeServer;
using fakes::Reply;

const char* kTags = R"({"models":[{"name":"qwen3:8b","model":"qwen3:8b","size":5225388164,
  "details":{"parameter_size":"8.2B","quantization_level":"Q4_K_M"}},{"name":"gemma3:1b","model":"gemma3:1b"}]})";
const char* kOptions = R"([{"id":"gemma3:1b","label":"gemma3:1b","description":""},)"
                       R"({"id":"qwen3:8b","label":"qwen3:8b","description":"8.2B · Q4_K_M · 4.9 GB"}])";

using testing::ScopedEnv;

struct OllamaCommand : ::testing::Test {
    std::shared_ptr<keychain::MemoryStore> store = std::make_shared<keychain::MemoryStore>();
    keychain::ScopedStore scoped{store};
    ScopedEnv no_url{"OLLAMA_URL", nullptr};
    testing::TestApp app;
    FakeServer fake;
};

TEST_F(OllamaCommand, AnswersTheModelsOfTheConfiguredServer) {
    fake.on("GET", "/ollama/api/tags", {Reply::json(200, kTags)});
    // The stored address wins over the environment; its trailing slashes go.
    ASSERT_TRUE(store->write("OLLAMA_URL", fake.url("/ollama//")));
    ScopedEnv env("OLLAMA_URL", "http://127.0.0.1:9");
    auto r = testing::call(app.dispatcher, "ollama_list_models");
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text, kOptions);
    EXPECT_EQ(fake.count("/ollama/api/tags"), 1u);
}

TEST_F(OllamaCommand, OllamaNotRunning) {
    // With OLLAMA_URL unset the table's loopback default is used; here it
    // points where nothing listens.
    std::string nowhere = fakes::refused_url("");
    endpoints::ScopedOverride down("ollama", nowhere);
    auto r = testing::call(app.dispatcher, "ollama_list_models");
    ASSERT_FALSE(r.ok);
    EXPECT_TRUE(r.text.starts_with("ollama is not reachable at " + nowhere + " — start Ollama first (")) << r.text;
}

TEST_F(OllamaCommand, CommandLineToolAgainstAFakeServer) {
    fake.on("GET", "/api/tags", {Reply::json(200, kTags)});
    testing::TempDir home;
    // The tool finds no Secret Service here, so OLLAMA_URL comes from the environment.
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lumarro-test-bus");
    ScopedEnv url("OLLAMA_URL", fake.url("/").c_str());
    auto run = testing::run_tool(home, "ollama_list_models '{}'");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, kOptions);

    fake.on("GET", "/api/tags", {Reply::json(200, R"({"models":[]})")});
    auto empty = testing::run_tool(home, "ollama_list_models '{}'");
    EXPECT_NE(empty.status, 0);
    EXPECT_EQ(empty.out, "ollama is running but has nothing pulled — run `ollama pull <model>` first");
}

}  // namespace
}  // namespace lumarro
