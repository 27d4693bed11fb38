/*
 * Serves scripted HTTP answers on a loopback port and keeps each request for the test to inspect.
 * A request is recorded first, then matched to a route, then delayed or held, and at last answered
 * whole or piece by piece. Server threads and the test share the log, the routes and the waiting
 * state under one mutex, with one condition variable for all changes. Below that are two
 * plain-socket helpers for failing connections: an address that refuses them and a server that
 * closes them unanswered.
 */
#include "fakes/fake_server.hpp"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "core/ascii.hpp"
#include "support/slowdown.hpp"

namespace lumarro::fakes {

// Compares names without regard to case and answers the first match. A missing header and an empty
// one both give "", so has_header() is needed to tell them apart.
std::string Received::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (ascii_iequals(k, name)) return v;
    return "";
}

bool Received::has_header(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return ascii_iequals(h.first, name); });
}

std::string Received::param(const std::string& name) const {
    auto it = params.find(name);
    return it == params.end() ? "" : it->second;
}

namespace {

Reply typed(int status, std::string body, std::string content_type) {
    Reply r;
    r.status = status;
    r.content_type = std::move(content_type);
    r.body = std::move(body);
    return r;
}

}  // namespace

Reply Reply::text(int status, std::string body) { return typed(status, std::move(body), "text/plain"); }

Reply Reply::json(int status, std::string body) { return typed(status, std::move(body), "application/json"); }

Reply Reply::held(Reply answer) {
    answer.hold = true;
    return answer;
}

// Stores just the count; the content is made up while sending, so a huge answer needs no body in
// memory.
Reply Reply::bytes(uint64_t count) {
    Reply r;
    r.generated = count;
    return r;
}

struct FakeServer::Impl {
    httplib::Server server;
};

FakeServer::FakeServer() : impl_(std::make_unique<Impl>()) {
    auto& srv = impl_->server;
    // Every answer closes its connection, so a client never sends its next request on a connection that the
    // server is closing at that moment (which it would read as an empty reply). The server waits for a
    // connection's request, and for a client to take each piece of an answer, as long as a stalled test may take:
    // a client starved of the processor must not see its answer cut short by the fake.
    const auto patience =
        std::chrono::duration_cast<std::chrono::seconds>(testing::hang_guard(std::chrono::minutes(2)));
    srv.set_keep_alive_max_count(1);
    srv.set_keep_alive_timeout(patience.count());
    srv.set_read_timeout(patience.count(), 0);
    srv.set_write_timeout(patience.count(), 0);
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        Received r;
        r.method = req.method;
        r.path = req.path;
        r.target = req.target;
        for (const auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
        for (const auto& [k, v] : req.params) r.params.emplace(k, v);
        r.body = req.body;
        for (const auto& [k, f] : req.files) {
            // Multipart fields are kept as parameters (their content), so
            // fakes can check them like form fields.
            r.params.emplace(k, f.content);
            r.parts.emplace(k, Received::Part{f.filename, f.content_type, f.content});
        }
        {
            // Recorded before the answer is chosen, so a test can see a request while its answer
            // is still delayed or held.
            std::lock_guard lock(m_);
            received_.push_back(r);
        }
        cv_.notify_all();

        Reply reply = pick(r);
        // sleep() answers false when the server is stopping; the request then ends with 503
        // instead of its scripted reply.
        if (reply.delay.count() > 0 && !sleep(reply.delay)) {
            res.status = 503;
            return;
        }
        if (reply.hold) {
            uint64_t gen;
            {
                std::lock_guard lock(m_);
                // The number is read before the wait begins. A release() between this read and the
                // wait changes it, say from 3 to 4, so the wait ends at once and the release is
                // not lost. A release() before this read does not count.
                gen = release_generation_;
            }
            if (!wait_released(gen)) {
                res.status = 503;
                return;
            }
        }
        res.status = reply.status;
        for (const auto& [k, v] : reply.headers) res.set_header(k, v);

        // A generated count takes precedence over the body's size.
        uint64_t total = reply.generated ? *reply.generated : reply.body.size();
        // Anything that shapes how the bytes are sent needs the piecewise provider below.
        bool simple = !reply.chunked && reply.piece == 0 && !reply.stall_after && !reply.drop_after &&
                      !reply.before_piece && !reply.generated;
        if (simple) {
            res.set_content(reply.body, reply.content_type);
            return;
        }
        // The provider runs after this handler has returned, so its state lives on the heap,
        // shared by the copies of the lambda.
        auto shared = std::make_shared<Reply>(std::move(reply));
        auto sent = std::make_shared<uint64_t>(0);
        auto stalled = std::make_shared<bool>(false);
        // Writes the next piece; false ends the connection.
        auto provide = [this, shared, sent, stalled, total](httplib::DataSink& sink) -> bool {
            const Reply& rp = *shared;
            if (*sent >= total) return true;
            // Checked before the stall, so a drop at the same offset wins.
            if (rp.drop_after && *sent >= *rp.drop_after) return false;
            // The flag makes the stall happen once; without it the provider would wait again at
            // the same offset after a release.
            if (rp.stall_after && !*stalled && *sent >= *rp.stall_after) {
                *stalled = true;
                uint64_t gen;
                {
                    std::lock_guard lock(m_);
                    gen = release_generation_;
                }
                if (!wait_released(gen)) return false;
            }
            // The piece is cut to end exactly at the next drop or stall point. With 5000 bytes in
            // all, pieces of 1000 and a drop after 2500, the client gets 1000, 1000 and 500, and
            // the next call ends the connection.
            uint64_t n = total - *sent;
            if (rp.piece) n = std::min<uint64_t>(n, rp.piece);
            if (rp.drop_after && *sent < *rp.drop_after) n = std::min<uint64_t>(n, *rp.drop_after - *sent);
            // Cannot wrap below zero: having reached the stall point would have set the flag
            // above.
            if (rp.stall_after && !*stalled) n = std::min<uint64_t>(n, *rp.stall_after - *sent);
            // At most 1 MiB at a time, which also bounds the buffer for generated content.
            n = std::min<uint64_t>(n, 1 << 20);
            if (n == 0) return true;
            // Called with the offset of the piece about to go out, before any of it is written.
            if (rp.before_piece) rp.before_piece(*sent);
            bool ok;
            if (rp.generated) {
                std::string chunk(n, 'x');
                ok = sink.write(chunk.data(), chunk.size());
            } else {
                ok = sink.write(rp.body.data() + *sent, n);
            }
            if (!ok) return false;
            *sent += n;
            // No pause after the last piece, so the answer ends promptly.
            if (rp.pause.count() > 0 && *sent < total && !sleep(rp.pause)) return false;
            return true;
        };
        // A chunked answer announces no length, so done() has to mark its end. The other kind
        // promises the full length up front, and ending it early leaves the client with a body
        // that is too short.
        if (shared->chunked) {
            res.set_chunked_content_provider(shared->content_type,
                                             [provide, sent, total](size_t, httplib::DataSink& sink) {
                                                 if (!provide(sink)) return false;
                                                 if (*sent >= total) sink.done();
                                                 return true;
                                             });
        } else {
            res.set_content_provider(static_cast<size_t>(total), shared->content_type,
                                     [provide](size_t, size_t, httplib::DataSink& sink) { return provide(sink); });
        }
    };
    // One handler takes every path; pick() does the matching, so routes can be added while the
    // server runs.
    srv.Get(".*", handle);
    srv.Post(".*", handle);
    srv.Put(".*", handle);
    srv.Patch(".*", handle);
    srv.Delete(".*", handle);
    srv.Options(".*", handle);

    // Bound before the thread starts, so the port is known when the constructor returns.
    port_ = srv.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the fake server could not bind a loopback port");
    thread_ = std::thread([this] { impl_->server.listen_after_bind(); });
    // Waits for the listener to come up, for about a second at most (500 times 2 ms).
    for (int i = 0; i < 500 && !srv.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

FakeServer::~FakeServer() { stop(); }

// Can be called again, as the destructor does after an explicit stop. Setting the flag and
// notifying come before the join, because a handler waiting in a hold, a stall or a delay would
// otherwise keep the server's thread from finishing.
void FakeServer::stop() {
    {
        std::lock_guard lock(m_);
        if (stopping_ && !thread_.joinable()) return;
        stopping_ = true;
    }
    cv_.notify_all();
    impl_->server.stop();
    if (thread_.joinable()) thread_.join();
}

std::string FakeServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

// Registering the same method and path again replaces the route and starts its replies from the
// first.
FakeServer& FakeServer::on(const std::string& method, const std::string& path, std::vector<Reply> replies) {
    std::lock_guard lock(m_);
    routes_[{method, path}] = Route{std::move(replies), 0, nullptr};
    return *this;
}

FakeServer& FakeServer::on(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(m_);
    routes_[{method, path}] = Route{{}, 0, std::move(handler)};
    return *this;
}

// Matches method and path exactly, without the query. Replies are used in order and the last one
// repeats: with two of them, the first request gets the first and all later ones the second. A
// route with neither replies nor a handler counts as missing and gives 404.
Reply FakeServer::pick(const Received& r) {
    Handler handler;
    {
        std::lock_guard lock(m_);
        auto it = routes_.find({r.method, r.path});
        if (it == routes_.end() || (it->second.replies.empty() && !it->second.handler))
            return Reply::text(404, "no fake route for " + r.method + " " + r.path);
        Route& route = it->second;
        if (!route.handler) {
            size_t i = std::min(route.next, route.replies.size() - 1);
            ++route.next;
            return route.replies[i];
        }
        // Copied out and called without the lock, so a handler may use this server's own methods
        // without a deadlock and a slow one does not block other requests.
        handler = route.handler;
    }
    return handler(r);
}

// Blocks until the generation differs from the given one or the server stops, and answers false
// for a stop. The first notify is for wait_for_waiting(), which watches the counter raised here.
bool FakeServer::wait_released(uint64_t generation) {
    std::unique_lock lock(m_);
    ++waiting_;
    cv_.notify_all();
    cv_.wait(lock, [&] { return stopping_ || release_generation_ != generation; });
    --waiting_;
    return !stopping_;
}

// True after the full time, false as soon as the server is stopping.
bool FakeServer::sleep(std::chrono::milliseconds d) {
    std::unique_lock lock(m_);
    return !cv_.wait_for(lock, d, [&] { return stopping_; });
}

// Frees whatever is waiting now. Later holds read the new number and wait for the next release.
void FakeServer::release() {
    {
        std::lock_guard lock(m_);
        ++release_generation_;
    }
    cv_.notify_all();
}

std::vector<Received> FakeServer::received() const {
    std::lock_guard lock(m_);
    return received_;
}

// An empty path counts the requests to all paths.
size_t FakeServer::count(std::string_view path) const {
    std::lock_guard lock(m_);
    if (path.empty()) return received_.size();
    return static_cast<size_t>(
        std::count_if(received_.begin(), received_.end(), [&](const Received& r) { return r.path == path; }));
}

// Counts from the server's start, not from this call, so requests that came earlier are included.
bool FakeServer::wait_for_requests(size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_);
    return testing::wait_patiently(cv_, lock, timeout, [&] { return received_.size() >= n; });
}

// Counts the holds and stalls in progress at the moment, not those already released.
bool FakeServer::wait_for_waiting(size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_);
    return testing::wait_patiently(cv_, lock, timeout, [&] { return waiting_ >= n; });
}

// ---------------------------------------------------------------- plain sockets

namespace {

// Binds a TCP socket to a free loopback port; answers the socket and the port.
std::pair<int, int> bind_loopback() {
    // Close-on-exec keeps a child process from inheriting the socket and holding the port open.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket() failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        throw std::runtime_error("bind() failed");
    }
    // Port 0 let the kernel choose, so the actual port has to be read back.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    return {fd, ntohs(addr.sin_port)};
}

}  // namespace

std::string refused_url(std::string_view path) {
    // A port that was just bound and released again, with nothing listening.
    auto [fd, port] = bind_loopback();
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

// Handles one connection at a time on its own thread.
ClosingServer::ClosingServer() {
    auto [fd, port] = bind_loopback();
    fd_ = fd;
    port_ = port;
    ::listen(fd_, 16);
    thread_ = std::thread([this] {
        for (;;) {
            {
                std::lock_guard lock(m_);
                if (stopping_) return;
            }
            pollfd p{fd_, POLLIN, 0};
            // Wakes every 50 ms to look at the stop flag, so the destructor needs no other way to
            // interrupt it.
            if (::poll(&p, 1, 50) <= 0) continue;
            int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            {
                std::lock_guard lock(m_);
                ++accepted_;
            }
            // Read what the client sent, then close without a word.
            char buf[4096];
            pollfd q{c, POLLIN, 0};
            // Waits up to 200 ms for the request. Closing with unread bytes can make the kernel
            // send a reset instead of an orderly end.
            if (::poll(&q, 1, 200) > 0) (void)::recv(c, buf, sizeof buf, 0);
            ::close(c);
        }
    });
}

ClosingServer::~ClosingServer() {
    {
        std::lock_guard lock(m_);
        stopping_ = true;
    }
    // Joined before the close, since the thread still polls this socket.
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
}

std::string ClosingServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

size_t ClosingServer::accepted() const {
    std::lock_guard lock(m_);
    return accepted_;
}

}  // namespace lumarro::fakes
