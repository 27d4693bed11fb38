/*
 * Turns a failed exchange with a service into a sentence for the user, while the raw error text or
 * the start of the body goes to the log. failed_exchange_text picks the path: broken_answer_text
 * once the head had arrived, request_failure_text before that. Statuses with a complete answer go
 * through refused_request_text, which shares its sentence builders with the single-purpose
 * functions, so both word a case alike. Callers pass the service's id; service_label turns it into
 * the display name only inside the sentence. Separately, one process-wide listener, guarded by a
 * mutex, receives the waits.
 */
#include "providers/service_text.hpp"

#include <fmt/format.h>
#include <mutex>

#include "core/log.hpp"
#include "providers/ratelimit.hpp"

namespace lumarro::providers {

namespace {

constexpr std::string_view kServiceTextLog = "lumarro_lib::providers";

// Guards the function object that listener() returns; take it before every read or write of that
// object.
std::mutex listener_m;
// Held as a function-local static, so it is built on first use and a call during another file's
// static initialisation still finds it constructed.
std::function<void(const ServiceWait&)>& listener() {
    static std::function<void(const ServiceWait&)> f;
    return f;
}

// The start of an answer's body as the log quotes it, on one line.
std::string logged_body(std::string_view body) {
    std::string quoted = http::first_chars(body, 300);
    // Measured before the ellipsis is added, since the added bytes would hide a short cut. Both
    // sizes are in bytes, so the test also holds for multi-byte text.
    const bool cut = quoted.size() < body.size();
    for (char& c : quoted)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    if (cut) quoted += "\u2026";
    return quoted;
}

}  // namespace

std::string unreachable_text(std::string_view service) {
    return fmt::format("{} can't be reached \u2014 check your connection and try again.", service_label(service));
}

void log_service_detail(std::string_view service, std::string_view detail) {
    log::warn(kServiceTextLog, "{}: {}", service, detail);
}

std::string request_failure_text(std::string_view label, const http::Error& error) {
    using http::ErrorKind;
    // Comes before the logging: a cancelled request is not a service failure and leaves no log
    // line.
    if (error.kind == ErrorKind::Cancelled) return "cancelled";
    log_service_detail(label, fmt::format("no answer: {}", error.text));
    const std::string service = service_label(label);
    switch (error.kind) {
        case ErrorKind::Connect:
            // Takes the id and not `service`, because unreachable_text applies service_label
            // itself.
            return unreachable_text(label);
        case ErrorKind::Timeout:
        case ErrorKind::HeadTimeout:
        case ErrorKind::Stalled:
            return fmt::format("{} did not answer in time \u2014 try again in a few minutes.", service);
        case ErrorKind::Builder:
            return fmt::format(
                "{} could not be asked: its key or address holds characters a request cannot carry \u2014 check "
                "them in Settings.",
                service);
        default:
            return fmt::format(
                "{} broke off the connection before answering \u2014 check your connection and try again.", service);
    }
}

std::string failed_exchange_text(std::string_view service, const http::Error& error, std::string_view what,
                                 uint64_t cap_bytes, std::string_view advice) {
    if (error.after_head) return broken_answer_text(service, error, what, cap_bytes, advice);
    return request_failure_text(service, error);
}

std::string unusable_answer_text(std::string_view service, std::string_view what, std::string_view advice,
                                 std::string_view detail, std::string_view body) {
    log_service_detail(service,
                       fmt::format("an answer that is not {}: {}; it begins: {}", what, detail, logged_body(body)));
    return fmt::format("{} answered with something that is not {} \u2014 {}", service_label(service), what, advice);
}

std::string broken_answer_text(std::string_view service, const http::Error& error, std::string_view what,
                               uint64_t cap_bytes, std::string_view advice) {
    log_service_detail(service, fmt::format("the answer broke off: {}", error.text));
    // The oversized sentence writes no log line of its own, so the detail has to be logged before
    // this branch.
    if (error.kind == http::ErrorKind::TooLarge) return oversized_answer_text(service, what, cap_bytes, advice);
    return fmt::format("{} stopped sending its answer partway \u2014 {}", service_label(service), advice);
}

namespace {

std::string key_sentence(std::string_view service) {
    return fmt::format("{} refused the API key. Check it in Settings.", service_label(service));
}

std::string credit_sentence(std::string_view service) {
    return fmt::format(
        "{} says this key has no credit left. Add credit to the account, or switch to another provider in Settings.",
        service_label(service));
}

std::string busy_sentence(std::string_view service) {
    return fmt::format("{} is busy or is limiting requests \u2014 wait a few minutes and try again.",
                       service_label(service));
}

std::string trouble_sentence(std::string_view service) {
    return fmt::format("{} is having trouble right now \u2014 try again in a few minutes.", service_label(service));
}

}  // namespace

std::string refused_key_text(std::string_view service, std::string_view body) {
    log_service_detail(service, fmt::format("the key was refused: {}", logged_body(body)));
    return key_sentence(service);
}

std::string no_credit_text(std::string_view service, std::string_view body) {
    log_service_detail(service, fmt::format("no credit left: {}", logged_body(body)));
    return credit_sentence(service);
}

std::string busy_text(std::string_view service, std::string_view body) {
    log_service_detail(service, fmt::format("busy: {}", logged_body(body)));
    return busy_sentence(service);
}

std::string service_trouble_text(std::string_view service, long status, std::string_view body) {
    log_service_detail(service, fmt::format("answered {}: {}", status, logged_body(body)));
    return trouble_sentence(service);
}

std::string refused_request_text(std::string_view service, long status, std::string_view body, std::string_view advice,
                                 bool keyed) {
    log_service_detail(service, fmt::format("refused with {}: {}", status, logged_body(body)));
    // The order of the tests decides the sentence. With `keyed` false, a 401 or 403 passes every
    // test below and ends at "turned the request down".
    if (keyed && (status == 401 || status == 403)) return key_sentence(service);
    if (status == 402) return credit_sentence(service);
    if (status == 429) return busy_sentence(service);
    if (status >= 500) return trouble_sentence(service);
    // Anything under 400 that reaches this point counts as a redirect to an address the app did
    // not ask for: 302 and 404 get this sentence, 422 the one below.
    if (status < 400 || status == 404 || status == 410)
        return fmt::format("{} does not have the address or model the app asked for \u2014 {}", service_label(service),
                           advice);
    return fmt::format("{} turned the request down \u2014 {}", service_label(service), advice);
}

std::string oversized_answer_text(std::string_view service, std::string_view what, uint64_t cap_bytes,
                                  std::string_view advice) {
    // Whole megabytes by integer division: a cap of 10485760 bytes reads "10 MB", and a fraction
    // would be dropped.
    return fmt::format("{} sent {} larger than {} MB, more than the app can read \u2014 {}", service_label(service),
                       what, cap_bytes / 1048576, advice);
}

void set_service_wait_listener(std::function<void(const ServiceWait&)> f) {
    std::lock_guard g(listener_m);
    listener() = std::move(f);
}

void report_service_wait(const ServiceWait& wait) {
    // The listener is copied under the lock and called after its release. Called under the lock, a
    // listener that sets another listener would deadlock, and a slow one would block other
    // threads. The price is that a listener just replaced can still receive one last wait.
    std::function<void(const ServiceWait&)> f;
    {
        std::lock_guard g(listener_m);
        f = listener();
    }
    if (f) f(wait);
}

}  // namespace lumarro::providers
