// The fake-server kit itself: routes, handlers, recording, delays and holds.
#include "fakes/fake_server.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "providers/http.hpp"

namespace lumarro::fakes {
namespace {

TEST(FakeServer, ScriptsRoutesAndRecordsRequests) {
    FakeServer fake;
    fake.on("GET", "/list", {Reply::json(200, "[1]"), Reply::json(200, "[2]")});
    fake.on("POST", "/echo", [](const Received& r) { return Reply::text(201, r.param("q") + ":" + r.body); });
    Reply slow = Reply::text(200, "late");
    slow.delay = std::chrono::milliseconds(50);
    slow.headers = {{"X-Trace", "t1"}};
    fake.on("GET", "/slow", {slow});

    auto client = http::http_client(10);
    ASSERT_TRUE(client);
    auto get = [&](const std::string& path) { return client->send(http::Request::get(fake.url(path))); };
    EXPECT_EQ(get("/list")->body, "[1]");
    EXPECT_EQ(get("/list")->body, "[2]");
    EXPECT_EQ(get("/list")->body, "[2]");  // the last answer repeats
    auto missing = get("/nowhere");
    EXPECT_EQ(missing->status, 404);
    auto slow_answer = get("/slow");
    EXPECT_EQ(slow_answer->header("X-Trace"), "t1");

    http::Request post = http::Request::post(fake.url("/echo?q=hi"));
    post.body = "payload";
    auto echoed = client->send(post);
    EXPECT_EQ(echoed->status, 201);
    EXPECT_EQ(echoed->body, "hi:payload");

    EXPECT_EQ(fake.count(), 6u);
    EXPECT_EQ(fake.count("/list"), 3u);
    auto last = fake.received().back();
    EXPECT_EQ(last.method, "POST");
    EXPECT_EQ(last.target, "/echo?q=hi");
}

TEST(FakeServer, HoldsRequestsUntilReleased) {
    FakeServer fake;
    fake.on("GET", "/wait", {Reply::held(Reply::text(200, "now"))});
    std::string body;
    std::thread waiter([&] {
        auto client = http::http_client(30);
        body = client->send(http::Request::get(fake.url("/wait")))->body;
    });
    ASSERT_TRUE(fake.wait_for_waiting(1));
    EXPECT_TRUE(body.empty());
    fake.release();
    waiter.join();
    EXPECT_EQ(body, "now");
}

// A client that a busy machine holds up between connecting and sending its request still gets its answer: the fake
// never closes a connection it has not answered yet.
TEST(FakeServer, WaitsForASlowClientsRequest) {
    FakeServer fake;
    fake.on("GET", "/late", {Reply::text(200, "answered")});
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(fake.port()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::string request = "GET /late HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    std::string answer;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<size_t>(n));
    ::close(fd);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    EXPECT_TRUE(answer.ends_with("answered")) << answer;
}

}  // namespace
}  // namespace lumarro::fakes
