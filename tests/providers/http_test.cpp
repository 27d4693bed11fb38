// The HTTP layer against loopback fakes: what goes out, the sentences of
// refused answers, retries and downloads with their caps and guards.
#include "providers/http.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <filesystem>
#include <thread>

#include "fakes/fake_server.hpp"
#include "fakes/virtual_clock.hpp"
#include "support/call.hpp"
#include "support/scoped_env.hpp"

namespace lumarro::http {
namespace {

using fakes::FakeServer;
using fakes::Reply;
using fakes::VirtualClock;
using std::chrono::seconds;
namespace fs = std::filesystem;

TEST(HttpText, DisplayableUrlHidesCredentials) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"http://127.0.0.1:11434", "http://127.0.0.1:11434"},
        {"http://user:pw@host:1/api?x=a@b", "http://***@host:1/api?x=a@b"},
        {"https://token@host", "https://***@host"},
        {"host/path@x", "host/path@x"},
        {"a:b@host", "***@host"},
    };
    for (const auto& c : cases) EXPECT_EQ(displayable_url(c.in), c.out) << c.in;
}

TEST(HttpClient, SendsUserAgentHeadersJsonBodyAndBearer) {
    FakeServer fake;
    fake.on("POST", "/v1/speak", {Reply::json(200, R"({"ok":true})")});
    auto client = http_client(30);
    ASSERT_TRUE(client);
    Request req = Request::post(fake.url("/v1/speak"));
    with_header(req, "X-Api-Key", "k-123");
    with_json_body(req, json::Out{{"text", "héllo"}, {"n", 2}});
    with_bearer(req, "tok-456");
    auto answer = client->send(req);
    ASSERT_TRUE(answer) << answer.error().text;
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, R"({"ok":true})");
    EXPECT_EQ(answer->header("content-type"), "application/json");

    auto got = fake.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].header("User-Agent"), "Lumarro/4.5.0 (desktop video generator; stock media search)");
    EXPECT_EQ(got[0].header("X-Api-Key"), "k-123");
    EXPECT_EQ(got[0].header("Authorization"), "Bearer tok-456");
    EXPECT_EQ(got[0].header("Content-Type"), "application/json");
    EXPECT_EQ(got[0].body, R"({"text":"héllo","n":2})");
}

TEST(HttpClient, KeepsAContentTypeAlreadySetAndSendsMultipart) {
    FakeServer fake;
    fake.on("POST", "/upload", {Reply::text(200, "ok")});
    auto client = http_client(30);
    ASSERT_TRUE(client);

    Request req = Request::post(fake.url("/upload"));
    with_header(req, "Content-Type", "application/vnd.custom+json");
    with_json_body(req, json::Out{{"a", 1}});
    ASSERT_TRUE(client->send(req));

    Request form = Request::post(fake.url("/upload"));
    with_multipart(form, {{"model", "m1", "", ""}, {"file", "RIFFdata", "voice.wav", "audio/wav"}});
    ASSERT_TRUE(client->send(form));

    auto got = fake.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].header("Content-Type"), "application/vnd.custom+json");
    EXPECT_EQ(got[0].body, R"({"a":1})");
    EXPECT_EQ(got[1].param("model"), "m1");
    EXPECT_EQ(got[1].param("file"), "RIFFdata");
}

TEST(HttpClient, MarksRequestsWithBadHeadersOrBodiesFailedAndSendsNothing) {
    FakeServer fake;
    fake.on("GET", "/x", {Reply::text(200, "ok")});
    auto client = http_client(30);
    ASSERT_TRUE(client);

    struct Case {
        const char* what;
        std::function<void(Request&)> build;
        const char* sentence;
    };
    std::vector<Case> cases = {
        {"line break in a value", [](Request& r) { with_header(r, "X-Key", "abc\r\nX-Injected: 1"); },
         "builder error: invalid value for header X-Key"},
        {"control character in a bearer key", [](Request& r) { with_bearer(r, "sk-abc\n"); },
         "builder error: invalid value for header Authorization"},
        {"blank in a name", [](Request& r) { with_header(r, "X Key", "v"); }, "builder error: invalid header name"},
        {"body that is not UTF-8", [](Request& r) { with_json_body(r, json::Out{{"t", std::string("\xff\xfe")}}); },
         nullptr},
    };
    for (const auto& c : cases) {
        Request req = Request::get(fake.url("/x"));
        c.build(req);
        auto answer = client->send(req);
        ASSERT_FALSE(answer) << c.what;
        EXPECT_EQ(answer.error().kind, ErrorKind::Builder) << c.what;
        if (c.sentence) {
            EXPECT_EQ(answer.error().text, c.sentence) << c.what;
        }
        // No part of a refused value is quoted back.
        EXPECT_EQ(answer.error().text.find("sk-abc"), std::string::npos);
    }
    EXPECT_EQ(fake.count(), 0u);
}

TEST(HttpClient, SpeaksOnlyHttpAndHttps) {
    FakeServer fake;
    fake.on("GET", "/jump", {[] {
                Reply r = Reply::text(302, "");
                r.headers = {{"Location", "file:///etc/hostname"}};
                return r;
            }()});
    fake.on("GET", "/hop", {[&] {
                Reply r = Reply::text(301, "");
                r.headers = {{"Location", "/final"}};
                return r;
            }()});
    fake.on("GET", "/final", {Reply::text(200, "landed")});
    auto client = http_client(30);
    ASSERT_TRUE(client);

    auto redirected = client->send(Request::get(fake.url("/jump")));
    ASSERT_FALSE(redirected);
    EXPECT_NE(redirected.error().text.find("rotocol"), std::string::npos) << redirected.error().text;

    auto direct = client->send(Request::get("file:///etc/hostname"));
    ASSERT_FALSE(direct);

    auto followed = client->send(Request::get(fake.url("/hop")));
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->status, 200);
    EXPECT_EQ(followed->body, "landed");
}

// A body that never ends (chunked, without a stated length).
Reply endless_body() {
    Reply r = Reply::bytes(uint64_t(1) << 40);
    r.chunked = true;
    return r;
}

TEST(HttpClient, AnAnswerPastItsCapIsRefused) {
    FakeServer fake;
    fake.on("GET", "/stated", {Reply::bytes(kAnswerCap + 1)});
    fake.on("GET", "/endless", {endless_body()});
    fake.on("GET", "/small", {Reply::bytes(1000)});
    auto client = http_client(30);
    ASSERT_TRUE(client);
    for (const char* path : {"/stated", "/endless"}) {
        auto answer = client->send(Request::get(fake.url(path)));
        ASSERT_FALSE(answer) << path;
        EXPECT_EQ(answer.error().kind, ErrorKind::TooLarge) << path;
        EXPECT_EQ(answer.error().text, "the answer is larger than 8 MB") << path;
        EXPECT_TRUE(answer.error().after_head) << path;
    }
    // A request names a cap of its own; an answer of exactly the cap is kept.
    Request exact = Request::get(fake.url("/small"));
    exact.answer_cap = 1000;
    auto kept = client->send(exact);
    ASSERT_TRUE(kept) << kept.error().text;
    EXPECT_EQ(kept->body.size(), 1000u);
    exact.answer_cap = 999;
    EXPECT_EQ(client->send(exact).error().kind, ErrorKind::TooLarge);
    Request large = Request::get(fake.url("/stated"));
    large.answer_cap = kLargeAnswerCap;
    auto larger = client->send(large);
    ASSERT_TRUE(larger) << larger.error().text;
    EXPECT_EQ(larger->body.size(), kAnswerCap + 1);
}

TEST(HttpClient, SecretHeadersStayOnTheHostTheyWereGivenFor) {
    FakeServer service;
    FakeServer elsewhere;
    auto to = [](std::string location, int status = 307) {
        Reply r = Reply::text(status, "");
        r.headers = {{"Location", std::move(location)}};
        return r;
    };
    service.on("POST", "/away", {to(elsewhere.url("/landing"))});
    service.on("POST", "/by-name", {to(fmt::format("http://localhost:{}/landing", service.port()))});
    service.on("POST", "/home", {to("/landing")});
    service.on("POST", "/away-and-back", {to(elsewhere.url("/back"))});
    elsewhere.on("POST", "/back", {to(service.url("/landing"))});
    service.on("POST", "/see-other", {to(elsewhere.url("/landing"), 303)});
    for (auto* fake : {&service, &elsewhere}) {
        fake->on("POST", "/landing", {Reply::text(200, "landed")});
        fake->on("GET", "/landing", {Reply::text(200, "landed")});
    }
    auto client = http_client(30);
    ASSERT_TRUE(client);
    auto send = [&](const std::string& path) {
        Request req = Request::post(service.url(path));
        with_secret_header(req, "xi-api-key", "xi-key-0123456789");
        with_secret_header(req, "X-API-Key", "zeri-key-0123456789");
        with_bearer(req, "bearer-token-0123456789");
        with_header(req, "X-Trace", "t-1");
        with_json_body(req, json::Out{{"text", "hi"}});
        auto answer = client->send(req);
        EXPECT_TRUE(answer && answer->status == 200 && answer->body == "landed") << path;
    };
    auto has_keys = [](const fakes::Received& r) {
        return r.has_header("xi-api-key") || r.has_header("X-API-Key") || r.has_header("Authorization");
    };

    // Another port, or the same one under another host name: no key goes along.
    for (const char* path : {"/away", "/by-name"}) send(path);
    auto landed = elsewhere.received();
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_FALSE(has_keys(landed[0]));
    EXPECT_EQ(landed[0].header("X-Trace"), "t-1");
    EXPECT_EQ(landed[0].method, "POST");  // a 307 repeats the request as it was
    EXPECT_EQ(landed[0].body, R"({"text":"hi"})");
    auto by_name = service.received().back();
    EXPECT_EQ(by_name.path, "/landing");
    EXPECT_FALSE(has_keys(by_name));

    // Back on the service's own host the keys go again; on its path they always do.
    for (const char* path : {"/home", "/away-and-back"}) {
        send(path);
        auto last = service.received().back();
        EXPECT_EQ(last.path, "/landing") << path;
        EXPECT_EQ(last.header("xi-api-key"), "xi-key-0123456789") << path;
        EXPECT_EQ(last.header("X-API-Key"), "zeri-key-0123456789") << path;
        EXPECT_EQ(last.header("Authorization"), "Bearer bearer-token-0123456789") << path;
    }
    EXPECT_FALSE(has_keys(elsewhere.received().back()));

    // A 303 asks for the answer with a GET, without the body.
    send("/see-other");
    auto seen = elsewhere.received().back();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.body, "");
    EXPECT_FALSE(has_keys(seen));
}

TEST(HttpClient, ARedirectLoopEndsWithASentence) {
    FakeServer fake;
    Reply loop = Reply::text(302, "");
    loop.headers = {{"Location", "/loop"}};
    fake.on("GET", "/loop", {loop});
    auto client = http_client(30);
    ASSERT_TRUE(client);
    auto answer = client->send(Request::get(fake.url("/loop")));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().text, "more than 10 redirects");
    EXPECT_EQ(fake.count(), 11u);
}

TEST(HttpClient, EchoedSecretsAreHiddenInTheAnswer) {
    FakeServer fake;
    fake.on("POST", "/echo", [](const fakes::Received& r) {
        return Reply::json(401, "key " + r.header("xi-api-key") + ", again " + r.header("xi-api-key") + ", auth " +
                                    r.header("Authorization") + ", token " + r.body + ", short " + r.header("X-Pin"));
    });
    auto client = http_client(30);
    ASSERT_TRUE(client);
    Request req = Request::post(fake.url("/echo"));
    with_secret_header(req, "xi-api-key", " xi-key-0123456789 ");
    with_bearer(req, "bearer-token-0123456789");
    with_secret_header(req, "X-Pin", "1234");  // too short to hide without hiding ordinary words
    req.body = "bearer-token-0123456789";
    auto answer = client->send(req);
    ASSERT_TRUE(answer) << answer.error().text;
    EXPECT_EQ(answer->body, "key [hidden], again [hidden], auth [hidden], token [hidden], short 1234");
    EXPECT_EQ(hide_secrets("no secret here", req), "no secret here");
}

TEST(HttpClient, WholeRequestTimeOutAndCancelRunOnTheClock) {
    VirtualClock clock;
    FakeServer fake;
    fake.on("GET", "/slow", {Reply::held(Reply::text(200, "late"))});
    auto client = http_client(10);
    ASSERT_TRUE(client);

    std::thread mover([&] {
        ASSERT_TRUE(fake.wait_for_waiting(1));
        clock.advance(seconds(11));
    });
    auto answer = client->send(Request::get(fake.url("/slow")));
    mover.join();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind, ErrorKind::Timeout);

    std::atomic<bool> stop{false};
    Request req = Request::get(fake.url("/slow"));
    req.cancelled = [&] { return stop.load(); };
    std::thread canceller([&] {
        ASSERT_TRUE(fake.wait_for_waiting(2));
        stop = true;
    });
    auto cancelled = client->send(req);
    canceller.join();
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().kind, ErrorKind::Cancelled);
    fake.release();
}

TEST(HttpHelpers, TextHelpers) {
    EXPECT_EQ(first_chars("héllo", 2), "hé");
    EXPECT_EQ(first_chars("ab", 5), "ab");

    EXPECT_EQ(json_scalar_text(json::Out(12)), "12");
    EXPECT_EQ(json_scalar_text(json::Out(-3)), "-3");
    EXPECT_EQ(json_scalar_text(json::Out("id-1")), "id-1");
    EXPECT_EQ(json_scalar_text(json::Out(1.5)), std::nullopt);
    EXPECT_EQ(json_scalar_text(json::Out(true)), std::nullopt);
    EXPECT_EQ(json_scalar_text(json::Out(18446744073709551615ull)), std::nullopt);
    EXPECT_EQ(json_scalar_text(*json::parse("9223372036854775807")), "9223372036854775807");
    EXPECT_EQ(json_scalar_text(*json::parse("9223372036854775808")), std::nullopt);
    EXPECT_EQ(json_scalar_text(*json::parse("null")), std::nullopt);

    EXPECT_EQ(ai33_voice_id("edge_en-US-1", "clone"), "edge_en-US-1");
    EXPECT_EQ(ai33_voice_id("abc", "clone"), "clone_abc");
    EXPECT_EQ(ai33_voice_id("Edge_x", "clone"), "clone_Edge_x");

    EXPECT_EQ(tts_timeout_secs(""), 300u);
    EXPECT_EQ(tts_timeout_secs(std::string(1000, 'a')), 350u);
    EXPECT_EQ(tts_timeout_secs(std::string(6000, 'a')), 600u);
    EXPECT_EQ(tts_timeout_secs(std::string(100000, 'a')), 600u);
    std::string accents;
    for (int i = 0; i < 40; ++i) accents += "é";
    EXPECT_EQ(tts_timeout_secs(accents), 302u);
}

TEST(Retry, BackoffDelays) {
    std::pair<uint32_t, int> cases[] = {{0, 2}, {1, 2}, {2, 4}, {3, 8}, {4, 16}, {9, 16}};
    for (auto [attempt, secs] : cases) EXPECT_EQ(retry_backoff_delay(attempt), seconds(secs)) << attempt;
    VirtualClock clock;
    retry_backoff(3);
    EXPECT_EQ(clock.sleeps(), std::vector<Clock::duration>{seconds(8)});
}

RequestFactory factory_for(const std::string& url, int timeout = 60) {
    return [url, timeout]() -> Result<Exchange> {
        Client client = LUM_TRY(http_client(timeout));
        return Exchange{std::move(client), Request::post(url)};
    };
}

std::vector<Clock::duration> secs(std::initializer_list<int> s) {
    std::vector<Clock::duration> out;
    for (int v : s) out.push_back(seconds(v));
    return out;
}

TEST(Retry, BusyAnswersAreTriedThreeTimesWithBackoff) {
    VirtualClock clock;
    FakeServer fake;
    fake.on("POST", "/busy", {Reply::text(503, "busy 1"), Reply::text(503, "busy 2"), Reply::text(503, "busy 3")});
    fake.on("POST", "/limited", {Reply::text(429, "slow"), Reply::text(200, "done")});
    fake.on("POST", "/fine", {Reply::text(200, "first")});

    auto busy = send_with_retry("ai33", factory_for(fake.url("/busy")));
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->status, 503);
    EXPECT_EQ(busy->body, "busy 3");
    EXPECT_EQ(fake.count("/busy"), 3u);
    EXPECT_EQ(clock.sleeps(), secs({2, 4}));

    auto limited = send_with_retry("ai33", factory_for(fake.url("/limited")));
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->body, "done");
    EXPECT_EQ(clock.sleeps(), secs({2, 4, 2}));

    auto fine = send_with_retry("ai33", factory_for(fake.url("/fine")));
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->body, "first");
    EXPECT_EQ(clock.sleeps().size(), 3u);
}

TEST(Retry, RefusedConnectionsAreRetriedThenReported) {
    VirtualClock clock;
    auto answer = send_with_retry("ai33", factory_for(fakes::refused_url("/x")));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "AI33 can't be reached \u2014 check your connection and try again.");
    EXPECT_EQ(clock.sleeps(), secs({2, 4}));
}

TEST(Retry, DroppedConnectionIsNotRetried) {
    VirtualClock clock;
    fakes::ClosingServer closing;
    auto answer = send_with_retry("ai33", factory_for(closing.url("/x")));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(),
              "AI33 broke off the connection before answering \u2014 check your connection and try again.");
    EXPECT_EQ(closing.accepted(), 1u);
    EXPECT_TRUE(clock.sleeps().empty());
}

TEST(Retry, TimeOutIsNeverRetried) {
    VirtualClock clock;
    FakeServer fake;
    fake.on("POST", "/job", {Reply::held(Reply::text(200, "late"))});
    std::thread mover([&] {
        ASSERT_TRUE(fake.wait_for_waiting(1));
        clock.advance(seconds(61));
    });
    auto answer = send_with_retry("ai33", factory_for(fake.url("/job")));
    mover.join();
    fake.release();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(),
              "ai33 got no answer in time. The job may still have been accepted \u2014 check your ai33 history before "
              "retrying, or you may pay twice");
    EXPECT_EQ(fake.count("/job"), 1u);
    EXPECT_TRUE(clock.sleeps().empty());
}

TEST(Retry, FactoryFailureIsTheAnswer) {
    auto answer = send_with_retry("ai33", []() -> Result<Exchange> { return fail("http client error: boom"); });
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "http client error: boom");
}

constexpr uint64_t kMiB = 1024 * 1024;
const std::string kTooBig64 = "the file is larger than 64 MB, too big to use \u2014 pick another";

TEST(DownloadBytes, AnswersBodyOrSentence) {
    FakeServer fake;
    fake.on("GET", "/a.png", {Reply::text(200, "PNGDATA")});
    fake.on("GET", "/gone", {Reply::text(404, "not here")});
    Reply declared = Reply::bytes(kDownloadBytesCap + 1);
    fake.on("GET", "/declared-huge", {declared});
    Reply endless = Reply::bytes(kDownloadBytesCap + 2 * kMiB);
    endless.chunked = true;
    fake.on("GET", "/chunked-huge", {endless});
    Reply dropped = Reply::bytes(100000);
    dropped.drop_after = 5000;
    fake.on("GET", "/dropped", {dropped});

    auto ok = download_bytes(fake.url("/a.png"));
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(*ok, "PNGDATA");
    EXPECT_EQ(fake.received()[0].header("User-Agent"), std::string(kUserAgent));

    EXPECT_EQ(download_bytes(fake.url("/gone")).error(), "download returned 404");
    EXPECT_EQ(download_bytes(fake.url("/declared-huge")).error(), kTooBig64);
    EXPECT_EQ(download_bytes(fake.url("/chunked-huge")).error(), kTooBig64);
    EXPECT_TRUE(download_bytes(fake.url("/dropped")).error().starts_with("failed to read download: "));
    EXPECT_TRUE(download_bytes(fakes::refused_url("/x")).error().starts_with("download failed: "));
}

TEST(DownloadToFile, WritesThroughPartFileAndReplacesTheDestination) {
    testing::TempDir dir;
    FakeServer fake;
    Reply clip = Reply::bytes(3 * kMiB + 17);
    clip.piece = 256 * 1024;
    fake.on("GET", "/clip.mp4", {clip});
    fake.on("GET", "/empty", {Reply::text(200, "")});

    EXPECT_EQ(part_path(dir / "clip.mp4"), dir / "clip.part");
    EXPECT_EQ(part_path(dir / "clip"), dir / "clip.part");
    EXPECT_EQ(part_path(dir / "a.b.jpg"), dir / "a.b.part");
    EXPECT_EQ(part_path(dir / "notes.part"), dir / "notes.part.part");

    testing::write_file(dir / "clip.mp4", "old clip");
    ASSERT_TRUE(download_to_file(fake.url("/clip.mp4"), dir / "clip.mp4", 250 * kMiB));
    EXPECT_EQ(fs::file_size(dir / "clip.mp4"), 3 * kMiB + 17);
    EXPECT_FALSE(fs::exists(dir / "clip.part"));
    EXPECT_EQ(fake.received()[0].header("User-Agent"), std::string(kUserAgent));

    ASSERT_TRUE(download_to_file(fake.url("/clip.mp4"), dir / "noext", 250 * kMiB));
    EXPECT_EQ(fs::file_size(dir / "noext"), 3 * kMiB + 17);
    EXPECT_FALSE(fs::exists(dir / "noext.part"));

    ASSERT_TRUE(download_to_file(fake.url("/empty"), dir / "empty.txt", kMiB));
    EXPECT_EQ(fs::file_size(dir / "empty.txt"), 0u);
}

TEST(DownloadToFile, FailuresLeaveNoPartFileAndTheOldFileUntouched) {
    testing::TempDir dir;
    VirtualClock clock;
    FakeServer fake;
    Reply declared = Reply::bytes(2 * kMiB);
    fake.on("GET", "/declared", {declared});
    Reply chunked = Reply::bytes(3 * kMiB);
    chunked.chunked = true;
    chunked.piece = 64 * 1024;
    fake.on("GET", "/chunked", {chunked});
    fake.on("GET", "/error", {Reply::text(500, "oops")});
    Reply dropped = Reply::bytes(kMiB);
    dropped.drop_after = 100000;
    fake.on("GET", "/dropped", {dropped});
    Reply stalls = Reply::bytes(kMiB);
    stalls.stall_after = 1000;
    fake.on("GET", "/stalls", {stalls});
    fake.on("GET", "/silent", {Reply::held(Reply::bytes(10))});
    // 1000 bytes, then 50 virtual seconds pass before the next 1000.
    Reply slow = Reply::bytes(2000);
    slow.piece = 1000;
    slow.before_piece = [&](uint64_t sent) {
        if (sent > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            clock.advance(seconds(50));
        }
    };
    fake.on("GET", "/slow", {slow});

    auto dest = dir / "clip.mp4";
    auto part = dir / "clip.part";
    // Moves the virtual clock on while the download waits, until it ends (the
    // client may take a chunk only after a move, which re-arms its deadline).
    std::atomic<bool> done{false};
    auto keep_moving = [&] {
        return std::thread([&] {
            if (!fake.wait_for_waiting(1)) return;
            while (!done) {
                clock.advance(seconds(31));
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    };

    struct Case {
        const char* path;
        std::string sentence;  // exact, or a prefix when ending in ": "
        bool needs_clock_move;
        seconds head_timeout = seconds(30);
        seconds chunk_timeout = seconds(30);
    } cases[] = {
        {"/declared", "the file is larger than 1 MB, too big to use \u2014 pick another", false},
        {"/chunked", "the file is larger than 1 MB, too big to use \u2014 pick another", false},
        {"/error", "download returned 500", false},
        {"/dropped", "failed to read download: ", false},
        // A long head deadline, so only the stall guard can end it.
        {"/stalls", "download stalled: no data for 30 s", true, seconds(3600)},
        {"/silent", "the file's host took too long to answer", true},
        // Long head and chunk deadlines, so only the pace guard can end it.
        {"/slow", "download too slow: 0 KB/s", false, seconds(3600), seconds(3600)},
    };
    for (const auto& c : cases) {
        testing::write_file(dest, "old clip");
        done = false;
        std::thread mover;
        if (c.needs_clock_move) mover = keep_moving();
        DownloadLimits limits;
        limits.head_timeout = c.head_timeout;
        limits.chunk_timeout = c.chunk_timeout;
        auto result = download_to_file(fake.url(c.path), dest, kMiB, limits);
        done = true;
        if (mover.joinable()) mover.join();
        fake.release();
        ASSERT_FALSE(result) << c.path;
        if (c.sentence.ends_with(": "))
            EXPECT_TRUE(result.error().starts_with(c.sentence)) << c.path << ": " << result.error();
        else
            EXPECT_EQ(result.error(), c.sentence) << c.path;
        EXPECT_FALSE(fs::exists(part)) << c.path;
        EXPECT_EQ(testing::read_file(dest), "old clip") << c.path;
    }
    EXPECT_TRUE(download_to_file(fakes::refused_url("/x"), dest, kMiB).error().starts_with("download failed: "));
}

TEST(DownloadToFile, ADownloadThatNeverEndsIsGivenUpAfterFifteenMinutes) {
    testing::TempDir dir;
    VirtualClock clock;
    FakeServer fake;
    // A body far longer than it will take: every 64 KiB piece comes a virtual minute later.
    Reply endless = Reply::bytes(64 * kMiB);
    endless.chunked = true;
    endless.piece = 64 * 1024;
    endless.before_piece = [&](uint64_t sent) {
        if (sent > 0) clock.advance(seconds(60));
    };
    fake.on("GET", "/endless", {endless});
    DownloadLimits limits;
    // Only the duration rule can end it (the clock may move before the client
    // has even read the head, so that wait is lifted too).
    limits.min_bytes_per_sec = 1;
    limits.head_timeout = seconds(3600);
    limits.chunk_timeout = seconds(3600);
    auto result = download_to_file(fake.url("/endless"), dir / "film.mp4", 250 * kMiB, limits);
    EXPECT_EQ(result.error(), "download too slow: still unfinished after 15 min");
    EXPECT_FALSE(fs::exists(dir / "film.part"));
    EXPECT_FALSE(fs::exists(dir / "film.mp4"));
}

TEST(DownloadToFile, PaceGuard) {
    struct Case {
        uint64_t total;
        uint64_t secs;
        std::optional<std::string> sentence;
    } cases[] = {
        {60000ull * 44, 44, std::nullopt},                  // too early to judge
        {60000ull * 45, 45, "download too slow: 58 KB/s"},  // steady 60,000 B/s
        {65536ull * 45, 45, std::nullopt},                  // just fast enough
        {65535ull * 45, 45, "download too slow: 63 KB/s"},
        {200000ull * 899, 899, std::nullopt},
        {200000ull * 900, 900, "download too slow: still unfinished after 15 min"},
    };
    for (const auto& c : cases) EXPECT_EQ(download_pace_error(c.total, c.secs), c.sentence) << c.secs;
}

TEST(ChunkDeadline, RearmsAndNeverPassesBeyondTheClockRange) {
    VirtualClock clock;
    ChunkDeadline d = chunk_timeout(seconds(30));
    clock.advance(seconds(29));
    EXPECT_FALSE(d.passed());
    d.rearm();
    clock.advance(seconds(29));
    EXPECT_FALSE(d.passed());
    clock.advance(seconds(1));
    EXPECT_TRUE(d.passed());

    ChunkDeadline never = chunk_timeout(seconds(std::numeric_limits<int64_t>::max()));
    clock.advance(std::chrono::hours(24 * 365 * 100));
    EXPECT_FALSE(never.passed());
}

}  // namespace
}  // namespace lumarro::http

namespace lumarro::http {
namespace {

using testing::ScopedEnv;

// Behind a proxy, an https address is reached through a CONNECT tunnel
// whose own "200 Connection established" is no answer of the server: a
// download must not take it for a successful head.
TEST(HttpClient, AProxyTunnelAnswerIsNotTakenForTheServersHead) {
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::string proxy = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));

    // A proxy that opens the tunnel and then hangs up on the TLS greeting.
    std::thread fake_proxy([listener] {
        int c = ::accept(listener, nullptr, nullptr);
        if (c < 0) return;
        std::string request;
        char buf[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::read(c, buf, sizeof buf);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        std::string_view open = "HTTP/1.1 200 Connection established\r\n\r\n";
        (void)!::write(c, open.data(), open.size());
        (void)!::read(c, buf, sizeof buf);
        ::close(c);
    });

    std::vector<long> heads;
    {
        ScopedEnv a("https_proxy", proxy.c_str()), b("HTTPS_PROXY", proxy.c_str()), c("no_proxy", nullptr),
            d("NO_PROXY", nullptr), e("all_proxy", nullptr), f("ALL_PROXY", nullptr);
        auto client = http_client(10);
        ASSERT_TRUE(client) << client.error();
        StreamHandlers handlers;
        handlers.on_head = [&](const Response& head) {
            heads.push_back(head.status);
            return true;
        };
        auto answer = client->stream(Request::get("https://media.example.invalid/clip.mp4"), handlers);
        EXPECT_FALSE(answer);
    }
    fake_proxy.join();
    ::close(listener);
    EXPECT_TRUE(heads.empty()) << "a head with status " << heads.front() << " was delivered";
}

}  // namespace
}  // namespace lumarro::http
