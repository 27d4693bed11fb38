/*
 * Answers requests to the window's origin by path: reserved paths under "/__" lead to commands,
 * window operations, test routes or granted files, and other paths to the embedded bundle.
 * handle() checks sender, address, origin header, method and, for calls, the invoke key before a
 * serve function runs, so those functions rely on its order of checks. Bundle and file answers go
 * to the reply at once, while commands and window operations get a Responder that wraps the reply.
 * The page's policy is built once, in the constructor, and reused for each index page.
 */
#include "platform/scheme_handler.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fmt/format.h>
#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/ascii.hpp"
#include "core/log.hpp"
#include "core/panic.hpp"

namespace lumarro::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSchemeHandlerLog = "lumarro_lib::platform::scheme";

// Asset answers may never act as a document of our origin.
constexpr std::string_view kAssetPolicy = "default-src 'none'; img-src 'self'; media-src 'self'; sandbox";

SchemeResponse text_response(int status, std::string text) {
    SchemeResponse r;
    r.status = status;
    r.mime = "text/plain; charset=utf-8";
    r.body = std::move(text);
    return r;
}

// Base64 needs 4 characters per started group of 3 bytes, plus the NUL that EVP_EncodeBlock
// writes: 32 digest bytes give 4 * 11 + 1 = 45. The last resize, here to 44, drops that NUL, which
// would otherwise end up in the policy text.
std::string sha256_base64(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr);
    std::string out(4 * ((len + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), digest, static_cast<int>(len));
    out.resize(static_cast<size_t>(n));
    return out;
}

// The hash sources of the page's inline scripts (the theme script).
std::vector<std::string> inline_script_hashes(std::string_view html) {
    // The hash must cover the exact text between the tag's '>' and "</script>", blanks and line
    // breaks included, because the browser hashes the same characters. For <script>a()</script>
    // that is a(). An unclosed tag or element ends the scan and keeps the hashes found so far.
    std::vector<std::string> hashes;
    size_t pos = 0;
    while ((pos = html.find("<script", pos)) != std::string_view::npos) {
        size_t tag_end = html.find('>', pos);
        if (tag_end == std::string_view::npos) break;
        std::string_view tag = html.substr(pos, tag_end - pos);
        size_t close = html.find("</script>", tag_end);
        if (close == std::string_view::npos) break;
        if (tag.find(" src=") == std::string_view::npos)
            hashes.push_back("'sha256-" + sha256_base64(html.substr(tag_end + 1, close - tag_end - 1)) + "'");
        pos = close;
    }
    return hashes;
}

// An empty media origin adds nothing; otherwise the leading space makes it one more source in the
// picture, media and connection lists. script-src has no 'unsafe-inline', so an inline script runs
// only if its hash is listed here.
std::string build_csp(const AssetTable& ui, const std::string& media_origin) {
    std::string media = media_origin.empty() ? "" : " " + media_origin;
    std::string scripts = "'self'";
    if (const EmbeddedFile* index = ui.find("/index.html")) {
        if (auto html = AssetTable::contents(*index))
            for (const auto& h : inline_script_hashes(*html)) scripts += " " + h;
    }
    return "default-src 'self'; img-src 'self'" + media + " data: blob: https:; media-src 'self'" + media +
           " blob: https:; style-src 'self' 'unsafe-inline'; font-src 'self' data:; connect-src 'self'" + media +
           " blob: data: https:; script-src " + scripts + "; worker-src 'self' blob:";
}

// For an unsigned type from_chars takes no sign and reports overflow, and the end check refuses
// trailing text, so "-1", "+5" and "12x" give nothing.
std::optional<uint64_t> parse_u64(std::string_view s) {
    if (s.empty()) return std::nullopt;
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

// Gives the first match or null. The pointer leads into the headers vector, so adding a header can
// leave it dangling.
const std::string* SchemeResponse::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (ascii_iequals(k, name)) return &v;
    return nullptr;
}

// Whole means the header is ignored, and serve_asset turns Unsatisfiable into a 416. For a file of
// 1000 bytes, "bytes=0-99" gives first 0 and length 100, "bytes=900-" gives 900 and 100, and
// "bytes=-200" gives 800 and 200.
ByteRange parse_range(std::string_view header, uint64_t size) {
    auto trim = [](std::string_view s) {
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        return s;
    };
    header = trim(header);
    if (!header.starts_with("bytes=")) return {};  // another unit: send it whole
    std::string_view spec = trim(header.substr(6));
    // Several ranges are allowed to be answered with the whole file.
    if (spec.find(',') != std::string_view::npos) return {};
    auto dash = spec.find('-');
    if (dash == std::string_view::npos) return {ByteRange::Unsatisfiable};
    auto first_text = trim(spec.substr(0, dash));
    auto last_text = trim(spec.substr(dash + 1));
    if (first_text.empty()) {
        // A suffix: the last N bytes.
        auto n = parse_u64(last_text);
        // A zero suffix or an empty file leaves no byte to send. Cutting the length to the file's
        // size keeps size - len from wrapping: the last 500 of 200 bytes become offset 0, length
        // 200.
        if (!n || *n == 0 || size == 0) return {ByteRange::Unsatisfiable};
        uint64_t len = std::min(*n, size);
        return {ByteRange::Part, size - len, len};
    }
    auto first = parse_u64(first_text);
    // An empty file stops here whatever the first position is, so size - 1 below cannot wrap.
    if (!first || *first >= size) return {ByteRange::Unsatisfiable};
    uint64_t last = size - 1;
    if (!last_text.empty()) {
        auto l = parse_u64(last_text);
        if (!l || *l < *first) return {ByteRange::Unsatisfiable};
        last = std::min(*l, size - 1);
    }
    return {ByteRange::Part, *first, last - *first + 1};
}

std::optional<std::string> percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Two characters must follow the percent sign, so "%2" at the end of the text is
            // refused; the check also keeps from_chars inside the text.
            if (i + 2 >= text.size()) return std::nullopt;
            // Unsigned, so that a sign ("%-1", "%+1") is no digit.
            unsigned v = 0;
            auto [p, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, v, 16);
            if (ec != std::errc() || p != text.data() + i + 3) return std::nullopt;
            c = static_cast<char>(v);
            i += 2;
        }
        // Tested after decoding, so a raw NUL and "%00" are both refused; in a system call a NUL
        // would end the path early.
        if (c == '\0') return std::nullopt;
        out.push_back(c);
    }
    return out;
}

bool url_allowed_to_open(std::string_view url) {
    std::string l = ascii_lower(url.substr(0, std::min<size_t>(url.size(), 10)));
    return l.starts_with("http://") || l.starts_with("https://") || l.starts_with("mailto:") || l.starts_with("tel:");
}

// Names must match exactly, case included. serve_native refuses whatever is not listed, even if
// the installed callback could run it, so a new operation must be added here too.
bool is_native_operation(std::string_view op) {
    static constexpr std::string_view kOps[] = {"dialog_message", "dialog_open",        "dialog_save",
                                                "open_url",       "reveal_item_in_dir", "window_attention",
                                                "window_close",   "window_progress"};
    return std::find(std::begin(kOps), std::end(kOps), op) != std::end(kOps);
}

// Each byte becomes two zero-padded digits (5 gives "05"), so the key has 64 characters. A failed
// random source panics rather than let a key be made of unfilled bytes.
std::string new_invoke_key() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) panic("the random source failed");
    std::string out;
    for (unsigned char b : bytes) out += fmt::format("{:02x}", b);
    return out;
}

// The asset table, scope and host are kept as references and must outlive the handler. csp_ reads
// options_ and not the moved-from parameter, which works because the class declares options_
// before csp_. The two callbacks stay empty until their setters run.
SchemeHandler::SchemeHandler(const AssetTable& ui, AssetScope& scope, Dispatch dispatch, Host& host,
                             std::string invoke_key, Options options)
    : ui_(ui),
      scope_(scope),
      dispatch_(std::move(dispatch)),
      host_(host),
      key_(std::move(invoke_key)),
      options_(std::move(options)),
      csp_(build_csp(ui, options_.media_origin)) {}

// CRYPTO_memcmp takes the same time wherever the bytes differ, so timing tells nothing about the
// key. It reads key_.size() bytes from both sides, hence the length test first. An empty key_
// refuses the call instead of matching an empty header.
bool SchemeHandler::key_ok(const SchemeRequest& request) const {
    auto it = request.headers.find(std::string(kInvokeKeyHeader));
    if (it == request.headers.end() || it->second.size() != key_.size() || key_.empty()) return false;
    return CRYPTO_memcmp(it->second.data(), key_.data(), key_.size()) == 0;
}

void SchemeHandler::handle(SchemeRequest request, Reply reply) const {
    // Only our own web view, only our own origin.
    std::string prefix = std::string(kOrigin) + "/";
    if (!request.from_own_view || !request.uri.starts_with(prefix)) {
        reply(text_response(403, "forbidden"));
        return;
    }
    std::string_view rest = std::string_view(request.uri).substr(prefix.size() - 1);
    std::string_view path = rest.substr(0, rest.find_first_of("?#"));

    if (path.starts_with("/__")) {
        // Calls carry the page's origin when the web view sends one; a foreign one is refused.
        auto origin = request.headers.find("origin");
        if (origin != request.headers.end() && origin->second != kOrigin) {
            reply(text_response(403, "forbidden origin"));
            return;
        }
    }
    if (path.starts_with("/__ipc/") || path.starts_with("/__native/") || path.starts_with("/__test/")) {
        // Test routes may also be read (automation only; refused below otherwise).
        bool readable_test = path.starts_with("/__test/") && request.method == "GET";
        if (request.method != "POST" && !readable_test) {
            reply(text_response(405, "method not allowed"));
            return;
        }
        if (!key_ok(request)) {
            log::warn(kSchemeHandlerLog, "refused a call without the invoke key: {}", path);
            reply(text_response(403, "the call does not carry this window's invoke key"));
            return;
        }
        // Searching from index 3 passes over the leading slash and finds the one after the route
        // word: in "/__ipc/" it is at 6, so the name starts at 7. The decoded copy lives in this
        // frame, so the name stays valid when the request is moved below.
        auto decoded = percent_decode(path.substr(path.find('/', 3) + 1));
        if (!decoded) {
            reply(text_response(400, "bad request"));
            return;
        }
        if (path.starts_with("/__ipc/"))
            serve_ipc(std::move(request), *decoded, std::move(reply));
        else if (path.starts_with("/__native/"))
            serve_native(std::move(request), *decoded, std::move(reply));
        else
            serve_test(std::move(request), *decoded, std::move(reply));
        return;
    }
    if (request.method != "GET" && request.method != "HEAD") {
        reply(text_response(405, "method not allowed"));
        return;
    }
    if (path.starts_with("/__asset/")) {
        reply(serve_asset(request, path.substr(9)));
        return;
    }
    if (path.starts_with("/__")) {
        reply(text_response(404, "not found"));
        return;
    }
    reply(serve_bundle(request, path));
}

SchemeResponse SchemeHandler::serve_bundle(const SchemeRequest&, std::string_view path) const {
    std::string p = (path.empty() || path == "/") ? "/index.html" : std::string(path);
    const EmbeddedFile* file = ui_.find(p);
    if (!file) return text_response(404, "not found");
    auto bytes = AssetTable::contents(*file);
    if (!bytes) return text_response(500, "the embedded file is damaged");
    SchemeResponse r;
    r.mime = std::string(file->mime);
    r.body = std::move(*bytes);
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    if (p == "/index.html") {
        r.headers.emplace_back("Content-Security-Policy", csp_);
        // Also as a meta element, so the policy holds however the view treats headers.
        auto head = r.body.find("<head>");
        // 6 is the length of "<head>". The element must come before the scripts, since a meta
        // policy does not govern what precedes it. The insertion leaves the inline scripts' text
        // alone, so their hashes still match.
        if (head != std::string::npos)
            r.body.insert(head + 6, "\n    <meta http-equiv=\"Content-Security-Policy\" content=\"" + csp_ + "\" />");
        r.headers.emplace_back("Cache-Control", "no-store");
    }
    return r;
}

SchemeResponse SchemeHandler::serve_asset(const SchemeRequest& request, std::string_view encoded) const {
    auto decoded = percent_decode(encoded);
    if (!decoded || decoded->empty()) return text_response(400, "bad request");
    fs::path requested(*decoded);
    auto real = scope_.resolve(requested);
    if (!real) {
        // Missing inside a grant is "not found"; anything outside a grant is "forbidden".
        std::error_code ec;
        // symlink_status does not follow a final link, so a dangling link counts as existing and
        // is answered with 403, not 404.
        if (scope_.covers_lexically(requested) && !fs::exists(fs::symlink_status(requested, ec)))
            return text_response(404, "not found");
        log::warn(kSchemeHandlerLog, "refused to serve a file outside the granted folders");
        return text_response(403, "forbidden");
    }
    std::error_code ec;
    uint64_t size = fs::file_size(*real, ec);
    if (ec) return text_response(404, "not found");

    SchemeResponse r;
    r.mime = std::string(mime_for_path(real->string()));
    r.headers.emplace_back("Accept-Ranges", "bytes");
    r.headers.emplace_back("Content-Security-Policy", std::string(kAssetPolicy));
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    ByteRange range;
    if (auto h = request.headers.find("range"); h != request.headers.end()) range = parse_range(h->second, size);
    switch (range.kind) {
        case ByteRange::Unsatisfiable: {
            auto bad = text_response(416, "range not satisfiable");
            bad.headers.emplace_back("Content-Range", fmt::format("bytes */{}", size));
            return bad;
        }
        case ByteRange::Part:
            r.status = 206;
            r.headers.emplace_back("Content-Range",
                                   fmt::format("bytes {}-{}/{}", range.first, range.first + range.length - 1, size));
            r.file = FileSlice{*real, range.first, range.length};
            break;
        case ByteRange::Whole:
            r.file = FileSlice{*real, 0, size};
            break;
    }
    r.headers.emplace_back("Content-Length", std::to_string(r.file->length));
    // Content-Length is already written, so a HEAD answer reports the real length while the slice
    // sends no bytes. In the opposite order the header would say 0.
    if (request.method == "HEAD") r.file->length = 0;
    return r;
}

namespace {

// Turns a command's answer into the response: the JSON value, or the
// sentence unchanged as the text of a refusal.
Responder responder_for(SchemeHandler::Reply reply) {
    // The lambda owns the reply, so the answer may come after handle() has returned.
    return Responder([reply = std::move(reply)](bool ok, std::string text) {
        SchemeResponse r;
        r.status = ok ? 200 : 400;
        r.mime = ok ? "application/json" : "text/plain; charset=utf-8";
        r.body = std::move(text);
        r.headers.emplace_back("Cache-Control", "no-store");
        reply(std::move(r));
    });
}

// The largest JSON body a command or window operation accepts. The page's
// biggest documents (a project, a render request) stay far below it; the
// tree of a body this size already takes a few hundred MB. Raw frame bodies
// do not come through here.
constexpr size_t kMaxJsonBody = 32u << 20;

// An empty body stands for a call without arguments and becomes {}. The size is tested before
// parsing, because the parsed tree takes far more memory than the text; exactly 32 MiB still
// passes.
Result<json::Value> json_args(const std::string& body) {
    if (body.empty()) return json::Value(json::Value::Object{});
    if (body.size() > kMaxJsonBody)
        return fail(
            fmt::format("the body of {} bytes is larger than the limit of {} MiB", body.size(), kMaxJsonBody >> 20));
    return json::parse(body);
}

}  // namespace

void SchemeHandler::serve_ipc(SchemeRequest request, std::string_view name, Reply reply) const {
    Responder responder = responder_for(std::move(reply));
    // These two commands take raw bytes, which are moved on without parsing or the JSON size
    // limit. Their parameters travel in the headers listed here, and absent ones are left out; a
    // new parameter header must be added to the list to reach the command.
    if (name == "graphic_frame" || name == "graphic_sound") {
        RawBody raw;
        raw.bytes = std::move(request.body);
        for (const char* h : {"x-job", "x-index", "x-size", "x-fps", "x-alpha", "x-project", "x-media", "x-keep"})
            if (auto it = request.headers.find(h); it != request.headers.end()) raw.headers[h] = it->second;
        dispatch_(Request{std::string(name), std::move(raw), responder});
        return;
    }
    auto args = json_args(request.body);
    if (!args) {
        responder.reject(fmt::format("invalid args for command `{}`: {}", name, args.error()));
        return;
    }
    dispatch_(Request{std::string(name), std::move(*args), responder});
}

void SchemeHandler::serve_native(SchemeRequest request, std::string_view op, Reply reply) const {
    Responder responder = responder_for(std::move(reply));
    // With no callback installed, a listed operation is refused like an unknown one, so the page
    // still gets an answer.
    if (!is_native_operation(op) || !native_op_) {
        responder.reject(fmt::format("the window operation {} is not allowed", op));
        return;
    }
    auto args = json_args(request.body);
    // Valid JSON that is no object, such as [1], is refused here, while serve_ipc passes it on to
    // the command.
    if (!args || !args->is_object()) {
        responder.reject(fmt::format("invalid args for the window operation {}", op));
        return;
    }
    native_op_(std::string(op), std::move(*args), responder);
}

void SchemeHandler::serve_test(SchemeRequest request, std::string_view route, Reply reply) const {
    // Outside automation the routes answer as if they did not exist, though handle() has checked
    // the method and key by then.
    if (!options_.automation) {
        reply(text_response(404, "not found"));
        return;
    }
    // Stands before the POST check so that the route can also be read with GET. Without an
    // installed callback, a POST falls through to the 404 at the end.
    if (route == "dialogs" && test_dialogs_) {
        reply(test_dialogs_(request));
        return;
    }
    if (request.method != "POST") {
        reply(text_response(405, "method not allowed"));
        return;
    }
    if (route == "echo") {
        // Sends a raw body straight back, the way frames travel to the native side.
        SchemeResponse r;
        r.mime = "application/octet-stream";
        r.body = std::move(request.body);
        reply(std::move(r));
        return;
    }
    if (route == "emit") {
        auto args = json_args(request.body);
        const json::Value* event = args ? args->find("event") : nullptr;
        const json::Value* payload = args ? args->find("payload") : nullptr;
        if (!event || !event->is_string()) {
            reply(text_response(400, "an event name is needed"));
            return;
        }
        host_.emit(event->as_string(), payload ? json::to_json(*payload) : json::Out());
        reply(text_response(200, "null"));
        return;
    }
    reply(text_response(404, "not found"));
}

}  // namespace lumarro::platform
