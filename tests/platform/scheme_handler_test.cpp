/*
 * Drives a SchemeHandler without a window: requests go in as plain structs, and the status,
 * headers and body that come back are compared. Most tests build a Fixture, which joins the
 * handler to a headless host, a real dispatcher, an asset scope and a two-file bundle. Its get and
 * post shape a request, and send hands it over and blocks until the answer arrives. Commands then
 * run in the dispatcher, window operations end in a recording stub, and file answers are read back
 * from disk by file_body. The last tests call the address, event script and decoding helpers
 * directly.
 */
#include "platform/scheme_handler.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "platform/url_path.hpp"
#include "platform/window_host.hpp"
#include "support/call.hpp"
#include "support/slowdown.hpp"

namespace lumarro::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

// Holds one inline script and one with a src, so that the policy test can tell whether only the
// inline one is hashed.
const std::string kIndex =
    "<!doctype html><html><head><title>Lumarro</title><script>document.documentElement.dataset.x=1</script>"
    "<script type=\"module\" src=\"/assets/index-abc.js\"></script></head><body><div id=\"root\"></div></body></html>";
const std::string kScript = "console.log('hello')";

// The table entries hold bare pointers into the compressed strings, so strings, array and table
// are all static and stay alive for every Fixture. Each entry gives the compressed size first and
// the original size second.
const AssetTable& test_bundle() {
    static const std::string index = compress_asset(kIndex);
    static const std::string script = compress_asset(kScript);
    static const EmbeddedFile files[] = {
        {"/assets/index-abc.js", mime_for_path("/assets/index-abc.js"),
         reinterpret_cast<const unsigned char*>(script.data()), script.size(), kScript.size()},
        {"/index.html", mime_for_path("/index.html"), reinterpret_cast<const unsigned char*>(index.data()),
         index.size(), kIndex.size()},
    };
    static const AssetTable table(files);
    return table;
}

// 64 hex digits, given to the handler as its key and sent by post with each request unless the
// caller declines.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Members are built in the order written, and that order matters: the host takes its folders from
// dir, the dispatcher refers to host and render, and the handler needs the scope, the dispatcher
// and the host.
struct Fixture {
    TempDir dir;
    HeadlessHost host;
    RenderState render;
    Dispatcher dispatcher;
    AssetScope scope;
    SchemeHandler handler;
    std::vector<std::string> native_calls;

    explicit Fixture(bool automation = false)
        : host(AppFolders{dir / "data", dir / "logs", dir / "res"}),
          dispatcher(host, render),
          handler(test_bundle(), scope, dispatcher.dispatch_function(), host, kKey, {automation, ""}) {
        // Stands in for the real window: it notes the name of the operation and resolves with null
        // without looking at the arguments. An empty native_calls therefore proves that a request
        // was turned away before this point.
        handler.set_native_operation([this](const std::string& op, json::Value, Responder r) {
            native_calls.push_back(op);
            r.resolve(nullptr);
        });
    }

    // Turns the handler's callback into a blocking call. The callback owns a share of the promise,
    // so an answer that comes after the wait has given up still finds it alive. A second answer to
    // the same request would make set_value throw.
    SchemeResponse send(SchemeRequest r) {
        auto promise = std::make_shared<std::promise<SchemeResponse>>();
        auto future = promise->get_future();
        handler.handle(std::move(r), [promise](SchemeResponse resp) { promise->set_value(std::move(resp)); });
        // A handler that never answers gives a recorded failure and an empty response instead of a
        // test that hangs.
        if (future.wait_for(testing::hang_guard(std::chrono::seconds(30))) != std::future_status::ready) {
            ADD_FAILURE() << "no answer";
            return {};
        }
        return future.get();
    }
    // Sends no key, which is enough for the bundle and granted files but not for test routes.
    SchemeResponse get(std::string path, std::map<std::string, std::string> headers = {}) {
        return send({"GET", "lumarro://localhost" + path, std::move(headers), "", true});
    }
    SchemeResponse post(std::string path, std::string body, std::map<std::string, std::string> headers = {},
                        bool with_key = true) {
        // Overwrites a key the caller put in headers, so a test that sends a wrong key of its own
        // must pass false for with_key.
        if (with_key) headers[std::string(kInvokeKeyHeader)] = kKey;
        return send({"POST", "lumarro://localhost" + path, std::move(headers), std::move(body), true});
    }
};

// Escapes the slashes too, so the whole path becomes one segment: /tmp/a b turns into
// /__asset/%2Ftmp%2Fa%20b.
std::string asset_path(const fs::path& p) { return "/__asset/" + testing::encode_path(p); }

// A response carries either its bytes in body or a file with an offset and a length. This gives
// the bytes the page would receive in both cases, so tests need not care which form was used.
std::string file_body(const SchemeResponse& r) {
    if (!r.file) return r.body;
    std::string all = testing::read_file(r.file->path);
    return all.substr(r.file->offset, r.file->length);
}

TEST(SchemeHandler, ServesTheBundleFromMemoryWithThePolicy) {
    Fixture fx;
    // A query string does not change which file is found, and the bare slash stands for the index
    // page.
    for (const char* path : {"/", "/index.html", "/?x=1"}) {
        auto r = fx.get(path);
        EXPECT_EQ(r.status, 200) << path;
        EXPECT_EQ(r.mime, "text/html; charset=utf-8");
        EXPECT_NE(r.body.find("<div id=\"root\">"), std::string::npos);
        ASSERT_TRUE(r.header("Content-Security-Policy"));
        // The policy is carried twice, as a response header and as a meta element written into the
        // page.
        EXPECT_NE(r.body.find("http-equiv=\"Content-Security-Policy\""), std::string::npos);
    }
    const std::string& csp = fx.handler.content_security_policy();
    EXPECT_TRUE(csp.starts_with("default-src 'self'; img-src 'self' data: blob: https:;")) << csp;
    // Exactly one hash: the inline script; the module script has a source.
    size_t hashes = 0;
    for (size_t p = csp.find("'sha256-"); p != std::string::npos; p = csp.find("'sha256-", p + 1)) ++hashes;
    EXPECT_EQ(hashes, 1u) << csp;

    auto js = fx.get("/assets/index-abc.js");
    EXPECT_EQ(js.status, 200);
    EXPECT_EQ(js.mime, "text/javascript; charset=utf-8");
    // The table holds the script compressed, so equality with kScript shows that the body is
    // unpacked before it is sent.
    EXPECT_EQ(js.body, kScript);
    EXPECT_EQ(fx.get("/assets/missing.js").status, 404);
    // An unknown path is an error and does not fall back to the index page.
    EXPECT_EQ(fx.get("/__nothing").status, 404);
}

TEST(SchemeHandler, RefusesOtherViewsOriginsAndMethods) {
    Fixture fx;
    // The final false is the only difference from a request that succeeds, so the refusal rests on
    // that flag alone.
    EXPECT_EQ(fx.send({"GET", "lumarro://localhost/", {}, "", false}).status, 403);
    EXPECT_EQ(fx.send({"GET", "lumarro://evil.example/", {}, "", true}).status, 403);
    // This host merely begins with localhost, so the check has to compare the whole host and not a
    // prefix.
    EXPECT_EQ(fx.send({"GET", "lumarro://localhost.evil/", {}, "", true}).status, 403);
    EXPECT_EQ(fx.post("/__ipc/app_info", "{}", {{"origin", "https://evil.example"}}).status, 403);
    // Pages without an origin of their own send the word null, which counts as foreign. A request
    // with no origin header at all is accepted, as the other tests' posts show.
    EXPECT_EQ(fx.post("/__ipc/app_info", "{}", {{"origin", "null"}}).status, 403);
    EXPECT_EQ(fx.post("/__ipc/app_info", "{}", {{"origin", "lumarro://localhost"}}).status, 200);
    EXPECT_EQ(fx.get("/__ipc/app_info").status, 405);
    EXPECT_EQ(fx.post("/index.html", "").status, 405);
}

TEST(SchemeHandler, CommandsNeedTheInvokeKey) {
    Fixture fx;
    EXPECT_EQ(fx.post("/__ipc/app_info", "{}", {}, false).status, 403);
    // The key shifted by one character: same length and same digits, so only a comparison of the
    // content can refuse it.
    EXPECT_EQ(fx.post("/__ipc/app_info", "{}", {{"x-lumarro-key", std::string(kKey).substr(1) + "0"}}, false).status,
              403);
    EXPECT_EQ(fx.post("/__ipc/app_info", "{}", {{"x-lumarro-key", ""}}, false).status, 403);
    EXPECT_EQ(fx.post("/__native/open_url", R"({"url":"https://x"})", {}, false).status, 403);
    EXPECT_TRUE(fx.native_calls.empty());

    // An empty body is accepted for a command that needs no arguments.
    auto ok = fx.post("/__ipc/app_info", "");
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.mime, "application/json");
    // Compared as text, so the order of the members counts, and the expected platform ties this
    // test to Linux.
    EXPECT_EQ(ok.body, R"({"name":"Lumarro","version":"4.5.0","platform":"Linux"})");
}

// A failed command answers 400 with its message as plain text, not JSON. The second case shows
// that the name is percent-decoded before the lookup: app%5Finfo2 is reported as app_info2.
TEST(SchemeHandler, CommandFailuresComeBackAsTheirSentence) {
    Fixture fx;
    struct Case {
        std::string path, body, sentence;
    } cases[] = {
        {"/__ipc/no_such", "{}", "Command no_such not found"},
        {"/__ipc/app%5Finfo2", "{}", "Command app_info2 not found"},
        {"/__ipc/app_info", "{not json", ""},
    };
    for (const auto& c : cases) {
        auto r = fx.post(c.path, c.body);
        EXPECT_EQ(r.status, 400) << c.path;
        EXPECT_EQ(r.mime, "text/plain; charset=utf-8");
        // An empty sentence means that the wording is not compared here; the malformed JSON case
        // has its opening words checked below the loop.
        if (!c.sentence.empty()) {
            EXPECT_EQ(r.body, c.sentence);
        }
    }
    EXPECT_TRUE(fx.post("/__ipc/app_info", "{not json").body.starts_with("invalid args for command `app_info`: "));
}

TEST(SchemeHandler, RawBodiesReachTheCommandWithTheirHeaders) {
    Fixture fx;
    RawBody seen;
    // Replaces the command with a probe that copies what it was given. Reading seen after post is
    // in order because send waits for the answer, which is made from the probe's result.
    fx.dispatcher.set_handler("graphic_frame", [&](CommandContext& c) -> Result<json::Out> {
        if (!c.raw()) return fail("no raw body");
        seen = *c.raw();
        return json::Out(c.raw()->bytes.size());
    });
    std::string body(5 * 1024 * 1024, '\0');
    // Since 31 is odd, each run of 256 bytes holds every byte value once, including zero, so any
    // treatment of the body as text would show up.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 31);
    auto r = fx.post("/__ipc/graphic_frame", body,
                     {{"x-job", "run/1"}, {"x-index", "12"}, {"x-other", "dropped"}, {"content-type", "x"}});
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.body, std::to_string(body.size()));
    EXPECT_EQ(seen.bytes, body);
    // Of the headers sent, only x-index and x-job reach the command. The invoke key that post adds
    // is withheld as well.
    EXPECT_EQ(seen.headers, (std::map<std::string, std::string>{{"x-index", "12"}, {"x-job", "run/1"}}));
}

TEST(SchemeHandler, DeeplyNestedArgumentsAreRefusedBeforeTheCommandRuns) {
    Fixture fx;
    // 130 KB of brackets as the project of a save.
    std::string nested = std::string(65 * 1024, '[') + std::string(65 * 1024, ']');
    // The brackets balance, so only the depth can be at fault. The text before them is 23 bytes
    // long, and 23 + 128 = 151: the parser gives up 128 brackets in, long before the end of the
    // input.
    auto r = fx.post("/__ipc/project_save", R"({"id":"deep","project":)" + nested + R"(,"summary":{}})");
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body, "invalid args for command `project_save`: recursion limit exceeded (byte 151)");
    // No project folder exists, so the save did not start.
    EXPECT_FALSE(fs::exists(fx.dir / "data" / "projects" / "deep"));
}

TEST(SchemeHandler, JsonBodiesHaveASizeCapThatRawBodiesDoNot) {
    Fixture fx;
    // Well-formed JSON, so size is the only reason to refuse it: 33 MiB of letters plus 8 bytes
    // around them make 34603016 bytes, over the limit of 33554432.
    std::string huge = "{\"x\":\"" + std::string(33u << 20, 'a') + "\"}";
    auto r = fx.post("/__ipc/app_info", huge);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body, fmt::format("invalid args for command `app_info`: the body of {} bytes is larger than the limit "
                                  "of 32 MiB",
                                  huge.size()));
    // The cap holds for window operations too, and the request is dropped before the operation is
    // called.
    EXPECT_EQ(fx.post("/__native/open_url", huge).status, 400);
    EXPECT_TRUE(fx.native_calls.empty());
    size_t seen = 0;
    fx.dispatcher.set_handler("graphic_frame", [&](CommandContext& c) -> Result<json::Out> {
        seen = c.raw() ? c.raw()->bytes.size() : 0;
        return json::Out(nullptr);
    });
    // The same bytes pass as a raw body and arrive at full length.
    EXPECT_EQ(fx.post("/__ipc/graphic_frame", huge, {{"x-job", "j"}, {"x-index", "0"}}).status, 200);
    EXPECT_EQ(seen, huge.size());
}

TEST(SchemeHandler, WindowOperationsAreAnAllowList) {
    Fixture fx;
    for (const char* op : {"dialog_open", "dialog_save", "dialog_message", "open_url", "reveal_item_in_dir",
                           "window_progress", "window_attention", "window_close"})
        EXPECT_EQ(fx.post(std::string("/__native/") + op, "{}").status, 200) << op;
    // The last name extends an allowed one, so names must match as a whole.
    for (const char* op : {"shell_execute", "fs_write_file", "execute", "dialog_open2"}) {
        auto r = fx.post(std::string("/__native/") + op, "{}");
        EXPECT_EQ(r.status, 400) << op;
        EXPECT_EQ(r.body, fmt::format("the window operation {} is not allowed", op));
    }
    // One call for each of the eight allowed names; the refused ones never reached the stub.
    EXPECT_EQ(fx.native_calls.size(), 8u);
    // Valid JSON, but the arguments must be an object.
    EXPECT_EQ(fx.post("/__native/open_url", "[1]").status, 400);
}

TEST(SchemeHandler, OpenerTakesOnlyWebMailAndPhoneAddresses) {
    // The scheme is matched without regard to case.
    for (const char* ok : {"https://example.com", "HTTP://x", "mailto:a@b.c", "tel:+123"})
        EXPECT_TRUE(url_allowed_to_open(ok)) << ok;
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "lumarro://localhost/", "smb://x", ""})
        EXPECT_FALSE(url_allowed_to_open(bad)) << bad;
}

TEST(SchemeHandler, GrantedFilesWithRanges) {
    Fixture fx;
    std::string content;
    // A repeating alphabet, so that a slice taken at a slightly wrong offset differs from the
    // expected one.
    for (int i = 0; i < 1000; ++i) content += static_cast<char>('a' + i % 26);
    write_file(fx.dir / "lib/clip one.mp4", content);
    write_file(fx.dir / "secret.txt", "secret");
    // The link lies inside the granted folder but its target does not, so the grant has to be
    // judged by the resolved path.
    fs::create_symlink(fx.dir / "secret.txt", fx.dir / "lib/link.mp4");
    ASSERT_TRUE(fx.scope.allow(fx.dir / "lib", AssetScope::Depth::Recursive));
    std::string url = asset_path(fx.dir / "lib/clip one.mp4");

    auto whole = fx.get(url);
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.mime, "video/mp4");
    EXPECT_EQ(file_body(whole), content);
    EXPECT_EQ(*whole.header("Accept-Ranges"), "bytes");
    EXPECT_EQ(*whole.header("Content-Length"), "1000");

    // Both ends of a range are inclusive, so 0-99 is 100 bytes. A suffix counts from the end: -10
    // starts at 1000 - 10 = 990. An end past the file is cut to 999, while a start of 1000 is
    // already outside and gives 416, as do reversed or unreadable numbers. Several ranges or
    // another unit are ignored, and the whole file comes back with 200.
    struct Case {
        std::string range;
        int status;
        uint64_t first, length;
        std::string content_range;
    } cases[] = {
        {"bytes=0-99", 206, 0, 100, "bytes 0-99/1000"},
        {"bytes=990-", 206, 990, 10, "bytes 990-999/1000"},
        {"bytes=-10", 206, 990, 10, "bytes 990-999/1000"},
        {"bytes=500-5000", 206, 500, 500, "bytes 500-999/1000"},
        {"bytes=-5000", 206, 0, 1000, "bytes 0-999/1000"},
        {"bytes=1000-", 416, 0, 0, "bytes */1000"},
        {"bytes=20-10", 416, 0, 0, "bytes */1000"},
        {"bytes=x-y", 416, 0, 0, "bytes */1000"},
        {"bytes=0-1,5-6", 200, 0, 1000, ""},
        {"items=0-1", 200, 0, 1000, ""},
    };
    for (const auto& c : cases) {
        auto r = fx.get(url, {{"range", c.range}});
        EXPECT_EQ(r.status, c.status) << c.range;
        // A refused range has no bytes to compare, but Content-Range still tells the page the
        // file's size.
        if (c.status == 416) {
            EXPECT_EQ(*r.header("Content-Range"), c.content_range) << c.range;
            continue;
        }
        EXPECT_EQ(file_body(r), content.substr(c.first, c.length)) << c.range;
        if (!c.content_range.empty()) {
            EXPECT_EQ(*r.header("Content-Range"), c.content_range) << c.range;
        }
    }

    // Outside the grant, through a link or dots: forbidden. Missing inside: not found.
    EXPECT_EQ(fx.get(asset_path(fx.dir / "secret.txt")).status, 403);
    EXPECT_EQ(fx.get(asset_path(fx.dir / "lib/link.mp4")).status, 403);
    EXPECT_EQ(fx.get(asset_path(fx.dir / "lib/../secret.txt")).status, 403);
    // The same path with its slashes and dots unescaped, so both spellings must end in the same
    // refusal.
    EXPECT_EQ(fx.get("/__asset/" + (fx.dir / "lib/../secret.txt").string()).status, 403);
    EXPECT_EQ(fx.get(asset_path(fx.dir / "lib/none.mp4")).status, 404);
    EXPECT_EQ(fx.get("/__asset/%2Fetc%2Fpasswd").status, 403);
    // An escaped zero byte or a broken escape is a malformed request, hence 400 and not 403.
    EXPECT_EQ(fx.get("/__asset/%2Ftmp%00x").status, 400);
    EXPECT_EQ(fx.get("/__asset/%zz").status, 400);
    EXPECT_EQ(fx.get("/__asset/relative.txt").status, 403);
}

TEST(SchemeHandler, TestRoutesOnlyUnderAutomation) {
    Fixture plain;
    // Sent with the right key, so the 404 comes from automation being off.
    EXPECT_EQ(plain.post("/__test/echo", "abc").status, 404);
    EXPECT_EQ(plain.post("/__test/emit", R"({"event":"x"})").status, 404);
    EXPECT_TRUE(plain.host.events().empty());

    Fixture automated(true);
    // Automation opens the routes but does not lift the need for the key.
    EXPECT_EQ(automated.post("/__test/echo", "abc", {}, false).status, 403);
    auto echo = automated.post("/__test/echo", "abc");
    EXPECT_EQ(echo.status, 200);
    EXPECT_EQ(echo.body, "abc");
    EXPECT_EQ(automated.post("/__test/emit", R"({"event":"render://progress","payload":{"value":0.5}})").status, 200);
    ASSERT_EQ(automated.host.events().size(), 1u);
    EXPECT_EQ(automated.host.events()[0].name, "render://progress");
    EXPECT_EQ(automated.host.events()[0].payload.dump(), R"({"value":0.5})");
}

TEST(SchemeHandler, DialogQueueRouteOnlyUnderAutomation) {
    // Answers with the request's method as its body, which shows that the route was reached and by
    // which method.
    auto route = [](const SchemeRequest& r) {
        return SchemeResponse{200, "application/json", {}, r.method, std::nullopt};
    };
    // Fixture's get sends no key, and these reads need one.
    auto keyed_get = [](Fixture& fx, std::string path, bool with_key = true) {
        std::map<std::string, std::string> headers;
        if (with_key) headers[std::string(kInvokeKeyHeader)] = kKey;
        return fx.send({"GET", "lumarro://localhost" + path, std::move(headers), "", true});
    };
    Fixture plain;
    // The route is installed here as well, so the 404 answers below are due to automation being
    // off and not to an absent route.
    plain.handler.set_test_dialogs(route);
    EXPECT_EQ(plain.post("/__test/dialogs", R"({"answers":[]})").status, 404);
    EXPECT_EQ(keyed_get(plain, "/__test/dialogs").status, 404);

    Fixture automated(true);
    automated.handler.set_test_dialogs(route);
    EXPECT_EQ(automated.post("/__test/dialogs", R"({"answers":[]})").body, "POST");
    EXPECT_EQ(keyed_get(automated, "/__test/dialogs").body, "GET");
    EXPECT_EQ(keyed_get(automated, "/__test/dialogs", false).status, 403);
    // Only the dialog queue may be read; the other test routes and the commands stay POST only.
    EXPECT_EQ(keyed_get(automated, "/__test/echo").status, 405);
    EXPECT_EQ(keyed_get(automated, "/__ipc/app_info").status, 405);
}

// Quotes inside the payload are escaped, while the closing script tag and U+2028 pass through
// unchanged. The result is therefore script to be evaluated, not text to paste into an HTML script
// element.
TEST(SchemeHandler, EventScriptCarriesNameAndPayloadAsJson) {
    json::Out payload = {{"message", "say \"hi\"</script>\u2028"}, {"value", 1}};
    std::string script = event_script("render://progress", payload);
    EXPECT_EQ(script,
              "window.dispatchEvent(new CustomEvent(\"lumarro:native-event\",{detail:{\"event\":\"render://progress\","
              "\"payload\":{\"message\":\"say \\\"hi\\\"</script>\u2028\",\"value\":1}}}));");
}

TEST(SchemeHandler, PercentDecoding) {
    EXPECT_EQ(percent_decode("%2Fhome%2Fa%20b.png"), "/home/a b.png");
    EXPECT_EQ(percent_decode("plain"), "plain");
    EXPECT_EQ(percent_decode("%e2%82%ac"), "\xe2\x82\xac");
    // Each escape needs two hex digits after the percent sign. The signed forms matter because
    // common number parsers would accept -1 or +1, and %00 is refused although its digits are
    // valid.
    for (const char* bad : {"%", "%2", "%zz", "%00", "a%2", "%-1", "%+1", "a%-f/b"})
        EXPECT_FALSE(percent_decode(bad)) << bad;
}

}  // namespace
}  // namespace lumarro::platform
