/*
 * Makes two command handlers throw and checks that each caller still gets an error answer, that
 * the app goes on serving, and that the log holds the message with a backtrace. The log is shut
 * down before its file is read.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/log.hpp"
#include "core/panic.hpp"
#include "core/runtime.hpp"
#include "support/call.hpp"

namespace lumarro {
namespace {

using testing::call;

// Kept out of line so that it has a stack frame of its own; inlined, its name could be missing
// from the backtrace.
[[gnu::noinline]] void explode_deep_inside() { throw std::runtime_error("index out of range: 7 >= 3"); }

TEST(Panic, ThrowingCommandIsLoggedAndAnswered) {
    testing::TestApp app;
    log::Config cfg;
    cfg.dir = app.dir / "logs";
    cfg.to_stdout = false;
    ASSERT_TRUE(log::init(cfg));
    app.dispatcher.set_handler("capcut_status", [](CommandContext&) -> Result<json::Out> {
        explode_deep_inside();
        return nullptr;
    });
    // This one fails inside `run_blocking`, so the log names the thread 'blocking' and not the
    // command.
    app.dispatcher.set_handler("project_list", [](CommandContext&) -> Result<json::Out> {
        return run_blocking([]() -> Result<json::Out> { panic("broken invariant in the store"); });
    });

    auto a = call(app.dispatcher, "capcut_status");
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.text, "background task failed: task panicked with message \"index out of range: 7 >= 3\"");
    auto b = call(app.dispatcher, "project_list");
    EXPECT_EQ(b.text, "background task failed: task panicked with message \"broken invariant in the store\"");
    // Later calls are still served.
    EXPECT_TRUE(call(app.dispatcher, "app_info").ok);
    log::shutdown();

    std::string text = testing::read_file(app.dir / "logs" / "Lumarro.log");
    auto first = text.find("[panic][ERROR] thread 'capcut_status' panicked: index out of range: 7 >= 3\n");
    ASSERT_NE(first, std::string::npos) << text;
    // The backtrace follows on lines of its own, unstamped, and names the thrower.
    auto next_record = text.find("\n[", first + 1);
    // If no record follows, the count is larger than what is left and `substr` takes the rest.
    std::string record = text.substr(first, next_record - first);
    EXPECT_GT(std::count(record.begin(), record.end(), '\n'), 2) << record;
    EXPECT_NE(record.find("explode_deep_inside"), std::string::npos) << record;
    EXPECT_NE(text.find("[panic][ERROR] thread 'blocking' panicked: broken invariant in the store"), std::string::npos);
}

}  // namespace
}  // namespace lumarro
