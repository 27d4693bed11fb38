/*
 * Accepts WebSocket connections on a loopback port and runs the test's script on each. One thread
 * accepts and gives every connection its own thread, which reads the upgrade request, records it,
 * completes the handshake and calls the script with a session to read from and write to. When the
 * script returns, the connection ends. The recorded handshakes and messages, and the list of
 * threads, are shared under one mutex.
 */
#include "fakes/fake_websocket.hpp"

#include <fmt/format.h>
#include <strings.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>

namespace lumarro::fakes {

namespace beast = boost::beast;
namespace net = boost::asio;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

std::string WebSocketHandshake::header(std::string_view name) const {
    // The lengths are compared first, because strncasecmp alone would accept a longer name that
    // begins the same.
    for (const auto& [k, v] : headers)
        if (k.size() == name.size() && ::strncasecmp(k.data(), name.data(), k.size()) == 0) return v;
    return "";
}

struct FakeWebSocketServer::Impl {
    Script script;
    net::io_context io;
    tcp::acceptor acceptor{io};
    int port = 0;
    std::thread accept_thread;
    // Atomic because the accept thread reads it without the mutex.
    std::atomic<bool> stopping{false};
    mutable std::mutex m;
    std::vector<WebSocketHandshake> handshakes;
    std::vector<std::string> messages;
    std::vector<std::thread> sessions;

    void serve(tcp::socket socket);
};

namespace {

class Session final : public WebSocketSession {
public:
    Session(websocket::stream<tcp::socket>& ws, FakeWebSocketServer::Impl& impl) : ws_(ws), impl_(impl) {}

    // Blocks until a whole message has arrived and records it for messages(). False means an error
    // or a closed connection, and then the arguments are left as they were.
    bool read(std::string& message, bool& text) override {
        beast::flat_buffer buffer;
        beast::error_code ec;
        ws_.read(buffer, ec);
        if (ec) return false;
        message = beast::buffers_to_string(buffer.data());
        text = ws_.got_text();
        std::lock_guard lock(impl_.m);
        impl_.messages.push_back(message);
        return true;
    }
    bool send_text(const std::string& message) override { return send(message, true); }
    bool send_binary(const std::string& message) override { return send(message, false); }
    void send_raw(const std::string& bytes) override {
        beast::error_code ec;
        // Goes straight to the TCP socket, so the caller supplies the frame bytes itself. A failed
        // write is not reported.
        net::write(ws_.next_layer(), net::buffer(bytes), ec);
    }
    void close() override {
        beast::error_code ec;
        // If this fails the loop below is skipped; otherwise it throws away incoming messages
        // until a read reports the end.
        ws_.close(websocket::close_code::normal, ec);
        // Reads until the client's close answer arrives.
        beast::flat_buffer buffer;
        while (!ec) ws_.read(buffer, ec);
    }
    void drop() override {
        beast::error_code ec;
        // No close frame is sent, so the client sees the connection break off.
        ws_.next_layer().shutdown(tcp::socket::shutdown_both, ec);
        ws_.next_layer().close(ec);
    }

private:
    bool send(const std::string& message, bool text) {
        beast::error_code ec;
        // The stream keeps this setting between messages, so it is set before each write.
        ws_.text(text);
        ws_.write(net::buffer(message), ec);
        return !ec;
    }
    websocket::stream<tcp::socket>& ws_;
    FakeWebSocketServer::Impl& impl_;
};

}  // namespace

void FakeWebSocketServer::Impl::serve(tcp::socket socket) {
    websocket::stream<tcp::socket> ws(std::move(socket));
    beast::flat_buffer buffer;
    beast::http::request<beast::http::string_body> request;
    beast::error_code ec;
    // The upgrade request is read here rather than by the stream, so that its target and headers
    // can be kept. The stream is then given the parsed request to answer.
    beast::http::read(ws.next_layer(), buffer, request, ec);
    if (ec) return;
    WebSocketHandshake handshake;
    handshake.target = std::string(request.target());
    for (const auto& field : request) handshake.headers.emplace_back(field.name_string(), field.value());
    {
        // Recorded before the upgrade is accepted, so one that fails is listed too.
        std::lock_guard lock(m);
        handshakes.push_back(std::move(handshake));
    }
    ws.accept(request, ec);
    if (ec) return;
    Session session(ws, *this);
    script(session);
}

FakeWebSocketServer::FakeWebSocketServer(Script script) : impl_(std::make_unique<Impl>()) {
    impl_->script = std::move(script);
    tcp::endpoint local(net::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(local.protocol());
    impl_->acceptor.set_option(net::socket_base::reuse_address(true));
    impl_->acceptor.bind(local);
    impl_->acceptor.listen();
    impl_->port = impl_->acceptor.local_endpoint().port();
    // Captures the Impl, which stays at its heap address until the destructor has joined the
    // threads.
    impl_->accept_thread = std::thread([impl = impl_.get()] {
        while (!impl->stopping) {
            beast::error_code ec;
            tcp::socket socket(impl->io);
            impl->acceptor.accept(socket, ec);
            // The second check keeps the destructor's wake-up connection from being served as a
            // client.
            if (ec || impl->stopping) break;
            std::lock_guard lock(impl->m);
            impl->sessions.emplace_back([impl, s = std::move(socket)]() mutable { impl->serve(std::move(s)); });
        }
    });
}

FakeWebSocketServer::~FakeWebSocketServer() {
    // The flag has to be set before the wake-up connection, or the accept thread would serve it
    // and block in accept again. The acceptor is closed once that thread no longer uses it.
    impl_->stopping = true;
    beast::error_code ec;
    // Wakes the blocked accept: a connection to ourselves.
    {
        tcp::socket poke(impl_->io);
        poke.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(impl_->port)), ec);
    }
    impl_->accept_thread.join();
    impl_->acceptor.close(ec);
    std::vector<std::thread> sessions;
    {
        std::lock_guard lock(impl_->m);
        // Taken out under the lock but joined without it, because a running session needs the same
        // lock to record messages. A script that waits for its client keeps the destructor waiting
        // until that client disconnects.
        sessions.swap(impl_->sessions);
    }
    for (auto& t : sessions) t.join();
}

std::string FakeWebSocketServer::url(std::string_view path) const {
    return fmt::format("http://127.0.0.1:{}{}", impl_->port, path);
}

std::vector<WebSocketHandshake> FakeWebSocketServer::handshakes() const {
    std::lock_guard lock(impl_->m);
    return impl_->handshakes;
}

std::vector<std::string> FakeWebSocketServer::messages() const {
    std::lock_guard lock(impl_->m);
    return impl_->messages;
}

}  // namespace lumarro::fakes
