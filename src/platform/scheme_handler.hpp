#pragma once
// The window's one origin, lumarro://localhost/, as a plain request handler
// that needs no window: the interface bundle from memory at "/", commands as
// "POST /__ipc/<name>", the window's allow-listed operations as
// "POST /__native/<op>", and granted local files as "/__asset/<encoded path>"
// with byte ranges. The window host turns web-view requests into
// SchemeRequests and SchemeResponses back into web-view answers.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/value.hpp"
#include "platform/asset_scope.hpp"
#include "platform/command_call.hpp"
#include "platform/embedded_assets.hpp"
#include "platform/host.hpp"

namespace lumarro::platform {

inline constexpr std::string_view kScheme = "lumarro";
inline constexpr std::string_view kOrigin = "lumarro://localhost";
inline constexpr std::string_view kStartUrl = "lumarro://localhost/";
// The request header that carries the run's invoke key.
inline constexpr std::string_view kInvokeKeyHeader = "x-lumarro-key";

struct SchemeRequest {
    std::string method;
    std::string uri;                             // the full address
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    bool from_own_view = true;  // false when another web view sent it
};

// A part of a file to send as the body.
struct FileSlice {
    std::filesystem::path path;
    uint64_t offset = 0;
    uint64_t length = 0;
};

struct SchemeResponse {
    int status = 200;
    std::string mime;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::optional<FileSlice> file;  // when set, the body comes from this file

    uint64_t content_length() const { return file ? file->length : body.size(); }
    const std::string* header(std::string_view name) const;
};

// One byte range of a "Range: bytes=..." header, resolved against a size.
struct ByteRange {
    enum Kind { Whole, Part, Unsatisfiable } kind = Whole;
    uint64_t first = 0;
    uint64_t length = 0;
};
ByteRange parse_range(std::string_view header, uint64_t size);

// "%2F" and friends decoded; nothing for a broken escape or a NUL byte.
std::optional<std::string> percent_decode(std::string_view text);

// Addresses the opener may hand to the system: http(s), mailto: and tel:.
bool url_allowed_to_open(std::string_view url);

// The window operations the page may ask for, besides the commands.
bool is_native_operation(std::string_view op);

class SchemeHandler {
public:
    using Reply = std::function<void(SchemeResponse)>;
    // Runs a window operation (dialogs, opener, window); answers through the
    // responder like a command.
    using NativeOperation = std::function<void(const std::string& op, json::Value args, Responder responder)>;

    struct Options {
        // Started for automated tests: adds the test routes under "/__test/".
        bool automation = false;
        // The loopback origin of the media server, allowed for pictures,
        // media and connections; empty without one.
        std::string media_origin;
    };

    SchemeHandler(const AssetTable& ui, AssetScope& scope, Dispatch dispatch, Host& host, std::string invoke_key,
                  Options options);

    void set_native_operation(NativeOperation op) { native_op_ = std::move(op); }
    // The test route "/__test/dialogs" (automation only): queues and lists the answers of native dialogs.
    using TestDialogs = std::function<SchemeResponse(const SchemeRequest& request)>;
    void set_test_dialogs(TestDialogs route) { test_dialogs_ = std::move(route); }

    // Answers one request. The reply runs once, at once for everything but
    // commands that run as tasks, whose reply comes later from a pool thread.
    void handle(SchemeRequest request, Reply reply) const;

    // The content security policy of the page.
    const std::string& content_security_policy() const { return csp_; }

private:
    SchemeResponse serve_bundle(const SchemeRequest& request, std::string_view path) const;
    SchemeResponse serve_asset(const SchemeRequest& request, std::string_view encoded) const;
    void serve_ipc(SchemeRequest request, std::string_view name, Reply reply) const;
    void serve_native(SchemeRequest request, std::string_view op, Reply reply) const;
    void serve_test(SchemeRequest request, std::string_view route, Reply reply) const;
    bool key_ok(const SchemeRequest& request) const;

    const AssetTable& ui_;
    AssetScope& scope_;
    Dispatch dispatch_;
    Host& host_;
    std::string key_;
    Options options_;
    std::string csp_;
    NativeOperation native_op_;
    TestDialogs test_dialogs_;
};

// A fresh random invoke key (hex text of 32 random bytes).
std::string new_invoke_key();

}  // namespace lumarro::platform
