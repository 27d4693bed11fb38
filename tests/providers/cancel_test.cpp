/*
 * Checks the registry of cancelled tags: which tags a cancel covers, and how threads blocked in
 * wait_cancelled are woken. The waiting tests run the wait on a second thread through std::async
 * and watch its future, using short waits to show that it is still blocked and long ones to show
 * that it ended. The last test goes through the visuals_cancel command, which writes to the one
 * registry shared by the whole process.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "providers/cancel.hpp"
#include "support/call.hpp"
#include "support/slowdown.hpp"

namespace lumarro {
namespace {

using namespace std::chrono_literals;

// Cancelling reaches downwards only. The parent img stays live, and img/scene30 is not covered
// because a slash must follow the cancelled tag.
TEST(CancelRegistry, TagCoversItselfAndWhatFollowsASlash) {
    CancelRegistry r;
    r.cancel("img/scene3");
    struct Case {
        const char* tag;
        bool cancelled;
    };
    for (const auto& c : std::initializer_list<Case>{{"img/scene3", true},
                                                     {"img/scene3/2", true},
                                                     {"img/scene3/2/x", true},
                                                     {"img/scene30", false},
                                                     {"img", false},
                                                     {"img/", false},
                                                     {"Img/scene3", false},
                                                     {"", false}}) {
        EXPECT_EQ(r.is_cancelled(c.tag), c.cancelled) << c.tag;
    }
    r.cancel("a");
    // Every ancestor counts, not just the direct parent.
    EXPECT_TRUE(r.is_cancelled("a/x/y"));
    EXPECT_FALSE(r.is_cancelled("ab/x"));
    // The empty tag is never added, so "/x" is covered only by itself.
    r.cancel("");
    EXPECT_FALSE(r.is_cancelled("/x"));
    r.cancel("/x");
    EXPECT_TRUE(r.is_cancelled("/x/y"));
    // The three are img/scene3, a and /x: the empty tag left no entry, and cancelling a again
    // below adds none.
    EXPECT_EQ(r.size(), 3u);
    r.cancel("a");
    EXPECT_EQ(r.size(), 3u);
}

TEST(CancelRegistry, WaiterWakesOnlyForItsOwnTag) {
    CancelRegistry r;
    // The empty stop token can never ask for a stop, so only a cancel ends this wait. The registry
    // is declared before the future, whose destructor joins the thread, so it outlives the waiter.
    auto waiter = std::async(std::launch::async, [&] { return r.wait_cancelled("run-1/x", {}); });
    EXPECT_EQ(waiter.wait_for(50ms), std::future_status::timeout);
    r.cancel("run-2");  // wakes the waiter, which goes back to waiting
    EXPECT_EQ(waiter.wait_for(50ms), std::future_status::timeout);
    r.cancel("run-1");
    ASSERT_EQ(waiter.wait_for(testing::hang_guard(10s)), std::future_status::ready);
    EXPECT_TRUE(waiter.get());
    // Cancelled long ago: a new waiter returns at once.
    EXPECT_TRUE(r.wait_cancelled("run-1/y", {}));
}

// Here nothing is cancelled: the stop request itself has to wake the waiter, and false tells the
// caller that the wait ended without a cancel.
TEST(CancelRegistry, WaiterStopsWhenItsWorkFinishesFirst) {
    CancelRegistry r;
    std::stop_source stop;
    auto waiter = std::async(std::launch::async, [&] { return r.wait_cancelled("job", stop.get_token()); });
    EXPECT_EQ(waiter.wait_for(20ms), std::future_status::timeout);
    stop.request_stop();
    ASSERT_EQ(waiter.wait_for(testing::hang_guard(10s)), std::future_status::ready);
    EXPECT_FALSE(waiter.get());
}

TEST(CancelRegistry, NoCancelIsLostBetweenTestAndWait) {
    // Many waiters racing with the cancel: every one of them must wake.
    for (int round = 0; round < 50; ++round) {
        // A new registry for each round, since a tag that is already cancelled would let the
        // waiters return without ever racing.
        CancelRegistry r;
        std::vector<std::future<bool>> waiters;
        for (int i = 0; i < 4; ++i)
            waiters.push_back(std::async(std::launch::async, [&] { return r.wait_cancelled("t/1", {}); }));
        // Comes with no pause after the launches, so a waiter may be before its test, between test
        // and wait, or already asleep. The tag is the parent of t/1, so it covers all four.
        r.cancel("t");
        for (auto& w : waiters) {
            ASSERT_EQ(w.wait_for(testing::hang_guard(10s)), std::future_status::ready);
            EXPECT_TRUE(w.get());
        }
    }
}

TEST(VisualsCancel, AddsTheTagToTheProcessRegistry) {
    // The process registry may already hold other tags, which is why the tag is an unusual one and
    // the sizes below are compared with each other rather than with a fixed number.
    testing::TestApp app;
    auto a = testing::call(app.dispatcher, "visuals_cancel", R"({"tag":"visuals-test-run-7"})");
    ASSERT_TRUE(a.ok) << a.text;
    EXPECT_EQ(a.text, "null");
    EXPECT_TRUE(is_cancelled("visuals-test-run-7/scene-1"));
    EXPECT_FALSE(is_cancelled("visuals-test-run-70"));
    size_t before = cancel_registry().size();
    // An empty tag is a success that changes nothing, while a tag that is not a string makes the
    // command fail.
    EXPECT_EQ(testing::call(app.dispatcher, "visuals_cancel", R"({"tag":""})").text, "null");
    EXPECT_EQ(cancel_registry().size(), before);
    EXPECT_FALSE(testing::call(app.dispatcher, "visuals_cancel", R"({"tag":7})").ok);
}

}  // namespace
}  // namespace lumarro
