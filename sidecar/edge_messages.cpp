/*
 * Builds the messages sent for a turn of speech and reads the answers, without touching a socket;
 * the only state kept between calls is a counter in random_id. On the way out, service_voice_name
 * and check_prosody vet the settings, split_turns escapes and cuts the narration, and ssml_message
 * wraps one piece. That last step inserts text, rate and pitch as given, so they must have passed
 * through the earlier ones. On the way back, read_text_message separates headers from body,
 * read_audio_message reuses it for binary messages, and read_word_boundaries undoes the escaping.
 */
#include "sidecar/edge_messages.hpp"

#include <openssl/rand.h>

#include <fmt/format.h>
#include <ctime>
#include <nlohmann/json.hpp>

namespace lumarro::sidecar {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An optional sign, digits with an optional fraction, then the unit.
bool signed_amount(std::string_view s, std::string_view unit) {
    // The unit is matched exactly, case included, so "+2hz" fails where "+2Hz" passes.
    if (!s.ends_with(unit)) return false;
    s.remove_suffix(unit.size());
    // Removes one sign at most: "+-5%" leaves "-5", which the digit test refuses.
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    size_t dot = s.find('.');
    std::string_view whole = s.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
    // True for an empty text too, which is why the return below tests for emptiness separately.
    // "1.5%" passes, while ".5%", "5.%" and "1.2.3%" are refused.
    auto digits = [](std::string_view d) {
        for (char c : d)
            if (!is_digit(c)) return false;
        return true;
    };
    return !whole.empty() && digits(whole) &&
           (dot == std::string_view::npos || (!fraction.empty() && digits(fraction)));
}

// Works byte by byte; the bytes of a multi-byte UTF-8 character match no case and are copied
// unchanged.
void append_escaped(std::string& out, char c) {
    switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
    }
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Returns a view into the caller's text, valid only as long as that text. Blank text gives an
// empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string unescape_xml(std::string_view text) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        if (text[i] == '&') {
            for (auto [entity, c] : kEntities) {
                // No entity is the start of another, so the order of the table does not matter. A
                // cut-off "&am" at the end matches none of them.
                if (text.substr(i).starts_with(entity)) {
                    out += c;
                    i += entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        // An "&" that opens none of the five entities, as in "&#39;", is copied like any other
        // byte. Output is not read again, so each escape is undone once only.
        if (!replaced) out += text[i++];
    }
    return out;
}

TextMessage read_text_message(std::string_view message) {
    TextMessage out;
    // Without a blank line the whole message counts as headers and the body stays empty.
    size_t end = message.find("\r\n\r\n");
    std::string_view head = message.substr(0, end);
    out.body = end == std::string_view::npos ? std::string() : std::string(message.substr(end + 4));
    while (!head.empty()) {
        size_t nl = head.find("\r\n");
        std::string_view line = head.substr(0, nl);
        head = nl == std::string_view::npos ? std::string_view() : head.substr(nl + 2);
        size_t colon = line.find(':');
        // The name is matched with its case, and a later "Path" line replaces an earlier one.
        if (colon != std::string_view::npos && line.substr(0, colon) == "Path")
            out.path = std::string(trim(line.substr(colon + 1)));
    }
    return out;
}

std::optional<std::string_view> read_audio_message(std::string_view message) {
    if (message.size() < 2) return std::nullopt;
    // The casts keep bytes from 0x80 up from turning negative where char is signed: 0x00 0x80
    // gives 128.
    size_t head_len = (static_cast<unsigned char>(message[0]) << 8) | static_cast<unsigned char>(message[1]);
    // A message shorter than its stated header length is turned down before the substr calls. One
    // that ends exactly with its headers passes and gives empty audio, which differs from no
    // value.
    if (message.size() < 2 + head_len) return std::nullopt;
    // The header block gets the blank line at which read_text_message splits, so one header reader
    // serves both kinds of message.
    TextMessage head = read_text_message(std::string(message.substr(2, head_len)) + "\r\n\r\n");
    if (head.path != "audio") return std::nullopt;
    // A view into `message`, so the caller must keep that buffer while using the audio.
    return message.substr(2 + head_len);
}

std::vector<Boundary> read_word_boundaries(std::string_view body) {
    std::vector<Boundary> out;
    // With exceptions turned off, bad JSON gives a discarded value that is not an object, so the
    // result is an empty list.
    auto j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_object() || !j.contains("Metadata") || !j["Metadata"].is_array()) return out;
    for (const auto& entry : j["Metadata"]) {
        if (!entry.is_object()) continue;
        // value() would throw on a "Type" that is not a string; such entries are skipped.
        const auto type = entry.find("Type");
        if (type == entry.end() || !type->is_string() || type->get_ref<const std::string&>() != "WordBoundary")
            continue;
        const auto data = entry.find("Data");
        if (data == entry.end() || !data->is_object()) continue;
        const auto offset = data->find("Offset");
        const auto duration = data->find("Duration");
        const auto text = data->find("text");
        // The parser stores whole numbers from zero up as unsigned, so an offset of -1 or 1.5
        // drops the entry instead of being converted. Each lookup is compared with end() before it
        // is used.
        if (offset == data->end() || !offset->is_number_unsigned() || duration == data->end() ||
            !duration->is_number_unsigned() || text == data->end() || !text->is_object())
            continue;
        const auto word = text->find("Text");
        if (word == text->end() || !word->is_string()) continue;
        // The service answers with the words of the escaped SSML it was sent.
        out.push_back(
            {unescape_xml(word->get_ref<const std::string&>()), offset->get<uint64_t>(), duration->get<uint64_t>()});
    }
    return out;
}

Result<std::string> service_voice_name(std::string_view voice) {
    if (voice.empty()) return fail("No voice is chosen for Murmuro TTS. Choose a voice and try again.");
    // The whole name is checked before any rewriting, so quotes, angle brackets and non-ASCII
    // letters are refused in every form of name.
    for (char c : voice) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c);
        if (!plain && c != '-' && c != '_' && c != ' ' && c != '(' && c != ')' && c != ',')
            return fail(fmt::format("{} is not a Murmuro TTS voice. Choose another voice.", voice));
    }
    // "en-US-AriaNeural" → "Microsoft Server Speech Text to Speech Voice (en-US, AriaNeural)";
    // a name part with its own "-" moves its first piece into the region
    // ("zh-CN-liaoning-XiaobeiNeural" → "(zh-CN-liaoning, XiaobeiNeural)").
    if (voice.size() > 6 && voice[2] == '-' && voice[5] == '-' && voice.ends_with("Neural")) {
        // For "en-US-AriaNeural" the region is the first five characters, "en-US", and the name
        // starts after the second dash, at index 6.
        std::string region(voice.substr(0, 5));
        std::string_view name = voice.substr(6);
        if (size_t dash = name.find('-'); dash != std::string_view::npos) {
            region += "-" + std::string(name.substr(0, dash));
            name.remove_prefix(dash + 1);
        }
        return fmt::format("Microsoft Server Speech Text to Speech Voice ({}, {})", region, name);
    }
    // A full service name comes through here unchanged, since it does not end in "Neural" but in
    // ")". Converting a name twice therefore gives the same result as once.
    return std::string(voice);
}

// Tests the form only, not the size of the amount; the sign may be missing. The rate is tested
// first, so when both are wrong the message speaks of the rate.
Status check_prosody(std::string_view rate, std::string_view pitch) {
    if (!signed_amount(rate, "%"))
        return fail(fmt::format("The speaking rate {} is not a percentage such as +10%. Set the rate again.", rate));
    if (!signed_amount(pitch, "Hz"))
        return fail(fmt::format("The pitch {} is not a shift such as +2Hz. Set the pitch again.", pitch));
    return {};
}

std::vector<std::string> split_turns(std::string_view text, size_t max_bytes) {
    // Escape first, remembering where each source character's escape starts,
    // so that cuts land between characters only.
    std::string escaped;
    std::vector<size_t> boundaries;  // offsets in `escaped` where a character starts
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // UTF-8 continuation bytes have the form 10xxxxxx and open no boundary, so "é" with its
        // two bytes gets a single entry.
        bool continuation = (c & 0xc0) == 0x80;
        if (!continuation) boundaries.push_back(escaped.size());
        // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0
        // allows.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            escaped += ' ';
        } else {
            append_escaped(escaped, static_cast<char>(c));
        }
    }
    // The closing entry marks the end, so character k spans boundaries[k] to boundaries[k + 1]:
    // "a<b" gives 0, 1, 5, 6. Empty text leaves this entry alone, and the loop below does not run.
    boundaries.push_back(escaped.size());

    std::vector<std::string> out;
    size_t start = 0;  // index into boundaries
    while (start + 1 < boundaries.size()) {
        size_t from = boundaries[start];
        size_t last = start;
        size_t space_cut = 0;
        // Moves forward while the piece still fits. `last` is the farthest cut that fits and
        // `space_cut` the last white space seen; 0 means none, as k starts at 1 or above.
        for (size_t k = start + 1; k < boundaries.size() && boundaries[k] - from <= max_bytes; ++k) {
            last = k;
            if (k < boundaries.size() - 1 && is_space(escaped[boundaries[k]])) space_cut = k;
        }
        // The rest is taken whole if it fits, otherwise the cut falls at white space. "red fox"
        // with a limit of 5 cuts at index 3, giving "red", and then "fox" as the remaining 4 bytes
        // fit.
        size_t cut = last == boundaries.size() - 1 || space_cut == 0 ? last : space_cut;
        // Without this step a character whose escape exceeds the limit would leave `start` in
        // place and the loop would not end. Such a character becomes a piece of its own.
        if (cut == start) cut = start + 1;  // a single escape longer than the limit
        // The white space at a cut opens the next piece, and trimming removes it there. Trimming
        // can only shorten a piece that was already measured.
        std::string_view piece = trim(std::string_view(escaped).substr(from, boundaries[cut] - from));
        if (!piece.empty()) out.emplace_back(piece);
        start = cut;
    }
    return out;
}

// Word boundaries are switched on because read_word_boundaries depends on those entries. Doubled
// braces are how fmt writes a literal brace; the single pair takes the time stamp.
std::string speech_config_message(std::string_view timestamp) {
    return fmt::format(
        "X-Timestamp:{}\r\nContent-Type:application/json; charset=utf-8\r\nPath:speech.config\r\n\r\n"
        "{{\"context\":{{\"synthesis\":{{\"audio\":{{\"metadataoptions\":{{\"sentenceBoundaryEnabled\":\"false\","
        "\"wordBoundaryEnabled\":\"true\"}},\"outputFormat\":\"audio-24khz-48kbitrate-mono-mp3\"}}}}}}}}\r\n",
        timestamp);
}

std::string ssml_message(std::string_view request_id, std::string_view timestamp, std::string_view voice,
                         std::string_view rate, std::string_view pitch, std::string_view escaped_text) {
    // The voice stands in a single-quoted attribute, so an apostrophe in it has to be escaped as
    // well.
    std::string voice_attr;
    for (char c : voice) append_escaped(voice_attr, c);
    // The template takes pitch before rate, the reverse of the parameters, so the arguments must
    // keep this order. The "Z" after the time stamp is added here, not by message_timestamp.
    return fmt::format(
        "X-RequestId:{}\r\nContent-Type:application/ssml+xml\r\nX-Timestamp:{}Z\r\nPath:ssml\r\n\r\n"
        "<speak version='1.0' xmlns='http://www.w3.org/2001/10/synthesis' xml:lang='en-US'>"
        "<voice name='{}'><prosody pitch='{}' rate='{}' volume='+0%'>{}</prosody></voice></speak>",
        request_id, timestamp, voice_attr, pitch, rate, escaped_text);
}

std::string message_timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    // Fills the local struct, where plain gmtime would share a static one between threads.
    gmtime_r(&now, &utc);
    // The stamp takes 62 characters with English day and month names, so it fits together with its
    // ending NUL.
    char buf[80];
    std::strftime(buf, sizeof buf, "%a %b %d %Y %H:%M:%S GMT+0000 (Coordinated Universal Time)", &utc);
    return buf;
}

std::string random_id() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        // Only an identifier of the request: any distinct value will do.
        static uint64_t counter = 0;
        // Two fields of 16 digits keep the usual length of 32. The counter tells apart ids made
        // within the same second.
        return fmt::format("{:016x}{:016x}", static_cast<uint64_t>(std::time(nullptr)), ++counter);
    }
    std::string out;
    // The width of two keeps leading zeros, so byte 0x0a adds "0a" and 16 bytes give 32 digits.
    for (unsigned char b : bytes) out += fmt::format("{:02x}", b);
    return out;
}

}  // namespace lumarro::sidecar
