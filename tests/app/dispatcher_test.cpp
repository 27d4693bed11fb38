/*
 * Checks how a command call travels from request to answer: the table row gives the kind and
 * flags, the dispatcher runs the handler, and a responder delivers the text. Tests put their own
 * handlers under names of existing rows, so that the row's kind and flags still apply. Where a
 * handler has to be caught in the middle, promises fix the order: wait until it reports its start,
 * act on it from the test thread, then let it end and collect its answer.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "app/command_table.hpp"
#include "commands/avatar.hpp"
#include "commands/stock.hpp"
#include "commands/update.hpp"
#include "core/log.hpp"
#include "core/runtime.hpp"
#include "support/call.hpp"

namespace lumarro {
namespace {

using testing::call;
using testing::TestApp;

// Adding or removing a command means changing these numbers. The names below are eleven, the same
// as the count of Sync rows, so together they pin the whole set: a twelfth Sync row fails the
// count, a swapped one fails its name.
TEST(Dispatcher, TableHasTheInterfaceCommands) {
    const auto& table = command_table();
    EXPECT_EQ(table.size(), 94u);
    size_t sync = 0;
    for (const auto& e : table) sync += e.kind == CommandKind::Sync;
    EXPECT_EQ(sync, 11u);
    TestApp app;
    for (const char* name :
         {"app_info", "log_frontend", "log_frontend_error", "support_log_dir", "update_install", "stock_sources",
          "visuals_cancel", "render_scratch_mp4", "render_cancel", "list_music", "sfx_library_dir"})
        EXPECT_EQ(app.dispatcher.kind_of(name), CommandKind::Sync) << name;
    EXPECT_EQ(app.dispatcher.kind_of("render_video"), CommandKind::Async);
    // Probes the file with ffmpeg, which must not hold the window's thread.
    EXPECT_EQ(app.dispatcher.kind_of("allow_music_file"), CommandKind::Async);
    EXPECT_EQ(app.dispatcher.kind_of("zeri_clone_download_presets"), CommandKind::Async);
}

TEST(Dispatcher, RowsNameTheirHandlersAndFlags) {
    const auto& table = command_table();
    size_t built = 0;
    for (const auto& e : table) {
        built += e.handler != nullptr;
        // The list is compared in both directions: a row that gains the flag without being named
        // here fails, and so does a named row that loses it.
        bool tagged = e.name == "stock_search" || e.name == "stock_pick" || e.name == "image_generate" ||
                      e.name == "zeri_clone_load" || e.name == "zeri_clone_download" ||
                      e.name == "zeri_clone_download_presets" || e.name == "zeri_clone_save" ||
                      e.name == "audio_envelope";
        EXPECT_EQ((e.flags & kCancellableByJobTag) != 0, tagged) << e.name;
    }
    // Every command of the interface has its handler.
    EXPECT_EQ(built, kCommandCount);
    EXPECT_EQ(table[*find_command("stock_search")].handler, &commands::stock_search);
    EXPECT_EQ(table[*find_command("update_check")].handler, &commands::update_check);
    EXPECT_EQ(table[*find_command("avatar_voice")].handler, &commands::avatar_voice);
    EXPECT_FALSE(find_command("render_videos"));
}

// Cancelling a tag also reaches the tags below it: the request carries dispatch-test-run/m1 and
// the cancel names only dispatch-test-run.
TEST(Dispatcher, TaggedCallAnswersCancelledAndItsHandlerSeesIt) {
    TestApp app;
    std::promise<void> started;
    std::promise<bool> seen;
    app.dispatcher.set_handler("stock_pick", [&](CommandContext& c) -> Result<json::Out> {
        started.set_value();
        while (!c.cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        seen.set_value(true);
        return fail("the transfer stopped");
    });
    std::promise<testing::Answer> answer;
    app.dispatcher.handle(Request{"stock_pick", *json::parse(R"({"req":{"jobTag":"dispatch-test-run/m1"}})"),
                                  Responder([&](bool ok, std::string t) { answer.set_value({ok, t}); })});
    // Without this wait the cancel could come first; then, as the second half shows, the handler
    // would never run and the wait for seen would not end.
    started.get_future().wait();
    EXPECT_TRUE(call(app.dispatcher, "visuals_cancel", R"({"tag":"dispatch-test-run"})").ok);
    EXPECT_EQ(answer.get_future().get().text, "cancelled");
    EXPECT_TRUE(seen.get_future().get());

    // Already cancelled: answered at once, the handler never runs.
    std::atomic<int> runs{0};
    app.dispatcher.set_handler("stock_search", [&](CommandContext&) -> Result<json::Out> {
        ++runs;
        return json::Out::array();
    });
    // The tag m2 is new, but it falls under the run cancelled above, so that cancel holds for
    // later calls as well as for those in progress.
    EXPECT_EQ(call(app.dispatcher, "stock_search", R"({"req":{"jobTag":"dispatch-test-run/m2"}})").text, "cancelled");
    EXPECT_EQ(runs.load(), 0);
    // No tag, or an empty one: the handler runs and is never cancelled.
    EXPECT_EQ(call(app.dispatcher, "stock_search", R"({"req":{"jobTag":""}})").text, "[]");
    EXPECT_EQ(call(app.dispatcher, "stock_search", R"({"req":{}})").text, "[]");
    EXPECT_EQ(runs.load(), 2);
}

// Here jobTag stands at the top level beside model, not inside req as in the test above; both
// places must be heard.
TEST(Dispatcher, LongHeldRowsRunOnTheBlockingPoolAndHearATopLevelTag) {
    TestApp app;
    EXPECT_TRUE(command_table()[*find_command("zeri_clone_download")].flags & kLongHeld);
    std::promise<std::string> thread_name;
    std::promise<void> started;
    app.dispatcher.set_handler("zeri_clone_download", [&](CommandContext& c) -> Result<json::Out> {
        // Linux limits a thread name to 15 characters and a closing zero, hence 16 bytes; the
        // prefix looked for below takes 9 of them.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        thread_name.set_value(name);
        started.set_value();
        while (!c.cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return fail("stopped");
    });
    std::promise<testing::Answer> answer;
    app.dispatcher.handle(Request{"zeri_clone_download",
                                  *json::parse(R"({"model":"english","jobTag":"dispatch-test-zeri/dl"})"),
                                  Responder([&](bool ok, std::string t) { answer.set_value({ok, t}); })});
    started.get_future().wait();
    EXPECT_TRUE(call(app.dispatcher, "visuals_cancel", R"({"tag":"dispatch-test-zeri"})").ok);
    EXPECT_EQ(answer.get_future().get().text, "cancelled");
    EXPECT_TRUE(thread_name.get_future().get().starts_with("blocking-"));
}

TEST(Dispatcher, UnknownAndNearMissNamesAreNotFound) {
    TestApp app;
    // Among these are near misses by case, a trailing space, a lost underscore, a doubled letter
    // and a z for an s: the lookup has to match the name exactly.
    for (const char* name : {"App_info", "app_info ", "appinfo", "", "app_infoo", "plugin:app|version",
                             "zeri_clone_download_presetz", "render_videos"}) {
        auto a = call(app.dispatcher, name);
        EXPECT_FALSE(a.ok) << name;
        // The name is echoed as it came, so the empty one gives two spaces in a row between
        // Command and not.
        EXPECT_EQ(a.text, std::string("Command ") + name + " not found");
    }
}

TEST(Dispatcher, AppInfoAnswersTheFixedIdentity) {
    TestApp app;
    auto a = call(app.dispatcher, "app_info", R"({"ignored":1})");
    ASSERT_TRUE(a.ok) << a.text;
    EXPECT_EQ(a.text, R"({"name":"Lumarro","version":"4.5.0","platform":"Linux"})");
}

TEST(Dispatcher, ArgumentSentences) {
    TestApp app;
    std::atomic<int> runs{0};
    app.dispatcher.set_handler("script_read", [&](CommandContext& c) -> Result<json::Out> {
        // LUM_TRY leaves the handler with the error, so the counter below it moves only when the
        // argument was read; that is why five bad calls leave it at 0.
        auto path = LUM_TRY(c.arg<std::string>("path"));
        ++runs;
        return path;
    });
    // An array counts as having no keys and reads like an empty object, while a key that is
    // present with null is a wrong type, not a missing key.
    struct Case {
        const char* args;
        const char* error;
    } cases[] = {
        {"{}", "invalid args `path` for command `script_read`: command script_read missing required key path"},
        {"[]", "invalid args `path` for command `script_read`: command script_read missing required key path"},
        {R"({"path":5})",
         "invalid args `path` for command `script_read`: invalid type: integer `5`, expected a string"},
        {R"({"path":null})", "invalid args `path` for command `script_read`: invalid type: null, expected a string"},
        {R"({"path":"a","path":"b"})", "invalid args `path` for command `script_read`: duplicate field `path`"},
    };
    for (const auto& c : cases) {
        auto a = call(app.dispatcher, "script_read", c.args);
        EXPECT_FALSE(a.ok);
        EXPECT_EQ(a.text, c.error) << c.args;
    }
    EXPECT_EQ(runs.load(), 0);
    auto ok = call(app.dispatcher, "script_read", R"({"path":"/x.txt","extra":[1]})");
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.text, "\"/x.txt\"");

    auto raw = testing::call_raw(app.dispatcher, "script_read", RawBody{"bytes", {}});
    EXPECT_EQ(raw.text,
              "invalid args `path` for command `script_read`: command script_read expected a value for key path but "
              "the IPC call used a bytes payload");
}

TEST(Dispatcher, SlowTaskDoesNotHoldBackFastOnes) {
    TestApp app;
    std::promise<void> release;
    auto released = release.get_future().share();
    app.dispatcher.set_handler("capcut_status", [released](CommandContext&) -> Result<json::Out> {
        released.wait();
        return "slow";
    });
    app.dispatcher.set_handler("project_list", [](CommandContext&) -> Result<json::Out> {
        // Waits on the blocking pool like the file commands do.
        return run_blocking([]() -> Result<json::Out> { return "fast"; });
    });
    std::promise<testing::Answer> slow_answer;
    auto slow = slow_answer.get_future();
    app.dispatcher.handle(Request{"capcut_status", json::Value(json::Value::Object{}),
                                  Responder([&](bool ok, std::string t) { slow_answer.set_value({ok, t}); })});
    // A command answered at once and a fast task both finish while the slow one waits.
    EXPECT_TRUE(call(app.dispatcher, "app_info", "{}", std::chrono::seconds(5)).ok);
    EXPECT_EQ(call(app.dispatcher, "project_list", "{}", std::chrono::seconds(5)).text, "\"fast\"");
    // A wait of zero only asks for the state: timeout means that the slow command has still not
    // answered after both others have.
    EXPECT_EQ(slow.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    // Has to come before the get below, which would otherwise wait for a handler that waits for
    // the test.
    release.set_value();
    EXPECT_EQ(slow.get().text, "\"slow\"");
}

TEST(Dispatcher, SyncCommandIsAnsweredWhileABlockingJobRuns) {
    TestApp app;
    std::promise<void> release;
    auto released = release.get_future().share();
    std::promise<void> started;
    app.dispatcher.set_handler("list_fonts", [&, released](CommandContext&) -> Result<json::Out> {
        // The wait sits inside run_blocking here, whereas the slow handler of the test above
        // blocks its own thread.
        return run_blocking([&, released]() -> Result<json::Out> {
            started.set_value();
            released.wait();
            return json::Out::array();
        });
    });
    std::promise<testing::Answer> font_answer;
    app.dispatcher.handle(Request{"list_fonts", json::Value(json::Value::Object{}),
                                  Responder([&](bool ok, std::string t) { font_answer.set_value({ok, t}); })});
    started.get_future().wait();
    auto a = call(app.dispatcher, "app_info", "{}", std::chrono::seconds(5));
    EXPECT_TRUE(a.ok);
    release.set_value();
    EXPECT_EQ(font_answer.get_future().get().text, "[]");
}

TEST(Dispatcher, AnswerIsDeliveredExactlyOnce) {
    std::atomic<int> answers{0};
    {
        Responder r([&](bool, std::string) { ++answers; });
        Responder copy = r;
        // Both copies share one answer: the first call wins with a, and the reject through the
        // copy and the second resolve are dropped.
        r.resolve("a");
        copy.reject("b");
        r.resolve("c");
    }
    EXPECT_EQ(answers.load(), 1);
    std::string text;
    {
        // Nobody answers through this one, so its end of scope does, as a failure; the text is
        // read after the block for that reason. A success would store ok and fail the comparison.
        Responder dropped([&](bool ok, std::string t) { text = ok ? "ok" : t; });
    }
    EXPECT_EQ(text, "the command ended without an answer");
}

}  // namespace
}  // namespace lumarro
