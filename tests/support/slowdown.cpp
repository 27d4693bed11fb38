#include "support/slowdown.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace lumarro::testing {

namespace {

using Clock = std::chrono::steady_clock;

// The factor given when the run started: at least 1.
double start_factor() {
    const char* text = std::getenv("LUMARRO_TEST_SLOWDOWN");
    if (!text || !*text) return 1.0;
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (*end != '\0' || !std::isfinite(v) || v < 1.0) return 1.0;
    return std::min(v, 1000.0);
}

const char* path_of(const char* variable, const char* otherwise) {
    const char* given = std::getenv(variable);
    return given && *given ? given : otherwise;
}

// The processor time of the machine (user to steal, in ticks) and the part of it stolen by the host, from the
// "cpu" line of /proc/stat.
struct CpuTimes {
    double all = 0;
    double stolen = 0;
};

std::optional<CpuTimes> read_cpu_times() {
    std::ifstream in(path_of("LUMARRO_TEST_PROCSTAT", "/proc/stat"));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with("cpu ")) continue;
        std::istringstream fields(line.substr(4));
        CpuTimes t;
        double v = 0;
        for (int i = 0; i < 8 && fields >> v; i++) {
            t.all += v;
            if (i == 7) t.stolen = v;
        }
        return t;
    }
    return std::nullopt;
}

// The share of the processor time stolen lately: over the time since the last reading when that is between a tenth
// of a second and a minute old, else over a tenth of a second from now. A host that has stolen nothing since the
// machine started (bare metal, or a host that does not report it) costs no wait: the share is none. One reading at
// a time, for the whole process.
double stolen_share() {
    static std::mutex m;
    static std::optional<std::pair<Clock::time_point, CpuTimes>> last;
    static double share = 0;
    std::lock_guard lock(m);
    const auto now = Clock::now();
    if (last && now - last->first < std::chrono::milliseconds(100)) return share;
    auto current = read_cpu_times();
    if (!current) return share = 0;
    CpuTimes before;
    if (last && now - last->first <= std::chrono::minutes(1)) {
        before = last->second;
    } else if (current->stolen > 0) {
        before = *current;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        current = read_cpu_times();
        if (!current) return share = 0;
    } else {
        before = *current;
    }
    const double spent = current->all - before.all;
    share = spent > 0 ? std::clamp((current->stolen - before.stolen) / spent, 0.0, 0.9) : 0.0;
    last = {Clock::now(), *current};
    return share;
}

}  // namespace

double machine_slowdown(double load1, double load5, int cores, double stolen_share) {
    const double load = std::max({load1, load5, 0.0}) / std::max(cores, 1);
    const double f = (1 + load) / (1 - std::clamp(stolen_share, 0.0, 0.9));
    return f < 1.25 ? 1.0 : std::round(f * 10) / 10;
}

double slowdown() {
    double load1 = 0, load5 = 0;
    std::ifstream(path_of("LUMARRO_TEST_LOADAVG", "/proc/loadavg")) >> load1 >> load5;
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    const double machine = machine_slowdown(load1, load5, static_cast<int>(std::max(cores, 1L)), stolen_share());
    return std::min(std::max(start_factor(), machine), 1000.0);
}

std::chrono::milliseconds hang_guard(std::chrono::milliseconds quiet) {
    return std::chrono::milliseconds(
        static_cast<std::chrono::milliseconds::rep>(std::ceil(static_cast<double>(quiet.count()) * slowdown())));
}

HangGuard::HangGuard(std::chrono::milliseconds quiet)
    : quiet_(quiet), started_(Clock::now()), read_(started_), limit_(hang_guard(quiet)) {}

void HangGuard::follow() {
    const auto now = Clock::now();
    if (now - read_ < std::chrono::seconds(1) && now - started_ < limit_) return;
    read_ = now;
    limit_ = std::max(limit_, hang_guard(quiet_));
}

bool HangGuard::passed() {
    follow();
    return Clock::now() - started_ >= limit_;
}

std::chrono::milliseconds HangGuard::left(std::chrono::milliseconds slice) {
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(started_ + limit_ - Clock::now());
    return std::clamp(rest, std::chrono::milliseconds(0), slice);
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds quiet, std::chrono::milliseconds poll) {
    for (HangGuard guard(quiet);;) {
        if (done()) return true;
        if (guard.passed()) return false;
        std::this_thread::sleep_for(poll);
    }
}

bool wait_patiently(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, std::chrono::milliseconds quiet,
                    const std::function<bool()>& done) {
    for (HangGuard guard(quiet);;) {
        if (cv.wait_for(lock, guard.left(), done)) return true;
        if (guard.passed()) return false;
    }
}

}  // namespace lumarro::testing
