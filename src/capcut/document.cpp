/*
 * Turns draft documents into files and text back into documents, and derives the ids, paths and
 * clock times that go into them. Exceptions of the JSON library are caught here and handed on as
 * failed results. Parsing first refuses a byte-order mark and too deep a nesting, so the library
 * sees the text after both checks have passed.
 */
#include "capcut/document.hpp"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <chrono>

#include "json/value.hpp"
#include "platform/atomic_file.hpp"

namespace lumarro::capcut {

Status write_json_file(const std::filesystem::path& path, const Doc& value) {
    std::string text;
    // dump() throws on a string that is not valid UTF-8. The whole text is built before the file
    // is touched, so such a failure leaves an existing file as it was.
    try {
        text = value.dump();
    } catch (const std::exception& e) {
        return fail(fmt::format("could not build the draft: {}", e.what()));
    }
    auto written = platform::replace_file(path, text);
    if (!written) return fail(fmt::format("could not write {}: {}", path.string(), written.error().code.message()));
    return {};
}

std::string stable_uuid(std::string_view seed, std::string_view kind, uint64_t number) {
    std::string message;
    message.reserve(seed.size() + kind.size() + 10);
    message.append(seed);
    // The zero byte keeps the fields apart: without it "ab" + "c" and "a" + "bc" would hash alike.
    message.push_back('\0');
    message.append(kind);
    message.push_back('\0');
    for (int i = 0; i < 8; ++i) message.push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(message.data(), message.size(), d, &len, EVP_sha256(), nullptr);
    // Fixes the version digit and the variant bits and keeps the other bits of the hash: 0xC7
    // becomes 0x47 here, and 0xFF becomes 0xBF in the next line.
    d[6] = static_cast<unsigned char>((d[6] & 0x0F) | 0x40);
    d[8] = static_cast<unsigned char>((d[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    // Half of the 32 digest bytes are used; the hyphens give groups of 8-4-4-4-12 digits.
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(kHex[d[i] >> 4]);
        out.push_back(kHex[d[i] & 0x0F]);
    }
    return out;
}

std::string forward_slashes(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

uint64_t now_unix_micros() {
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
    return us < 0 ? 0 : static_cast<uint64_t>(us);
}

}  // namespace lumarro::capcut

namespace lumarro::capcut {

namespace {

std::string at_line_column(std::string_view text, size_t byte) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return fmt::format(" at line {} column {}", line, column);
}

}  // namespace

Result<Doc> parse_document(std::string_view text) {
    // The JSON library would skip the mark without a word, so it has to be caught before parsing.
    if (text.starts_with("\xEF\xBB\xBF"))
        return fail("expected value, found a byte-order mark" + at_line_column(text, 1));
    // Writing a document back recurses once per level, so a file may not
    // choose how deep it nests.
    if (auto at = json::too_deep_at(text)) return fail("recursion limit exceeded" + at_line_column(text, *at + 1));
    try {
        return Doc::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The library's text reads "[json.exception.parse_error.N] parse error at ...: reason".
        std::string what = e.what();
        auto colon = what.find(": ");
        std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
        return fail(reason + at_line_column(text, e.byte));
    } catch (const nlohmann::json::exception& e) {
        // Everything else the reader refuses, such as a number beyond the
        // double range: "[json.exception.out_of_range.406] number overflow ...".
        std::string what = e.what();
        auto tag = what.find("] ");
        return fail(tag == std::string::npos ? what : what.substr(tag + 2));
    }
}

}  // namespace lumarro::capcut
