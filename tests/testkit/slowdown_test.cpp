// The hang guards' factor: read from the machine when each guard starts, and
// followed while a long wait goes on (support/slowdown.hpp). Each test names
// its own load and processor-time files, so that it controls the readings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/call.hpp"
#include "support/scoped_env.hpp"
#include "support/slowdown.hpp"

namespace lumarro {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Writes a load average file whose 1- and 5-minute loads are `per_core` times the machine's online cores.
void slowdown_test_load(const std::filesystem::path& file, double per_core) {
    const double load = per_core * static_cast<double>(sysconf(_SC_NPROCESSORS_ONLN));
    std::ofstream(file, std::ios::trunc) << load << ' ' << load << " 0.00 1/100 4242\n";
}

// Writes a processor-time file whose "cpu" line spent `all` ticks, `stolen` of them stolen by the host.
void slowdown_test_cpu(const std::filesystem::path& file, long all, long stolen) {
    std::ofstream(file, std::ios::trunc) << "cpu  " << all - stolen << " 0 0 0 0 0 0 " << stolen << " 0 0\n"
                                         << "cpu0 1 0 0 0 0 0 0 0 0 0\n";
}

// Readings of the test's own files, on a run that started quiet.
struct SlowdownReadings {
    testing::TempDir dir;
    std::filesystem::path loadavg = dir / "loadavg";
    std::filesystem::path stat = dir / "stat";
    testing::ScopedEnv start{"LUMARRO_TEST_SLOWDOWN", "1"};
    testing::ScopedEnv load_file{"LUMARRO_TEST_LOADAVG", loadavg.c_str()};
    testing::ScopedEnv stat_file{"LUMARRO_TEST_PROCSTAT", stat.c_str()};
    SlowdownReadings() {
        slowdown_test_load(loadavg, 0);
        slowdown_test_cpu(stat, 1000, 0);
    }
};

TEST(HangGuardFactor, FollowsTheLoadPerCoreAndTheTimeTheHostSteals) {
    struct Case {
        double load1, load5;
        int cores;
        double stolen;
        double factor;
    };
    for (const auto& c : std::initializer_list<Case>{
             {0.08, 0.05, 8, 0, 1.0},  // quiet
             {1.6, 1.0, 8, 0, 1.0},    // under 1.25: as quiet
             {2.0, 0, 8, 0, 1.3},      // 1.25, to a tenth
             {24, 8, 8, 0, 4.0},       // the 1-minute load when it is the larger
             {8, 24, 8, 0, 4.0},       // the 5-minute load when it is the larger
             {46, 30, 8, 0, 6.8},      // the load that came fifteen minutes into a run
             {0, 0, 8, 0.5, 2.0},      // no load, half the time stolen by the host
             {8, 8, 8, 0.5, 4.0},      // both
             {0, 0, 8, 0.99, 10.0},    // the stolen share counts up to 0.9
             {0, 0, 8, 0.1, 1.0},      // a little stolen, as a little load
             {-3, -1, 8, -0.5, 1.0},   // nonsense readings
             {3, 0, 0, 0, 4.0},        // no core counted: one
         }) {
        EXPECT_DOUBLE_EQ(testing::machine_slowdown(c.load1, c.load5, c.cores, c.stolen), c.factor)
            << c.load1 << " " << c.load5 << " on " << c.cores << ", stolen " << c.stolen;
    }
}

TEST(HangGuardFactor, IsTheMachinesWhenTheGuardStartsNeverBelowTheRunsStart) {
    SlowdownReadings r;
    EXPECT_DOUBLE_EQ(testing::slowdown(), 1.0);
    EXPECT_EQ(testing::hang_guard(10s), 10s);
    // The load arrives after the run started: the next guard is stretched by it.
    slowdown_test_load(r.loadavg, 2);
    EXPECT_DOUBLE_EQ(testing::slowdown(), 3.0);
    EXPECT_EQ(testing::hang_guard(10s), 30s);
    // A run that started busy keeps its factor when the load falls; an unreadable one counts as 1.
    slowdown_test_load(r.loadavg, 0.5);
    {
        testing::ScopedEnv busy("LUMARRO_TEST_SLOWDOWN", "4.5");
        EXPECT_DOUBLE_EQ(testing::slowdown(), 4.5);
    }
    for (const char* unreadable : {"", "fast", "0.2", "nan", "-3"}) {
        testing::ScopedEnv given("LUMARRO_TEST_SLOWDOWN", unreadable);
        EXPECT_DOUBLE_EQ(testing::slowdown(), 1.5) << unreadable;
    }
    // Files that cannot be read count as a quiet machine.
    testing::ScopedEnv no_load("LUMARRO_TEST_LOADAVG", (r.dir / "missing").c_str());
    testing::ScopedEnv no_stat("LUMARRO_TEST_PROCSTAT", (r.dir / "missing").c_str());
    EXPECT_DOUBLE_EQ(testing::slowdown(), 1.0);
}

TEST(HangGuardFactor, CountsTheTimeTheHostStoleSinceTheLastReading) {
    SlowdownReadings r;
    slowdown_test_cpu(r.stat, 100000, 40);
    // A reading within a tenth of a second of the last one (another test's) would give the last one's share.
    std::this_thread::sleep_for(150ms);
    testing::slowdown();
    // Half the processor time since then was stolen: things take twice as long, with no load to show it.
    slowdown_test_cpu(r.stat, 101000, 540);
    std::this_thread::sleep_for(150ms);
    EXPECT_DOUBLE_EQ(testing::slowdown(), 2.0);
    // None stolen since.
    slowdown_test_cpu(r.stat, 102000, 540);
    std::this_thread::sleep_for(150ms);
    EXPECT_DOUBLE_EQ(testing::slowdown(), 1.0);
}

TEST(HangGuardFactor, AWaitGoesOnWhenTheLoadRisesDuringIt) {
    SlowdownReadings r;
    // A wait of half a second on a quiet machine, for something that takes one and a half: the load arriving a
    // fifth of a second in stretches the guard while it runs.
    const auto started = Clock::now();
    bool loaded = false;
    EXPECT_TRUE(testing::eventually(
        [&] {
            if (!loaded && Clock::now() - started > 200ms) {
                slowdown_test_load(r.loadavg, 9);
                loaded = true;
            }
            return Clock::now() - started > 1500ms;
        },
        500ms));
    // A guard whose load falls again keeps the later end it was given.
    slowdown_test_load(r.loadavg, 0);
    testing::HangGuard guard(400ms);
    EXPECT_EQ(guard.limit(), 400ms);
    slowdown_test_load(r.loadavg, 9);
    std::this_thread::sleep_for(1050ms);
    EXPECT_FALSE(guard.passed());
    EXPECT_EQ(guard.limit(), 4000ms);
    slowdown_test_load(r.loadavg, 0);
    std::this_thread::sleep_for(1050ms);
    EXPECT_FALSE(guard.passed());
    EXPECT_EQ(guard.limit(), 4000ms);
    EXPECT_TRUE(testing::eventually([&] { return guard.passed(); }, 10s));
}

}  // namespace
}  // namespace lumarro
