/*
 * Sends HTTP requests through libcurl and turns answers, timeouts, cancellation and refusals into
 * one result type. Helpers fill a Request and record its first build failure. perform() refuses
 * such a request; otherwise it runs one hop per loop turn, while curl's callbacks share a Transfer
 * on its stack: the header callback delivers the head, the write callback passes on the body and
 * the progress callback enforces the limits. send() collects the body and masks secrets in it,
 * stream() feeds handlers. On these rest a retry loop and two downloads, one to memory and one to
 * a file renamed when complete.
 */
#include "providers/http.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>
#include <system_error>

#include "core/ascii.hpp"
#include "core/clock.hpp"
#include "core/utf8.hpp"
#include "providers/service_text.hpp"

namespace lumarro::http {

namespace {

using std::chrono::seconds;
using TimePoint = Clock::time_point;

// curl's global setup has to come before the first handle. call_once holds concurrent
// Client::build() calls back until one of them has done it.
void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool is_token_char(unsigned char c) {
    if (std::isalnum(c)) return true;
    // strchr also finds the zero that ends its list, so without the second test a zero byte would
    // count as allowed.
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != 0;
}

bool valid_header_name(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return is_token_char(c); });
}

// CR and LF are among the refused bytes because they would end the header line and let a value
// start another one. Tabs, bytes from 0x80 up and the empty value pass.
bool valid_header_value(std::string_view value) {
    return std::none_of(value.begin(), value.end(), [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        return (c < 0x20 && c != '\t') || c == 0x7f;
    });
}

// now + limit, or nothing when that lies beyond the clock's range.
std::optional<TimePoint> deadline_after(TimePoint now, seconds limit) {
    using D = Clock::duration;
    // Comparing before adding keeps now + limit from overflowing. A huge limit therefore means no
    // deadline, not one that lies in the past.
    auto max_secs = std::chrono::duration_cast<seconds>(D::max() - now.time_since_epoch());
    if (limit >= max_secs) return std::nullopt;
    return now + std::chrono::duration_cast<D>(limit);
}

std::string trim_copy(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

}  // namespace

// ---------------------------------------------------------------- requests

bool Request::has_header(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const Header& h) { return ascii_iequals(h.name, name); });
}

// Appends without replacing an earlier header of the same name. A bad name or value goes into
// request.failure, where the first failure stays, and perform() answers it as a Builder error
// before anything is sent. Calls can so be chained without a check after each.
Request& with_header(Request& request, std::string_view name, std::string_view value) {
    if (!valid_header_name(name)) {
        if (!request.failure) request.failure = "builder error: invalid header name";
    } else if (!valid_header_value(value)) {
        // The value may be a key: only the header's name is named.
        if (!request.failure) request.failure = fmt::format("builder error: invalid value for header {}", name);
    } else {
        request.headers.push_back(Header{std::string(name), std::string(value), false});
    }
    return request;
}

Request& with_secret_header(Request& request, std::string_view name, std::string_view value) {
    // with_header() may refuse the pair. The size shows whether back() is the new header or an
    // older one whose flag must stay as it is.
    size_t before = request.headers.size();
    with_header(request, name, value);
    if (request.headers.size() > before) request.headers.back().sensitive = true;
    return request;
}

Request& with_json_body(Request& request, const json::Out& value) {
    try {
        // The strict handler throws on text that is not valid UTF-8; that becomes the request's
        // failure, and the body stays as it was.
        request.body = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
    } catch (const std::exception& e) {
        if (!request.failure) request.failure = fmt::format("builder error: {}", e.what());
        return request;
    }
    // A Content-Type the caller set earlier is kept, whatever its case.
    if (!request.has_header("Content-Type")) with_header(request, "Content-Type", "application/json");
    return request;
}

Request& with_bearer(Request& request, std::string_view token) {
    std::string value = fmt::format("Bearer {}", token);
    if (!valid_header_value(value)) {
        if (!request.failure) request.failure = "builder error: invalid value for header Authorization";
        return request;
    }
    request.headers.push_back(Header{"Authorization", std::move(value), true});
    return request;
}

// Replaces parts set earlier. In perform() a non-empty list of parts takes precedence over
// request.body.
Request& with_multipart(Request& request, std::vector<MultipartPart> parts) {
    request.multipart = std::move(parts);
    return request;
}

// Names match without regard to case, and the first of several equal names wins.
std::optional<std::string> Response::header(std::string_view name) const {
    for (const auto& h : headers)
        if (ascii_iequals(h.name, name)) return h.value;
    return std::nullopt;
}

std::optional<uint64_t> Response::content_length() const {
    auto v = header("Content-Length");
    if (!v) return std::nullopt;
    std::string t = trim_copy(*v);
    // Anything but plain digits, such as "+5" or "5, 5", counts as an unknown length and not as an
    // error. Callers then have to count the bytes as they arrive.
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    uint64_t n = 0;
    for (char c : t) {
        // Leaves room for whatever digit follows: the largest n let through is
        // 1844674407370955160, which gives at most 18446744073709551609, still within 64 bits.
        if (n > (std::numeric_limits<uint64_t>::max() - 9) / 10) return std::nullopt;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    return n;
}

void apply_user_agent(ClientOptions& options) { options.user_agent = std::string(kUserAgent); }

// ---------------------------------------------------------------- chunk deadline

ChunkDeadline::ChunkDeadline(seconds limit) : limit_(limit) { rearm(); }

// When the limit lies beyond the clock's range, at_ is empty and passed() stays false.
void ChunkDeadline::rearm() { at_ = deadline_after(clock().now(), limit_); }

bool ChunkDeadline::passed() const { return at_ && clock().now() >= *at_; }

ChunkDeadline chunk_timeout(seconds limit) { return ChunkDeadline(limit); }

// ---------------------------------------------------------------- client

struct Client::Handle {
    // The handle belongs to one Client and moves along with it. An easy handle must not be used by
    // two threads at the same time, so neither may a Client.
    CURL* curl = nullptr;
    ~Handle() {
        if (curl) curl_easy_cleanup(curl);
    }
};

Client::Client(ClientOptions options, std::unique_ptr<Handle> handle)
    : options_(std::move(options)), handle_(std::move(handle)) {}
Client::Client(Client&&) noexcept = default;
Client& Client::operator=(Client&&) noexcept = default;
Client::~Client() = default;

Result<Client> Client::build(const ClientOptions& options) {
    global_init();
    auto handle = std::make_unique<Handle>();
    handle->curl = curl_easy_init();
    if (!handle->curl) return fail("http client error: the HTTP library could not start a connection handle");
    return Client(options, std::move(handle));
}

std::string status_with_reason(long status) {
    // The length is written out: a new row needs a larger number. A number that is too large would
    // leave a zero row, which would match status 0 with an empty phrase.
    static constexpr std::array<std::pair<long, std::string_view>, 40> kPhrases{{
        {100, "Continue"},
        {101, "Switching Protocols"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {413, "Payload Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {429, "Too Many Requests"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
        {511, "Network Authentication Required"},
    }};
    for (auto [code, phrase] : kPhrases)
        if (code == status) return fmt::format("{} {}", status, phrase);
    return fmt::format("{} <unknown status code>", status);
}

Result<Client> http_client(int timeout_secs) {
    ClientOptions options;
    apply_user_agent(options);
    // A negative value becomes 0, and perform() sets a whole-transfer deadline only for limits
    // above 0, so both mean no such limit.
    options.timeout = seconds(std::max(timeout_secs, 0));
    return Client::build(options);
}

namespace {

// The state of one transfer, shared with curl's callbacks.
struct Transfer {
    const Request* request = nullptr;
    StreamHandlers* handlers = nullptr;  // null: collect the body
    Response response;
    // deliver_head() sets both flags. head_done moves on_progress() from the head limit to the
    // chunk limit and fills Error::after_head; head_delivered keeps on_head from running twice for
    // one answer.
    bool head_done = false;
    bool head_delivered = false;
    std::optional<TimePoint> whole_deadline;
    std::optional<TimePoint> head_deadline;
    std::optional<ChunkDeadline> chunk;
    // Set by a callback just before it makes curl stop. curl itself then reports a general abort,
    // so perform() looks here first for the real cause.
    std::optional<ErrorKind> stop_reason;
    seconds whole_limit{0};
    // The Location of a redirect answer: the transfer stops at its head.
    std::optional<std::string> redirect;

    // Forgets the answer of the last hop of a redirect chain; the deadlines run on.
    void next_hop() {
        response = Response{};
        head_done = false;
        head_delivered = false;
        redirect.reset();
    }

    // Hands the head over once; false when the transfer is to stop.
    bool deliver_head() {
        head_done = true;
        if (head_delivered) return true;
        head_delivered = true;
        if (!handlers) {
            // A declared length above answer_cap ends the transfer before the body is read, and
            // the reserve after it stays within the cap. on_write() still counts, because an
            // answer may declare no length.
            auto length = response.content_length();
            if (length && *length > request->answer_cap) {
                stop_reason = ErrorKind::TooLarge;
                return false;
            }
            if (length) response.body.reserve(*length);
        }
        // The gap limit starts with the head, so a server that sends a head and then nothing ends
        // as Stalled.
        if (handlers && handlers->chunk_timeout) chunk.emplace(*handlers->chunk_timeout);
        if (handlers && handlers->on_head && !handlers->on_head(response)) {
            stop_reason = ErrorKind::Aborted;
            return false;
        }
        return true;
    }
};

// Other 3xx answers, such as 300 and 304, are not followed and reach the caller like any answer.
bool is_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// curl calls this once per complete header line, without a terminating zero. Returning anything
// but the line's length makes curl stop the transfer.
size_t on_header(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * n;
    std::string_view line(data, len);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        // A new answer starts (after a 1xx): forget the last one.
        t->response.headers.clear();
        t->response.status = 0;
        auto sp = line.find(' ');
        if (sp != std::string_view::npos) {
            // From "HTTP/1.1 404 Not Found" this takes "404" and builds 4, 40, 404. A line without
            // a space leaves the status at 0.
            auto code = line.substr(sp + 1, 3);
            long status = 0;
            for (char c : code) {
                if (c < '0' || c > '9') break;
                status = status * 10 + (c - '0');
            }
            t->response.status = status;
        }
        return len;
    }
    if (line.empty()) {
        // The empty line ends a head. An interim 1xx head is passed over, since the real one
        // follows. A redirect without a Location has nowhere to go and is delivered as an ordinary
        // answer.
        long st = t->response.status;
        if (st >= 100 && st < 200) return len;
        if (is_redirect(st)) {
            if (auto location = t->response.header("Location")) {
                // Followed by the client; nothing of this answer's body is read.
                t->redirect = std::move(*location);
                // This makes curl_easy_perform() return an error, so perform() must test redirect
                // before it looks at curl's code.
                return 0;
            }
        }
        if (!t->deliver_head()) return 0;
        return len;
    }
    auto colon = line.find(':');
    if (colon != std::string_view::npos) {
        t->response.headers.push_back(
            Header{std::string(line.substr(0, colon)), trim_copy(line.substr(colon + 1)), false});
    }
    return len;
}

size_t on_write(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * n;
    // Normally the header callback has delivered the head by now; this keeps on_head ahead of the
    // first chunk in any case.
    if (!t->head_delivered && !t->deliver_head()) return 0;
    // Restarted before the handler runs, so the time on_chunk takes counts towards the next gap.
    if (t->chunk) t->chunk->rearm();
    if (t->handlers) {
        if (t->handlers->on_chunk && !t->handlers->on_chunk(std::string_view(data, len))) {
            t->stop_reason = ErrorKind::Aborted;
            return 0;
        }
    } else {
        // The subtraction cannot wrap, because each append has passed this test and the body never
        // exceeds the cap. With a cap of 100 and 90 bytes held, 10 more pass and 11 are refused.
        if (len > t->request->answer_cap - t->response.body.size()) {
            t->stop_reason = ErrorKind::TooLarge;
            return 0;
        }
        t->response.body.append(data, len);
    }
    return len;
}

// curl calls this often while data flows and about once a second when idle, so a limit or a
// cancellation may take effect that much later. Cancellation is tested first and wins over a limit
// that has passed at the same moment. A non-zero result stops the transfer.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->request->cancelled && t->request->cancelled()) {
        t->stop_reason = ErrorKind::Cancelled;
        return 1;
    }
    TimePoint now = clock().now();
    if (t->whole_deadline && now >= *t->whole_deadline) {
        t->stop_reason = ErrorKind::Timeout;
        return 1;
    }
    if (!t->head_done && t->head_deadline && now >= *t->head_deadline) {
        t->stop_reason = ErrorKind::HeadTimeout;
        return 1;
    }
    if (t->head_done && t->chunk && t->chunk->passed()) {
        t->stop_reason = ErrorKind::Stalled;
        return 1;
    }
    return 0;
}

// A connection attempt that runs out of time arrives as CURLE_OPERATION_TIMEDOUT and so becomes
// Timeout, not Connect; send_with_retry() does not repeat it.
ErrorKind kind_of(CURLcode rc) {
    switch (rc) {
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return ErrorKind::Connect;
        case CURLE_OPERATION_TIMEDOUT:
            return ErrorKind::Timeout;
        default:
            return ErrorKind::Other;
    }
}

struct Slist {
    curl_slist* list = nullptr;
    ~Slist() { curl_slist_free_all(list); }
    // curl copies the line, so a temporary string may be passed.
    void add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

struct Mime {
    curl_mime* mime = nullptr;
    ~Mime() { curl_mime_free(mime); }
};

struct Url {
    CURLU* handle = curl_url();
    ~Url() { curl_url_cleanup(handle); }
    std::optional<std::string> part(CURLUPart which, unsigned flags = 0) const {
        char* text = nullptr;
        // curl allocates the text; it is copied and freed here, so callers have nothing to
        // release. A part the address lacks gives nothing.
        if (!handle || curl_url_get(handle, which, &text, flags) != CURLUE_OK) return std::nullopt;
        std::string out(text);
        curl_free(text);
        return out;
    }
};

// Scheme, host and port, lower-cased: where a secret header may go.
std::optional<std::string> origin_of(const std::string& url) {
    Url u;
    if (!u.handle || curl_url_set(u.handle, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
    auto scheme = u.part(CURLUPART_SCHEME);
    auto host = u.part(CURLUPART_HOST);
    auto port = u.part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || !port) return std::nullopt;
    return ascii_lower(*scheme) + "://" + ascii_lower(*host) + ":" + *port;
}

// The address a redirect leads to: its Location resolved against the address
// that answered, when that is an http or https address.
Outcome<std::string> redirect_target(const std::string& from, const std::string& location) {
    Url u;
    if (!u.handle || curl_url_set(u.handle, CURLUPART_URL, from.c_str(), 0) != CURLUE_OK ||
        curl_url_set(u.handle, CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::unexpected(Error{ErrorKind::Other, "the answer redirects to an address that cannot be read", true});
    auto scheme = u.part(CURLUPART_SCHEME);
    auto url = u.part(CURLUPART_URL);
    if (!scheme || !url) return std::unexpected(Error{ErrorKind::Other, "the answer redirects to no address", true});
    std::string lower = ascii_lower(*scheme);
    if (lower != "http" && lower != "https")
        return std::unexpected(
            Error{ErrorKind::Other,
                  fmt::format("the answer redirects to the protocol \"{}\", not http or https", lower), true});
    return std::move(*url);
}

// What one hop sends: the address, the method and whether the body goes along.
struct Hop {
    std::string url;
    std::string method;
    bool body = true;
    bool secrets = true;
};

// The method after a redirect, as browsers and curl do: 303 asks for a GET
// (a HEAD stays a HEAD), 301 and 302 turn a POST into a GET; 307 and 308
// repeat the request as it was.
void redirect_method(Hop& hop, long status) {
    // A POST answered with 302 goes on as a GET without its body, a PUT answered with 302 stays a
    // PUT with its body, and a DELETE answered with 303 becomes a GET.
    if ((status == 303 && hop.method != "HEAD") || ((status == 301 || status == 302) && hop.method == "POST")) {
        hop.method = "GET";
        hop.body = false;
    }
}

constexpr int kMaxRedirects = 10;

}  // namespace

Outcome<Response> Client::send(const Request& request) {
    auto answer = perform(request, nullptr);
    // Masking runs on the complete body, so a key that arrived split over two chunks is found too.
    // stream() passes its chunks on as they came.
    if (answer) answer->body = hide_secrets(std::move(answer->body), request);
    return answer;
}

Outcome<Response> Client::stream(const Request& request, StreamHandlers& handlers) {
    return perform(request, &handlers);
}

Outcome<Response> Client::perform(const Request& request, StreamHandlers* handlers) {
    if (request.failure) return std::unexpected(Error{ErrorKind::Builder, *request.failure, false});
    CURL* c = handle_->curl;

    Transfer t;
    t.request = &request;
    t.handlers = handlers;
    // Taken once before the loop: the whole and head limits cover the full redirect chain and do
    // not start again with each hop.
    TimePoint start = clock().now();
    if (options_.timeout && options_.timeout->count() > 0) {
        t.whole_limit = *options_.timeout;
        t.whole_deadline = deadline_after(start, *options_.timeout);
    }
    if (handlers && handlers->head_timeout) t.head_deadline = deadline_after(start, *handlers->head_timeout);

    // The origin the caller asked for. Sensitive headers go along to this origin and to no other.
    const std::optional<std::string> home = origin_of(request.url);
    Hop hop{request.url, request.method};
    char errbuf[CURL_ERROR_SIZE] = {0};
    CURLcode rc = CURLE_OK;
    for (int redirects = 0;; ++redirects) {
        // The reset clears the options but keeps open connections, so each hop has to set
        // everything again and may still reuse a connection.
        curl_easy_reset(c);
        t.next_hop();
        errbuf[0] = 0;
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
        curl_easy_setopt(c, CURLOPT_URL, hop.url.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        // The loop follows redirects itself, since it has to adjust the method, the body and the
        // secret headers between two hops.
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps curl from using signals for its timeouts, which does not go together with several
        // threads.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
        if (!options_.user_agent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, options_.user_agent.c_str());
        if (options_.connect_timeout)
            curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_timeout->count() * 1000));
        // Behind a proxy the tunnel's own "200 Connection established" would
        // otherwise reach the header callback as if it were the server's head.
        curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_write);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
        // curl skips the progress callback unless this is 0, and without it neither cancellation
        // nor the deadlines of Transfer would work.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);

        Slist headers;
        for (const auto& h : request.headers) {
            if (h.sensitive && !hop.secrets) continue;
            // A hop that lost its body must not describe one.
            if (!hop.body && (ascii_iequals(h.name, "Content-Type") || ascii_iequals(h.name, "Content-Length")))
                continue;
            // curl takes "Name:" with nothing after it as a request to leave the header out;
            // "Name;" sends it with an empty value.
            headers.add(h.value.empty() ? h.name + ";" : h.name + ": " + h.value);
        }
        headers.add("Expect:");  // no 100-continue round trip before bodies
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.list);

        Mime mime;
        const std::string& method = hop.method;
        // The order of the branches matters: parts come before a plain body, and a GET that does
        // carry a body falls through to the last branch.
        if (hop.body && !request.multipart.empty()) {
            mime.mime = curl_mime_init(c);
            for (const auto& p : request.multipart) {
                curl_mimepart* part = curl_mime_addpart(mime.mime);
                curl_mime_name(part, p.name.c_str());
                curl_mime_data(part, p.data.data(), p.data.size());
                if (!p.filename.empty()) curl_mime_filename(part, p.filename.c_str());
                if (!p.content_type.empty()) curl_mime_type(part, p.content_type.c_str());
            }
            curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.mime);
            if (method != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
        } else if (method == "GET" && (request.body.empty() || !hop.body)) {
            curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        } else {
            // POST, PUT and PATCH send even an empty body, so that its length of 0 is stated. A
            // DELETE without a body sends none.
            const bool with_body =
                hop.body && (!request.body.empty() || method == "POST" || method == "PUT" || method == "PATCH");
            if (with_body) {
                // The size is given because a body may contain zero bytes. curl keeps only the
                // pointer, so request.body must stay unchanged until the transfer ends.
                curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
                curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
            }
            // Setting the fields turns the request into a POST; this puts the real method name
            // back.
            if (method != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
        }

        rc = curl_easy_perform(c);
        // Comes before the test of rc, because a redirect stopped by on_header() also looks like a
        // failed transfer.
        if (t.redirect && !t.stop_reason) {
            // redirects counts the hops already followed: ten are followed, and an eleventh
            // redirect is the error.
            if (redirects == kMaxRedirects)
                return std::unexpected(
                    Error{ErrorKind::Other, fmt::format("more than {} redirects", kMaxRedirects), true});
            auto next = redirect_target(hop.url, *t.redirect);
            if (!next) return std::unexpected(next.error());
            redirect_method(hop, t.response.status);
            hop.url = std::move(*next);
            // Decided anew for each hop by comparing with the first origin, so a chain that leaves
            // it and comes back carries the secrets again. When the first address had no readable
            // origin, they are left out after a redirect.
            hop.secrets = home && origin_of(hop.url) == home;
            continue;
        }
        if (rc == CURLE_OK) {
            // An answer without a body never reached the write callback.
            if (!t.head_delivered && !t.deliver_head()) {
                // Leaves the loop so that the block below writes the sentence with the size limit.
                if (t.stop_reason == ErrorKind::TooLarge) break;
                return std::unexpected(Error{ErrorKind::Aborted, "stopped by the caller", true});
            }
            long status = 0;
            curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
            if (status) t.response.status = status;
            return std::move(t.response);
        }
        break;
    }

    Error error;
    // The downloads use this to tell a failed request from a body that broke off.
    error.after_head = t.head_done;
    if (t.stop_reason) {
        error.kind = *t.stop_reason;
        switch (*t.stop_reason) {
            case ErrorKind::Timeout:
                error.text = fmt::format("operation timed out after {} s", t.whole_limit.count());
                break;
            case ErrorKind::HeadTimeout:
                error.text = "no answer head in time";
                break;
            case ErrorKind::Stalled:
                error.text = "no data in time";
                break;
            case ErrorKind::Cancelled:
                error.text = "request cancelled";
                break;
            case ErrorKind::TooLarge:
                error.text = fmt::format("the answer is larger than {} MB", request.answer_cap / 1048576);
                break;
            default:
                error.text = "stopped by the caller";
                break;
        }
    } else {
        error.kind = kind_of(rc);
        // curl's buffer holds the more detailed text, but it may be empty; the general sentence
        // for the code stands in then.
        error.text = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
    }
    return std::unexpected(std::move(error));
}

// ---------------------------------------------------------------- sentences and small helpers

std::string displayable_url(std::string_view url) {
    size_t scheme = url.find("://");
    size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
    size_t end = url.find_first_of("/?#", start);
    std::string_view authority = url.substr(start, end == std::string_view::npos ? url.npos : end - start);
    size_t at = authority.rfind('@');
    if (at == std::string_view::npos) return std::string(url);
    return std::string(url.substr(0, start)) + "***@" + std::string(url.substr(start + at + 1));
}

std::string encode_path_segment(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // A segment of nothing but dots would mean a step in the path, so ".." becomes "%2E%2E", while
    // "a.b" keeps its dot. "a/b c" becomes "a%2Fb%20c", which stays one segment.
    bool only_dots = text.find_first_not_of('.') == std::string_view::npos;
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain || c == '-' || c == '_' || c == '~' || (c == '.' && !only_dots)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        }
    }
    return out;
}

std::string first_chars(std::string_view text, size_t count) {
    size_t i = 0, chars = 0;
    while (i < text.size() && chars < count) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of a UTF-8 character, so the cut does not split one: two
        // characters of "né!" are three bytes. A stray byte counts as one character, and min()
        // stops at the end when the last one is incomplete.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 1;
        i = std::min(text.size(), i + len);
        ++chars;
    }
    return std::string(text.substr(0, i));
}

std::string hide_secret(std::string text, std::string_view secret) {
    constexpr std::string_view kHidden = "[hidden]";
    secret = trim_unicode(secret);
    // Shorter secrets are left in the text. The test also keeps out the empty string, which would
    // be found at each position.
    if (secret.size() < 8) return text;
    // The search goes on behind the inserted mark, so the loop does not examine its own
    // replacement.
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + kHidden.size()))
        text.replace(at, secret.size(), kHidden);
    return text;
}

std::string hide_secrets(std::string text, const Request& request) {
    for (const auto& h : request.headers) {
        if (!h.sensitive) continue;
        std::string_view value = h.value;
        text = hide_secret(std::move(text), value);
        // For a value like "Bearer abcd1234" the part after the last space is hidden as well,
        // since an answer may repeat the key without the word before it.
        if (size_t space = value.rfind(' '); space != std::string_view::npos)
            text = hide_secret(std::move(text), value.substr(space + 1));
    }
    return text;
}

std::optional<std::string> json_scalar_text(const json::Value& value) {
    switch (value.kind()) {
        case json::Kind::String:
            return value.as_string();
        case json::Kind::Int:
            return std::to_string(value.as_int());
        case json::Kind::Uint:
            // Numbers above the signed 64-bit maximum give no text, the same rule as in the
            // overload for json::Out.
            if (value.as_uint() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
            return std::to_string(value.as_uint());
        default:
            return std::nullopt;
    }
}

std::optional<std::string> json_scalar_text(const json::Out& value) {
    if (value.is_string()) return value.get<std::string>();
    // is_number_integer() is also true for unsigned values, so these are taken first; reading a
    // large one as int64_t below would change it.
    if (value.is_number_integer() && value.is_number_unsigned()) {
        auto u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return std::to_string(u);
    }
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    return std::nullopt;
}

std::string ai33_voice_id(std::string_view id, std::string_view prefix) {
    static constexpr std::string_view kKept[] = {"elevenlabs_", "minimax_", "clone_",    "edge_",
                                                 "kokoro_",     "vbee_",    "fishaudio_"};
    // An id that already starts with one of these is kept: "edge_x" stays, while "abc" with the
    // prefix "minimax" becomes "minimax_abc".
    for (auto p : kKept)
        if (id.starts_with(p)) return std::string(id);
    return fmt::format("{}_{}", prefix, id);
}

// Five minutes plus a second per 20 characters, at most ten minutes: 2000 characters give 400 s,
// and 6000 or more give 600 s.
uint64_t tts_timeout_secs(std::string_view text) { return std::min<uint64_t>(300 + utf8_char_count(text) / 20, 600); }

// ---------------------------------------------------------------- retry

seconds retry_backoff_delay(uint32_t attempt) {
    // Attempts 1 to 4 wait 2, 4, 8 and 16 s. Attempt 0 counts as 1 and later ones as 4, which also
    // bounds the shift.
    uint32_t exp = std::clamp<uint32_t>(attempt, 1, 4);
    return seconds(1u << exp);
}

void retry_backoff(uint32_t attempt) { clock().sleep_for(retry_backoff_delay(attempt)); }

// Makes at most three tries, with waits of 2 s and 4 s between them. Statuses 429 and 503 and
// failed connections are repeated; on the last try such a status is returned as a normal answer,
// so callers still have to check it.
Result<Response> send_with_retry(std::string_view label, const RequestFactory& make) {
    constexpr uint32_t kLastTry = 3;
    for (uint32_t attempt = 1;; ++attempt) {
        // Each try gets a new client and request from the factory. When the factory itself fails,
        // its error is returned at once.
        Exchange exchange = LUM_TRY(make());
        auto answer = exchange.client.send(exchange.request);
        bool last = attempt >= kLastTry;
        if (answer) {
            if ((answer->status == 429 || answer->status == 503) && !last) {
                retry_backoff(attempt);
                continue;
            }
            return std::move(*answer);
        }
        if (answer.error().kind == ErrorKind::Connect && !last) {
            retry_backoff(attempt);
            continue;
        }
        // Not repeated, because the service may already have taken the job and a second request
        // could start it twice.
        if (answer.error().kind == ErrorKind::Timeout) {
            return fail(
                fmt::format("{} got no answer in time. The job may still have been accepted \u2014 check your "
                            "{} history before retrying, or you may pay twice",
                            label, label));
        }
        return fail(providers::request_failure_text(label, answer.error()));
    }
}

// ---------------------------------------------------------------- downloads

namespace {

std::string too_large(uint64_t cap) {
    return fmt::format("the file is larger than {} MB, too big to use \u2014 pick another", cap / 1048576);
}

std::string errno_text(int err) { return std::error_code(err, std::generic_category()).message(); }

// A file written through a 2 MiB buffer, removed again unless committed.
class PartFile {
public:
    static constexpr size_t kBuffer = 2 * 1024 * 1024;

    explicit PartFile(std::filesystem::path path) : path_(std::move(path)) {}
    ~PartFile() {
        if (fd_ >= 0) ::close(fd_);
        // created_ is set only after a successful open, so a failed open does not delete a file
        // that was there before.
        if (created_ && !committed_) {
            std::error_code ec;
            std::filesystem::remove(path_, ec);  // a failed removal is ignored
        }
    }

    Status open() {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0) return fail(fmt::format("failed to save download: {}", errno_text(errno)));
        created_ = true;
        buffer_.reserve(kBuffer);
        return {};
    }

    Status write(std::string_view data) {
        // Flushing before data that no longer fits keeps the bytes in order. A chunk of 2 MiB or
        // more then finds the buffer empty and goes straight to the file.
        if (buffer_.size() + data.size() > kBuffer) LUM_CHECK(flush());
        if (data.size() >= kBuffer) return write_all(data);
        buffer_.append(data);
        return {};
    }

    Status commit(const std::filesystem::path& destination) {
        // The order matters: buffered bytes, then fsync, then close, then rename. The destination
        // name thus appears only once the contents have been written out, and an error before that
        // leaves an existing destination as it was.
        LUM_CHECK(flush());
        if (::fsync(fd_) != 0) return fail(fmt::format("failed to save download: {}", errno_text(errno)));
        int fd = fd_;
        // Cleared before close, so that the destructor does not close the same number again when
        // close reports an error.
        fd_ = -1;
        if (::close(fd) != 0) return fail(fmt::format("failed to save download: {}", errno_text(errno)));
        std::error_code ec;
        std::filesystem::rename(path_, destination, ec);
        if (ec) return fail(fmt::format("failed to save download: {}", ec.message()));
        committed_ = true;
        return {};
    }

private:
    Status flush() {
        LUM_CHECK(write_all(buffer_));
        buffer_.clear();
        return {};
    }

    Status write_all(std::string_view data) {
        while (!data.empty()) {
            // One call may take only part of the data; the loop goes on with the rest and repeats
            // a call interrupted by a signal.
            ssize_t n = ::write(fd_, data.data(), data.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail(fmt::format("failed to save download: {}", errno_text(errno)));
            }
            data.remove_prefix(static_cast<size_t>(n));
        }
        return {};
    }

    std::filesystem::path path_;
    int fd_ = -1;
    bool created_ = false;
    bool committed_ = false;
    std::string buffer_;
};

}  // namespace

bool is_web_address(std::string_view url) {
    size_t colon = url.find("://");
    if (colon == std::string_view::npos) return false;
    std::string scheme(url.substr(0, colon));
    for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return scheme == "http" || scheme == "https";
}

Result<std::string> download_bytes(const std::string& url, std::function<bool()> cancelled) {
    Client client = LUM_TRY(http_client(120));
    std::string body;
    // When a handler returns false, stream() reports a general "stopped by the caller". The
    // handler's own sentence is kept here and tested first below.
    std::optional<std::string> refusal;
    StreamHandlers handlers;
    handlers.on_head = [&](const Response& head) {
        if (!head.success()) {
            refusal = fmt::format("download returned {}", head.status);
            return false;
        }
        if (auto len = head.content_length()) {
            if (*len > kDownloadBytesCap) {
                refusal = too_large(kDownloadBytesCap);
                return false;
            }
            body.reserve(*len);
        }
        return true;
    };
    handlers.on_chunk = [&](std::string_view chunk) {
        // Counts what really arrives, for answers that declare no length.
        if (body.size() + chunk.size() > kDownloadBytesCap) {
            refusal = too_large(kDownloadBytesCap);
            return false;
        }
        body.append(chunk);
        return true;
    };
    Request request = Request::get(url);
    request.cancelled = std::move(cancelled);
    auto answer = client.stream(request, handlers);
    if (refusal) return fail(*refusal);
    if (!answer) {
        if (answer.error().after_head) return fail(fmt::format("failed to read download: {}", answer.error().text));
        return fail(fmt::format("download failed: {}", answer.error().text));
    }
    return body;
}

// total is in bytes. For example, 1048576 bytes after 64 s are 16384 bytes per second; with a
// higher minimum and the grace period over, this gives "download too slow: 16 KB/s". The longest
// duration is tested first and applies however fast the data comes.
std::optional<std::string> download_pace_error(uint64_t total, uint64_t elapsed_secs, const DownloadLimits& limits) {
    auto max_secs = static_cast<uint64_t>(limits.max_duration.count());
    if (elapsed_secs >= max_secs) return fmt::format("download too slow: still unfinished after {} min", max_secs / 60);
    // The second test prevents a division by zero when the grace period is 0.
    if (elapsed_secs >= static_cast<uint64_t>(limits.rate_grace.count()) && elapsed_secs > 0) {
        uint64_t rate = total / elapsed_secs;
        if (rate < limits.min_bytes_per_sec) return fmt::format("download too slow: {} KB/s", rate / 1024);
    }
    return std::nullopt;
}

std::filesystem::path part_path(const std::filesystem::path& destination) {
    std::filesystem::path p = destination;
    // A destination that itself ends in ".part" gets a second one, so that the
    // temporary file is never the destination.
    if (p.extension() == ".part") return p += ".part";
    // "clips/a.mp4" gives "clips/a.part". It lies in the destination's folder, so the final rename
    // does not have to cross file systems.
    p.replace_extension("part");
    return p;
}

Status download_to_file(const std::string& url, const std::filesystem::path& destination, uint64_t cap,
                        const DownloadLimits& limits) {
    ClientOptions options;
    apply_user_agent(options);
    options.connect_timeout = limits.connect_timeout;
    Client client = LUM_TRY(Client::build(options));

    // Nothing is created until on_head opens the file. On each return without a successful commit
    // the destructor closes it and tries to remove it.
    PartFile file(part_path(destination));
    std::optional<std::string> refusal;
    uint64_t total = 0;
    TimePoint started{};
    StreamHandlers handlers;
    handlers.head_timeout = limits.head_timeout;
    handlers.chunk_timeout = limits.chunk_timeout;
    handlers.on_head = [&](const Response& head) {
        if (!head.success()) {
            refusal = fmt::format("download returned {}", head.status);
            return false;
        }
        if (auto len = head.content_length(); len && *len > cap) {
            refusal = too_large(cap);
            return false;
        }
        if (auto s = file.open(); !s) {
            refusal = s.error();
            return false;
        }
        // The pace is measured from the head on, so a slow connection or a long wait for the
        // answer does not lower the rate.
        started = clock().now();
        return true;
    };
    handlers.on_chunk = [&](std::string_view chunk) {
        // Counted and tested before the write, so the file does not grow past the cap. A total
        // equal to the cap is accepted.
        total += chunk.size();
        if (total > cap) {
            refusal = too_large(cap);
            return false;
        }
        if (auto s = file.write(chunk); !s) {
            refusal = s.error();
            return false;
        }
        auto elapsed = std::chrono::duration_cast<seconds>(clock().now() - started).count();
        // The pace is judged as chunks arrive; silence between them is left to chunk_timeout. A
        // negative time is raised to 0, as the conversion to unsigned would make it huge.
        if (auto slow = download_pace_error(total, static_cast<uint64_t>(std::max<int64_t>(elapsed, 0)), limits)) {
            refusal = *slow;
            return false;
        }
        return true;
    };

    Request request = Request::get(url);
    request.cancelled = limits.cancelled;
    auto answer = client.stream(request, handlers);
    // Comes before the test of answer, which in this case would hold only the general text of an
    // aborted transfer.
    if (refusal) return fail(*refusal);
    if (!answer) {
        const Error& e = answer.error();
        switch (e.kind) {
            case ErrorKind::HeadTimeout:
                return fail("the file's host took too long to answer");
            case ErrorKind::Stalled:
                return fail(fmt::format("download stalled: no data for {} s", limits.chunk_timeout.count()));
            default:
                if (e.after_head) return fail(fmt::format("failed to read download: {}", e.text));
                return fail(fmt::format("download failed: {}", e.text));
        }
    }
    // A body-less answer still gets its (empty) file.
    return file.commit(destination);
}

}  // namespace lumarro::http
