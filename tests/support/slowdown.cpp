#include "support/slowdown.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace lumarro::testing {

double slowdown() {
    static const double factor = [] {
        const char* text = std::getenv("LUMARRO_TEST_SLOWDOWN");
        if (!text || !*text) return 1.0;
        char* end = nullptr;
        double v = std::strtod(text, &end);
        if (*end != '\0' || !std::isfinite(v) || v < 1.0) return 1.0;
        return std::min(v, 1000.0);
    }();
    return factor;
}

std::chrono::milliseconds hang_guard(std::chrono::milliseconds quiet) {
    return std::chrono::milliseconds(
        static_cast<std::chrono::milliseconds::rep>(std::ceil(quiet.count() * slowdown())));
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds quiet, std::chrono::milliseconds poll) {
    const auto end = std::chrono::steady_clock::now() + hang_guard(quiet);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(poll);
    }
}

}  // namespace lumarro::testing
