// Work handed to the window's event loop from other threads.
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/window_host.hpp"

namespace lumarro::platform {
namespace {

// Runs what is queued on the default main context, on this thread.
void drain_loop() {
    for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

TEST(MainThread, WorkFromAnotherThreadWaitsForTheLoopEvenWhileNoLoopRuns) {
    drain_loop();
    // No thread runs the loop here: before the window's loop starts, or after
    // it ended. The worker must not run GTK work itself.
    std::atomic<bool> ran{false};
    std::thread::id ran_on;
    std::thread worker([&] {
        on_main_thread([&] {
            ran_on = std::this_thread::get_id();
            ran = true;
        });
    });
    std::thread::id worker_id = worker.get_id();
    worker.join();
    EXPECT_FALSE(ran.load()) << "ran on the calling thread " << (ran_on == worker_id ? "(the worker)" : "");

    drain_loop();
    EXPECT_TRUE(ran.load());
    EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST(MainThread, WorkOnTheThreadThatRunsTheLoopRunsAtOnce) {
    ASSERT_TRUE(g_main_context_acquire(nullptr));
    bool ran = false;
    on_main_thread([&] { ran = true; });
    g_main_context_release(nullptr);
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace lumarro::platform
