#pragma once
// The plain sentences a user reads when a service cannot be reached or sends
// something the app cannot use, with the technical detail sent to the log
// instead; and the reporting of the waits a client sits through before it
// tries a busy or unreachable service again, so the interface can say what
// it waits for.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "providers/http.hpp"

namespace lumarro::providers {

// "{Service} can't be reached — check your connection and try again." with
// the service's display name.
std::string unreachable_text(std::string_view service);

// The sentence of a request that got no answer: the unreachable sentence for
// a connection that could not be made, one saying the service did not answer
// in time, that the connection broke off before an answer, or that the
// request could not be made (a key or address holding characters a request
// cannot carry); "cancelled" for a cancelled one. The transfer library's own
// text goes to the log.
std::string request_failure_text(std::string_view label, const http::Error& error);

// The sentence of an exchange that failed: broken_answer_text (with `what`,
// `cap_bytes` and `advice`) once the answer's head had arrived, else
// request_failure_text.
std::string failed_exchange_text(std::string_view service, const http::Error& error, std::string_view what,
                                 uint64_t cap_bytes, std::string_view advice);

// "{Service} sent {what} larger than {cap} MB, more than the app can read — {advice}"
// for an answer refused at its size cap.
std::string oversized_answer_text(std::string_view service, std::string_view what, uint64_t cap_bytes,
                                  std::string_view advice);

// "{Service} answered with something that is not {what} — {advice}" for
// an answer the app cannot use (not JSON, a web page, JSON of another
// shape); `detail`, what was wrong with it, and the start of its `body` go
// to the log.
std::string unusable_answer_text(std::string_view service, std::string_view what, std::string_view advice,
                                 std::string_view detail, std::string_view body);

// The sentence of an answer that broke off after its head arrived: one over
// its size cap (`cap_bytes`) says so as oversized_answer_text does with
// `what`, any other "{Service} stopped sending its answer partway —
// {advice}". The transfer's own text goes to the log.
std::string broken_answer_text(std::string_view service, const http::Error& error, std::string_view what,
                               uint64_t cap_bytes, std::string_view advice);

// "{Service} refused the API key. Check it in Settings." for an answer of 401
// or 403; the start of the service's own `body` goes to the log.
std::string refused_key_text(std::string_view service, std::string_view body);

// "{Service} says this key has no credit left. Add credit to the account, or
// switch to another provider in Settings." for a refusal over a spent
// balance (402, or a quota message); the start of `body` goes to the log.
std::string no_credit_text(std::string_view service, std::string_view body);

// "{Service} is busy or is limiting requests — wait a few minutes and try
// again." for a 429 that is not waited out; the start of `body` goes to the log.
std::string busy_text(std::string_view service, std::string_view body);

// "{Service} is having trouble right now — try again in a few minutes." for
// a 5xx answer; the status and the start of `body` go to the log.
std::string service_trouble_text(std::string_view service, long status, std::string_view body);

// The sentence of a request a service turned down with a status it is not
// asked again on, whatever the body (a web page, JSON, text, nothing): a
// refused key (401, 403), a spent balance (402), a busy service (429) and a
// service in trouble (5xx) as above; an address or model it does not have
// (404, 410, or a redirect) "{Service} does not have the address or model
// the app asked for — {advice}"; any other "{Service} turned the request
// down — {advice}". A service asked without a key (`keyed` false) refuses no
// key: its 401 or 403 turns the request down. The status and the start of
// `body` go to the log, never into the sentence.
std::string refused_request_text(std::string_view service, long status, std::string_view body, std::string_view advice,
                                 bool keyed = true);

// Writes a failure's technical detail to the log under the providers' target.
void log_service_detail(std::string_view service, std::string_view detail);

// One wait before a service is tried again.
struct ServiceWait {
    std::string service;    // the display name
    uint32_t next_try = 0;  // the try that follows the wait, from 2
    double seconds = 0;
    std::string reason;  // "busy" (a refusal asking to wait) or "unreachable"
};

// Where waits are reported: one listener for the process (the application
// sends them to the interface as "service://waiting"); none by default.
void set_service_wait_listener(std::function<void(const ServiceWait&)> listener);
void report_service_wait(const ServiceWait& wait);

}  // namespace lumarro::providers
