#pragma once
// The HTTP layer under every service client: clients with the application's
// User-Agent and a whole-request time-out, request helpers (headers, JSON and
// multipart bodies, bearer keys), the user sentence of a refused answer, the
// send-with-retry step with its back-off, and downloads into memory or into a
// file with size caps and stall guards.
//
// Built on libcurl easy handles. Every handle speaks only http and https, for
// the request and for redirects, so an address that a service answers with can
// never reach file:// or any other scheme. Deadlines (whole request, answer
// head, next body chunk) and cancellation are checked in curl's progress
// callback against the process clock (app/clock.hpp), so tests can cross them
// in virtual time. Verbose output is never switched on: it would print keys.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "json/value.hpp"

namespace lumarro::http {

inline constexpr std::string_view kUserAgent = "Lumarro/4.5.0 (desktop video generator; stock media search)";

// The most that download_bytes holds in memory.
inline constexpr uint64_t kDownloadBytesCap = 64ull * 1024 * 1024;

// The most of an answer that Client::send keeps, by what the answer holds.
// JSON and text answers (the default):
inline constexpr uint64_t kAnswerCap = 8ull * 1024 * 1024;
// Voice catalogues, stock search and item lists, transcripts of long recordings:
inline constexpr uint64_t kLargeAnswerCap = 32ull * 1024 * 1024;
// Audio or a picture in the answer's body: the same as a download.
inline constexpr uint64_t kMediaAnswerCap = kDownloadBytesCap;
// A picture of up to 64 MiB as Base64 inside a JSON answer (89,478,488
// characters) with room for the JSON around it.
inline constexpr uint64_t kBase64PictureAnswerCap = 90ull * 1024 * 1024;

struct Header {
    std::string name;
    std::string value;
    bool sensitive = false;  // a key or token: never shown in any diagnostic text
};

struct MultipartPart {
    std::string name;
    std::string data;
    std::string filename;      // empty: a plain field
    std::string content_type;  // empty: the client's default
};

struct Request {
    std::string method = "GET";
    std::string url;
    std::vector<Header> headers;
    std::string body;
    std::vector<MultipartPart> multipart;  // when not empty, sent instead of body
    // Set by a helper that was given something it cannot send; reported when
    // the request is sent, and nothing goes out.
    std::optional<std::string> failure;
    // Polled while the request runs; answering true stops it (ErrorKind::Cancelled).
    std::function<bool()> cancelled;
    // The most of the answer's body that send() keeps; a longer answer is
    // refused (ErrorKind::TooLarge) as soon as it says so or passes it.
    uint64_t answer_cap = kAnswerCap;

    static Request make(std::string method, std::string url) {
        Request r;
        r.method = std::move(method);
        r.url = std::move(url);
        return r;
    }
    static Request get(std::string url) { return make("GET", std::move(url)); }
    static Request post(std::string url) { return make("POST", std::move(url)); }

    bool has_header(std::string_view name) const;
};

// Adds one header. An invalid name or value (control characters, line breaks)
// marks the request failed instead of failing here.
Request& with_header(Request& request, std::string_view name, std::string_view value);
// The same for a key or token: the header is marked sensitive.
Request& with_secret_header(Request& request, std::string_view name, std::string_view value);
// The value as compact JSON becomes the body; Content-Type "application/json"
// unless the request already has one. A value that cannot be written marks
// the request failed.
Request& with_json_body(Request& request, const json::Out& value);
// Authorization "Bearer {}", marked sensitive.
Request& with_bearer(Request& request, std::string_view token);
Request& with_multipart(Request& request, std::vector<MultipartPart> parts);

struct Response {
    long status = 0;
    std::vector<Header> headers;  // of the final answer, names as sent
    std::string body;

    // The first header of that name (case-insensitive).
    std::optional<std::string> header(std::string_view name) const;
    // The exact length that the answer states, when it states one.
    std::optional<uint64_t> content_length() const;
    bool success() const { return status >= 200 && status <= 299; }
};

enum class ErrorKind {
    Builder,      // the request was marked failed; nothing was sent
    Connect,      // the host could not be reached
    Timeout,      // the whole-request time-out passed
    HeadTimeout,  // no answer head within the head deadline
    Stalled,      // no body chunk within the chunk deadline
    Cancelled,    // Request::cancelled answered true
    Aborted,      // a stream handler asked to stop
    TooLarge,     // the answer passed Request::answer_cap
    Other,        // any other transfer failure
};

struct Error {
    ErrorKind kind = ErrorKind::Other;
    std::string text;         // the client's own description
    bool after_head = false;  // the answer's head had arrived (a body read failed)
};

template <class T>
using Outcome = std::expected<T, Error>;

struct ClientOptions {
    std::string user_agent;
    // Covers connecting, sending and reading the answer; none: no limit.
    std::optional<std::chrono::seconds> timeout;
    std::optional<std::chrono::seconds> connect_timeout;
};

// Sets the application's User-Agent on client options.
void apply_user_agent(ClientOptions& options);

// What a streaming send does with the answer as it arrives.
struct StreamHandlers {
    // The answer's status and headers; false stops the transfer (ErrorKind::Aborted).
    std::function<bool(const Response& head)> on_head;
    // One piece of the body; false stops the transfer (ErrorKind::Aborted).
    std::function<bool(std::string_view chunk)> on_chunk;
    // Longest wait for the answer's head, counted from the start.
    std::optional<std::chrono::seconds> head_timeout;
    // Longest wait for each next body chunk (see ChunkDeadline).
    std::optional<std::chrono::seconds> chunk_timeout;
};

// Redirects (at most 10, to http and https addresses only) are followed by
// the client itself: headers marked sensitive go only to the scheme, host and
// port the request was made for, never to another one a redirect names.
//
// One client: a curl handle and its settings. Connections are reused between
// the requests of one client only. Not for use by two threads at once.
class Client {
public:
    static Result<Client> build(const ClientOptions& options);

    Client(Client&&) noexcept;
    Client& operator=(Client&&) noexcept;
    ~Client();

    // Sends the request and reads the whole answer, whatever its status, up
    // to the request's answer cap. Every secret header's value in the body is
    // replaced by "[hidden]" (see hide_secrets), so no sentence or log line
    // built from an answer can carry a key that the service echoed.
    Outcome<Response> send(const Request& request);
    // Sends the request and hands the answer to the handlers as it arrives;
    // the returned response carries the head only.
    Outcome<Response> stream(const Request& request, StreamHandlers& handlers);

    const ClientOptions& options() const { return options_; }

private:
    struct Handle;
    Client(ClientOptions options, std::unique_ptr<Handle> handle);
    Outcome<Response> perform(const Request& request, StreamHandlers* handlers);
    ClientOptions options_;
    std::unique_ptr<Handle> handle_;
};

// A client with the User-Agent and a whole-request time-out of that many
// seconds; "http client error: {}" when none can be built.
Result<Client> http_client(int timeout_secs);

// The deadline of the next body chunk: that many seconds from when it is armed
// (or re-armed by a chunk). A deadline beyond the clock's range is never reached.
class ChunkDeadline {
public:
    explicit ChunkDeadline(std::chrono::seconds limit);
    void rearm();
    bool passed() const;
    std::chrono::seconds limit() const { return limit_; }

private:
    std::chrono::seconds limit_;
    std::optional<std::chrono::steady_clock::time_point> at_;
};

ChunkDeadline chunk_timeout(std::chrono::seconds limit);

// A status with its standard reason phrase ("404 Not Found"); a number without
// one gets "<unknown status code>".
std::string status_with_reason(long status);

// The text with every occurrence of the secret replaced by "[hidden]". The
// secret is taken without white space around it; one shorter than 8 bytes is
// left alone (it would hide ordinary words).
std::string hide_secret(std::string text, std::string_view secret);
// The same for every header of the request marked sensitive: its whole value
// and, for a value such as "Bearer KEY", the key after the scheme.
std::string hide_secrets(std::string text, const Request& request);

// The first `count` characters (code points) of UTF-8 text.
std::string first_chars(std::string_view text, size_t count);

// An address as it may be shown or logged: a "user:password@" part is
// replaced by "***@", so credentials written into a configured address never
// reach a message.
std::string displayable_url(std::string_view url);

// One piece of a URL path (an id inserted into an address): ASCII letters,
// digits and "-._~" kept, every other byte, "/" included, as "%XX"; a piece
// made only of dots has them escaped too, so it can never name "." or "..".
std::string encode_path_segment(std::string_view text);

// A JSON string's text, or a JSON integer that fits i64 as decimal digits.
std::optional<std::string> json_scalar_text(const json::Value& value);
std::optional<std::string> json_scalar_text(const json::Out& value);

// The ai33 voice identifier: unchanged when it starts with a known provider
// prefix, else "{prefix}_{id}".
std::string ai33_voice_id(std::string_view id, std::string_view prefix);

// How long to wait for a submitted speech job: 300 s plus 1 s per 20
// characters, at most 600 s.
uint64_t tts_timeout_secs(std::string_view text);

// Waits 2^try seconds with the exponent clamped to 1..4 (2, 4, 8, 16 s).
std::chrono::seconds retry_backoff_delay(uint32_t attempt);
void retry_backoff(uint32_t attempt);

// A client and the request to send with it, built anew for every try.
struct Exchange {
    Client client;
    Request request;
};
using RequestFactory = std::function<Result<Exchange>()>;

// Sends up to three times: a 429 or 503 answer and a failure to connect are
// tried again after retry_backoff; a time-out never is. Answers the last
// answer whatever its status.
Result<Response> send_with_retry(std::string_view label, const RequestFactory& make);

// GETs a file into memory, at most 64 MiB; `cancelled` is polled while the
// transfer runs.
Result<std::string> download_bytes(const std::string& url, std::function<bool()> cancelled = {});

// True for an "http://" or "https://" address (scheme in any case): the only
// addresses taken from a service's answer.
bool is_web_address(std::string_view url);

// Limits of download_to_file; the defaults are the ones the application uses.
struct DownloadLimits {
    std::chrono::seconds connect_timeout{15};
    std::chrono::seconds head_timeout{30};
    std::chrono::seconds chunk_timeout{30};
    std::chrono::seconds rate_grace{45};  // after this long ...
    uint64_t min_bytes_per_sec = 65536;   // ... the average must reach this
    std::chrono::seconds max_duration{900};
    // Polled while the download runs; answering true stops it.
    std::function<bool()> cancelled;
};

// The check made after every chunk: the sentence of a download that is too
// slow after `elapsed_secs` whole seconds with `total` bytes, or nothing.
std::optional<std::string> download_pace_error(uint64_t total, uint64_t elapsed_secs,
                                               const DownloadLimits& limits = {});

// The temporary name of a download: the destination with its extension
// replaced by "part" (or given "part" when it has none; a destination that
// already ends in ".part" gets a second ".part").
std::filesystem::path part_path(const std::filesystem::path& destination);

// Streams a file into `destination` through its ".part" file, refusing more
// than `cap` bytes; the destination is replaced only by a complete download,
// and no temporary file is left behind on failure.
Status download_to_file(const std::string& url, const std::filesystem::path& destination, uint64_t cap,
                        const DownloadLimits& limits = {});

}  // namespace lumarro::http
