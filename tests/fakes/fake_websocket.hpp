#pragma once
// A loopback WebSocket server for the fakes of services that speak
// WebSocket: plain ws:// on 127.0.0.1 with a free port. Every connection is
// accepted (its handshake request recorded) and handed to the scripted
// session function on a thread of its own, which reads and sends messages,
// or closes or drops the connection.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lumarro::fakes {

// One accepted connection as a scripted session sees it.
class WebSocketSession {
public:
    virtual ~WebSocketSession() = default;
    // The next message from the client; false when the client is gone.
    virtual bool read(std::string& message, bool& text) = 0;
    // Each answers false once the message could not be sent (the client is gone).
    virtual bool send_text(const std::string& message) = 0;
    virtual bool send_binary(const std::string& message) = 0;
    // Bytes written straight to the connection, outside any frame of the stream.
    virtual void send_raw(const std::string& bytes) = 0;
    // A proper close handshake.
    virtual void close() = 0;
    // The TCP connection cut without any close frame.
    virtual void drop() = 0;
};

// The handshake of one connection.
struct WebSocketHandshake {
    std::string target;  // path and query
    std::vector<std::pair<std::string, std::string>> headers;
    std::string header(std::string_view name) const;
};

class FakeWebSocketServer {
public:
    using Script = std::function<void(WebSocketSession&)>;

    explicit FakeWebSocketServer(Script script);
    ~FakeWebSocketServer();
    FakeWebSocketServer(const FakeWebSocketServer&) = delete;
    FakeWebSocketServer& operator=(const FakeWebSocketServer&) = delete;

    // "http://127.0.0.1:PORT" followed by the path (clients turn it into ws://).
    std::string url(std::string_view path = "") const;
    std::vector<WebSocketHandshake> handshakes() const;
    // Every message the clients sent, in order of arrival.
    std::vector<std::string> messages() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumarro::fakes
