#include "providers/service_text.hpp"

#include <fmt/format.h>
#include <mutex>

#include "core/log.hpp"
#include "providers/ratelimit.hpp"

namespace lumarro::providers {

namespace {

constexpr std::string_view kServiceTextLog = "lumarro_lib::providers";

std::mutex listener_m;
std::function<void(const ServiceWait&)>& listener() {
    static std::function<void(const ServiceWait&)> f;
    return f;
}

}  // namespace

std::string unreachable_text(std::string_view service) {
    return fmt::format("{} can't be reached \u2014 check your connection and try again.", service_label(service));
}

void log_service_detail(std::string_view service, std::string_view detail) {
    log::warn(kServiceTextLog, "{}: {}", service, detail);
}

std::string request_failure_text(std::string_view label, const http::Error& error) {
    if (error.kind != http::ErrorKind::Connect) return fmt::format("{} request failed: {}", label, error.text);
    log_service_detail(label, fmt::format("could not connect: {}", error.text));
    return unreachable_text(label);
}

std::string oversized_answer_text(std::string_view service, std::string_view what, uint64_t cap_bytes,
                                  std::string_view advice) {
    return fmt::format("{} sent {} larger than {} MB, more than the app can read \u2014 {}", service_label(service),
                       what, cap_bytes / 1048576, advice);
}

void set_service_wait_listener(std::function<void(const ServiceWait&)> f) {
    std::lock_guard g(listener_m);
    listener() = std::move(f);
}

void report_service_wait(const ServiceWait& wait) {
    std::function<void(const ServiceWait&)> f;
    {
        std::lock_guard g(listener_m);
        f = listener();
    }
    if (f) f(wait);
}

}  // namespace lumarro::providers
