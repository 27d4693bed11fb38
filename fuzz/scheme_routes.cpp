// The page's routes: percent-decoding of addresses, the Range header, and
// whole GET requests for the interface bundle and granted files. A served
// file always lies inside the granted folder; a served range always lies
// inside the file.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "fuzz_support.hpp"
#include "platform/asset_scope.hpp"
#include "platform/embedded_assets.hpp"
#include "platform/headless_host.hpp"
#include "platform/scheme_handler.hpp"
#include "render/render_state.hpp"

using namespace lumarro;
using namespace lumarro::platform;
namespace fs = std::filesystem;

namespace {

// "%XX" with two hex digits is that byte; any other "%" and any NUL byte
// make the text undecodable.
std::optional<std::string> reference_decode(std::string_view text) {
    // The value of one hex digit in either case, or -1 for any other character.
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // The length test comes first, so the digits are read only when both exist: "%4" at
            // the end of the text is refused, "%41" is decoded.
            if (i + 2 >= text.size() || hex(text[i + 1]) < 0 || hex(text[i + 2]) < 0) return std::nullopt;
            // For "%4a" this is 4 * 16 + 10 = 74, the letter J.
            c = static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            // Steps over the two digits, so a decoded "%" is not decoded again: "%2541" becomes
            // "%41".
            i += 2;
        }
        // Tested after decoding, so it catches both a raw NUL byte and "%00".
        if (c == '\0') return std::nullopt;
        out.push_back(c);
    }
    return out;
}

// The folders, scope and handler that all runs share. Members are initialised in the order of
// declaration: `file` is built from `granted`, and `handler` is given `bundle`, `scope` and
// `host`, so each must stand after what it uses.
struct World {
    fs::path granted = fuzz::scratch_dir() / "granted";
    fs::path file = granted / "a.bin";
    HeadlessHost host{
        AppFolders{fuzz::scratch_dir() / "data", fuzz::scratch_dir() / "logs", fuzz::scratch_dir() / "res"}};
    AssetScope scope;
    AssetTable bundle{std::span<const EmbeddedFile>()};
    // Commands are not under test here: every call is answered as unknown.
    SchemeHandler handler{bundle, scope, [](Request r) { r.responder.reject("Command " + r.name + " not found"); },
                          host,   "k",   {}};

    World() {
        // Creates the granted folder along with its subfolder, so it must come before the files
        // are written.
        fs::create_directories(granted / "sub");
        std::ofstream(file, std::ios::binary) << std::string(1000, 'x');
        std::ofstream(fuzz::scratch_dir() / "outside.bin", std::ios::binary) << "secret";
        std::error_code ec;
        // A link inside the granted folder to a file outside it, the case the canonical path check
        // below is meant to catch. Where links cannot be created, the error code keeps the
        // constructor from throwing.
        fs::create_symlink(fuzz::scratch_dir() / "outside.bin", granted / "link.bin", ec);
        (void)scope.allow(granted, AssetScope::Depth::Recursive);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    std::string_view input = fuzz::as_text(data, size);
    // The first line is the path and the rest is the Range header, as in "/a.bin", a line break,
    // then "bytes=0-9". Without a line break the whole input is the path and the range is empty.
    auto first_break = input.find('\n');
    std::string path(input.substr(0, first_break));
    std::string_view range = first_break == std::string_view::npos ? std::string_view() : input.substr(first_break + 1);

    auto decoded = percent_decode(path);
    auto expected = reference_decode(path);
    // Compares optionals, so the two decoders must agree on refusing a text as well as on its
    // decoded form.
    fuzz::check(decoded == expected, "percent-decoding follows the rule");

    // Size 0 allows no part at all, and the largest size brings out overflow. The check subtracts
    // instead of adding first and length, a sum that could wrap: in a file of 1000 bytes, a part
    // from 990 may hold at most 10.
    for (uint64_t file_size : {uint64_t(0), uint64_t(1), uint64_t(1000), UINT64_MAX}) {
        ByteRange r = parse_range(range, file_size);
        if (r.kind == ByteRange::Part)
            fuzz::check(r.length > 0 && r.first < file_size && r.length <= file_size - r.first,
                        "a range lies inside the file");
    }

    // Lets an input name the granted folder without knowing where the scratch folder lies; 6 is
    // the length of the placeholder. Decoding was compared before this, on the path as it came in.
    for (std::string::size_type at; (at = path.find("@ROOT@")) != std::string::npos;)
        path.replace(at, 6, world.granted.string());
    SchemeRequest request;
    // The parity of the input's length picks the method, so both are tried without using up any
    // input bytes.
    request.method = input.size() % 2 ? "HEAD" : "GET";
    request.uri = "lumarro://localhost" + path;
    if (!range.empty()) request.headers["range"] = std::string(range);
    std::optional<SchemeResponse> answer;
    // The callback writes to a local variable that is checked right after, so the handler has to
    // answer before it returns.
    world.handler.handle(std::move(request), [&](SchemeResponse r) { answer = std::move(r); });
    fuzz::check(answer.has_value(), "a GET is answered at once");
    if (answer->file) {
        std::error_code ec;
        // The canonical path has its links resolved, so a link leading out of the folder shows its
        // real target. The added "/" keeps a sibling such as "granted2" from matching the prefix.
        fs::path real = fs::canonical(answer->file->path, ec);
        fuzz::check(!ec && real.string().starts_with(fs::canonical(world.granted).string() + "/"),
                    "a served file lies inside the granted folder");
        uint64_t real_size = fs::file_size(real, ec);
        fuzz::check(answer->file->offset <= real_size && answer->file->length <= real_size - answer->file->offset,
                    "a served part lies inside the file");
    }
    return 0;
}
