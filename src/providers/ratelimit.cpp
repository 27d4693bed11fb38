/*
 * Reads rate limits from provider answers, remembers them per key in a JSON file, and decides how
 * long a refused request may wait before it is sent again. Limits travel from headers or an error
 * body into a record, then through one process-wide store to memory and disk, and lookups return
 * them only while they are fresh. The store has one lock for its records and another for the file,
 * so a lookup does not wait for a write. Retry waits are separate: a hint is read from the answer,
 * then granted against a total that the caller carries from one attempt to the next.
 */
#include "providers/ratelimit.hpp"

#include <openssl/evp.h>

#include <fmt/format.h>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <system_error>

#include "core/ascii.hpp"
#include "core/clock.hpp"
#include "core/utf8.hpp"
#include "json/read.hpp"
#include "json/value.hpp"
#include "settings/settings.hpp"

namespace lumarro::providers {

namespace {

// Visible ASCII (space to tilde) or tabs only: what a header value must hold
// to be read at all.
bool visible_ascii(std::string_view s) {
    // Bytes of 0x80 and above fail whether char is signed (they are negative) or unsigned (they
    // exceed the tilde).
    return std::all_of(s.begin(), s.end(), [](char c) { return c == '\t' || (c >= ' ' && c <= '~'); });
}

// A plain decimal number ("12", "1.5", "1e4", "+3"), as the usual float
// reader takes it; no hex forms. Infinities and NaN read but are refused by
// the callers, which want finite values.
std::optional<double> decimal_number(std::string_view s) {
    // from_chars does not accept a leading plus sign, so it is removed by hand.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double d = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::general);
    // from_chars reports the same error for too large and too small and leaves d unchanged, so the
    // text itself has to decide between them.
    if (ec == std::errc::result_out_of_range) {
        // Too large for a double: an enormous value, or a tiny one that is 0.
        bool negative = s.front() == '-';
        // A minus sign after the exponent letter marks the tiny case: "1e-400" becomes 0, while
        // "1e999" becomes infinity, which finite_non_negative then refuses.
        bool tiny =
            s.find_first_of("eE") != std::string_view::npos && s.substr(s.find_first_of("eE") + 1).starts_with('-');
        d = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        if (negative) d = -d;
        end = s.data() + s.size();
        ec = {};
    }
    // The whole text must be a number; "12 tokens" is refused rather than read as 12.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return d;
}

std::optional<double> finite_non_negative(std::string_view s) {
    auto d = decimal_number(s);
    if (!d || !std::isfinite(*d) || *d < 0) return std::nullopt;
    return d;
}

std::optional<uint32_t> plain_u32(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    uint32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // A number beyond 32 bits, such as 4294967296, gives none here; limit_header_value then reads
    // it as a double and caps it.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

std::optional<std::string> find_header(const Headers& headers, std::string_view name) {
    // Names compare without regard to ASCII case, and the first match wins when a header is
    // repeated.
    for (const auto& [n, v] : headers)
        if (ascii_iequals(n, name)) return v;
    return std::nullopt;
}

// ---- key limits ------------------------------------------------------------

std::optional<uint32_t> limit_header_value(const std::optional<std::string>& value) {
    if (!value || !visible_ascii(*value)) return std::nullopt;
    std::string_view v = trim_unicode(*value);
    if (auto u = plain_u32(v)) return u;
    auto d = finite_non_negative(v);
    if (!d) return std::nullopt;
    // Fractions are cut off, so "1.9" counts as 1. The cap comes before the cast because
    // converting a double outside the uint32_t range is undefined; "5e9" becomes 4294967295.
    double whole = std::trunc(*d);
    if (whole >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(whole);
}

std::optional<KeyLimits> key_limits_from_headers(const Headers& headers, uint64_t now) {
    KeyLimits k;
    k.tpm = limit_header_value(find_header(headers, "x-ratelimit-limit-tokens"));
    k.rpd = limit_header_value(find_header(headers, "x-ratelimit-limit-requests"));
    // Remaining counts alone make no record: at least one of the two limits must be readable.
    if (!k.tpm && !k.rpd) return std::nullopt;
    k.tpmLeft = limit_header_value(find_header(headers, "x-ratelimit-remaining-tokens"));
    k.rpdLeft = limit_header_value(find_header(headers, "x-ratelimit-remaining-requests"));
    k.checkedAt = now;
    return k;
}

std::string key_fingerprint(std::string_view key) {
    // Pasted keys often carry a stray blank or line break: the same key with
    // or without them is one key.
    key = trim_unicode(key);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(key.data(), key.size(), digest, &len, EVP_sha256(), nullptr);
    std::string out;
    // The first eight digest bytes, as 16 hex digits, stand for the key, so the key's own text is
    // not written to the file. Stored records are found by this text, and changing its length or
    // form would orphan them.
    for (int i = 0; i < 8; ++i) out += fmt::format("{:02x}", digest[i]);
    return out;
}

std::string key_limits_id(std::string_view provider, std::string_view model, std::string_view key) {
    // KeyLimitsStore::find builds this same layout itself and also matches on its first and last
    // parts, so both places must change together.
    return fmt::format("{}|{}|{}", provider, model, key_fingerprint(key));
}

std::optional<uint32_t> limit_from_message(std::string_view text) {
    // Case matters and only the first occurrence is tried: "Limit 6000, Requested 9000" gives
    // 6000. A missing digit right after the space, or a number beyond 32 bits, gives none.
    size_t at = text.find("Limit ");
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(at + 6);
    size_t n = 0;
    while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
    if (n == 0) return std::nullopt;
    return plain_u32(rest.substr(0, n));
}

namespace {

// An unknown limit is written as null rather than left out, so each record has the same five keys.
json::Out limit_json(const std::optional<uint32_t>& v) { return v ? json::Out(*v) : json::Out(nullptr); }

}  // namespace

Result<KeyLimits> read_json(const json::Value& v, json::Tag<KeyLimits>) {
    KeyLimits k;
    json::Record r(v, "KeyLimits");
    r.optional("tpm", k.tpm).optional("rpd", k.rpd).optional("tpmLeft", k.tpmLeft).optional("rpdLeft", k.rpdLeft);
    // The age check in find rests on this field, so a record must have it, while the four limits
    // may be unknown.
    r.required("checkedAt", k.checkedAt);
    LUM_CHECK(r.finish());
    return k;
}

std::string key_limits_file_text(const std::map<std::string, KeyLimits>& records) {
    json::Out o = json::Out::object();
    for (const auto& [id, k] : records) {
        json::Out rec = json::Out::object();
        rec["tpm"] = limit_json(k.tpm);
        rec["rpd"] = limit_json(k.rpd);
        rec["tpmLeft"] = limit_json(k.tpmLeft);
        rec["rpdLeft"] = limit_json(k.rpdLeft);
        rec["checkedAt"] = k.checkedAt;
        o[id] = std::move(rec);
    }
    return o.dump(-1, ' ', false, json::Out::error_handler_t::replace);
}

// All or nothing: one bad record rejects the whole text. None means unreadable, which differs from
// an empty map for a file without records.
std::optional<std::map<std::string, KeyLimits>> parse_key_limits_file(std::string_view text) {
    auto v = json::parse(text);
    if (!v || !v->is_object()) return std::nullopt;
    std::map<std::string, KeyLimits> out;
    for (const auto& [id, rec] : v->as_object()) {
        // A record must be an object of the written form; the array form that
        // a typed reader would also take is no form this file was ever written in.
        if (!rec.is_object()) return std::nullopt;
        auto k = json::read<KeyLimits>(rec);
        if (!k) return std::nullopt;
        out.insert_or_assign(id, *k);
    }
    return out;
}

KeyLimitsStore::KeyLimitsStore(std::filesystem::path file) : file_(std::move(file)) {}

// The caller must hold m_.
void KeyLimitsStore::load_locked() {
    if (loaded_) return;
    // Set before reading, so a missing or unreadable file is tried once only and the store goes on
    // with no records.
    loaded_ = true;
    auto text = read_text_file(file_);
    if (!text) return;
    if (auto records = parse_key_limits_file(*text)) records_ = std::move(*records);
}

void KeyLimitsStore::save(std::string_view provider, std::string_view model, std::string_view key,
                          const KeyLimits& limits) {
    std::map<std::string, KeyLimits> copy;
    uint64_t generation;
    {
        std::lock_guard lock(m_);
        // Must come before the insert: loading replaces records_ as a whole, and a copy made
        // without the file's older records would erase them from disk.
        load_locked();
        records_.insert_or_assign(key_limits_id(provider, model, key), limits);
        copy = records_;
        // Numbered under the same lock that makes the copy, so a higher number means newer
        // contents.
        generation = ++generation_;
    }
    // Runs after m_ is released, so a slow disk does not hold up lookups.
    write(copy, generation);
}

void KeyLimitsStore::write(const std::map<std::string, KeyLimits>& copy, uint64_t generation) {
    // Writers take turns, and a copy older than the one already on disk is
    // not written, so the file always holds one whole, newest copy.
    std::lock_guard lock(write_m_);
    // If save 5 reaches the disk before save 4, then 4 is skipped. Nothing is lost, since copy 5
    // already contains the change of save 4.
    if (generation <= written_generation_) return;
    std::error_code ec;
    // The error is not examined here; a directory that could not be made shows up when the
    // temporary file fails to open.
    std::filesystem::create_directories(file_.parent_path(), ec);
    // The text goes to a neighbouring file first and is renamed into place, so a write that stops
    // halfway leaves the previous file as it was.
    auto tmp = file_;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out << key_limits_file_text(copy);
        // Flushing brings out errors that buffering would hide, such as a full disk, before the
        // stream is tested.
        out.flush();
        if (!out) {
            // Closed first because Windows does not normally delete a file that is still open.
            out.close();
            std::filesystem::remove(tmp, ec);
            return;
        }
    }
    std::filesystem::rename(tmp, file_, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return;
    }
    // Advanced only after the rename has succeeded. After a failure the records remain in memory,
    // and the next save writes them along with its own.
    written_generation_ = generation;
}

std::optional<KeyLimits> KeyLimitsStore::find(std::string_view provider, std::string_view model, std::string_view key,
                                              uint64_t now) {
    // The subtraction is unsigned and would wrap around for a clock value smaller than the window;
    // a cutoff of 0 accepts every record instead.
    uint64_t cutoff = now > kKeyLimitsFreshSecs ? now - kKeyLimitsFreshSecs : 0;
    std::string fingerprint = key_fingerprint(key);
    std::string exact = fmt::format("{}|{}|{}", provider, model, fingerprint);
    std::string prefix = fmt::format("{}|", provider);
    std::string suffix = fmt::format("|{}", fingerprint);

    std::lock_guard lock(m_);
    load_locked();
    // A stale exact match is not returned; the search goes on to other models used with the same
    // provider and key.
    if (auto it = records_.find(exact); it != records_.end() && it->second.checkedAt >= cutoff) return it->second;
    const KeyLimits* best = nullptr;
    for (const auto& [id, k] : records_) {
        if (k.checkedAt < cutoff || !id.starts_with(prefix) || !id.ends_with(suffix)) continue;
        // Prefix and suffix could otherwise share one "|": an id made of provider, "|" and
        // fingerprint passes both tests although it has no model part.
        if (id.size() < prefix.size() + suffix.size()) continue;
        // The newest record wins, and the first in id order on a tie. The pointer stays valid
        // because m_ is held until the value has been copied out.
        if (!best || k.checkedAt > best->checkedAt) best = &k;
    }
    if (best) return *best;
    return std::nullopt;
}

namespace {

// Null selects the default store.
std::atomic<KeyLimitsStore*> g_override{nullptr};

}  // namespace

KeyLimitsStore& key_limits_store() {
    if (auto* s = g_override.load()) return *s;
    // Built on the first call that finds no override, so code running under a replacement does not
    // touch the default file.
    static KeyLimitsStore store(app_data_dir() / "key_limits.json");
    return store;
}

// The exchange remembers the store that was active, so scopes can nest as long as they end in
// reverse order. The replacement must outlive its scope.
ScopedKeyLimitsStore::ScopedKeyLimitsStore(KeyLimitsStore& replacement)
    : previous_(g_override.exchange(&replacement)) {}

ScopedKeyLimitsStore::~ScopedKeyLimitsStore() { g_override.store(previous_); }

void save_key_limits(std::string_view provider, std::string_view model, std::string_view key, const KeyLimits& limits) {
    key_limits_store().save(provider, model, key, limits);
}

std::optional<KeyLimits> find_key_limits(std::string_view provider, std::string_view model, std::string_view key) {
    return key_limits_store().find(provider, model, key, now_unix_secs());
}

KeyLimits too_large_limits(std::string_view body, const std::optional<KeyLimits>& old, uint64_t now) {
    std::optional<uint32_t> candidate = limit_from_message(body);
    if (!candidate && old) candidate = old->tpm;
    KeyLimits k = old.value_or(KeyLimits{});
    // The body's number comes first, then the old tpm, and anything missing or above 30000 becomes
    // 8000. "Limit 6000" gives 6000; no number in the body with an old tpm of 12000 gives 12000,
    // and with 250000 gives 8000. The other limits are carried over from the old record.
    k.tpm = (candidate && *candidate <= 30000) ? *candidate : 8000;
    k.checkedAt = now;
    return k;
}

void apply_too_large_correction(std::string_view provider, std::string_view model, std::string_view key,
                                std::string_view body) {
    // The old record may belong to another model of this key, since the lookup falls back; the
    // result is saved under the model given here.
    auto old = find_key_limits(provider, model, key);
    save_key_limits(provider, model, key, too_large_limits(body, old, now_unix_secs()));
}

// ---- retry waits -----------------------------------------------------------

std::optional<Seconds> granted_wait(Seconds wait, Seconds total) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(wait <= kMaxSingleWait)) return std::nullopt;
    Seconds sleep = wait < kMinWait ? kMinWait : wait;
    // Tested with the raised wait, because that is the time really spent. Reaching the total
    // exactly is still allowed.
    if (total + sleep > kMaxTotalWait) return std::nullopt;
    return sleep;
}

bool wait_before_retry(Seconds wait, Seconds& total) {
    auto sleep = granted_wait(wait, total);
    if (!sleep) return false;
    // The caller keeps total across attempts; it grows only by granted waits, and a refusal leaves
    // it unchanged.
    total += *sleep;
    clock().sleep_for(std::chrono::duration_cast<Clock::duration>(*sleep));
    return true;
}

std::optional<Seconds> duration_text(std::string_view text) {
    std::string_view s = trim_unicode(text);
    if (s.empty()) return std::nullopt;
    double total = 0;
    // Each round takes a number and its unit and adds them up: "1m30.5s" gives 60 + 30.5 = 90.5
    // seconds. A number without a unit, such as "90", makes the whole text unreadable.
    while (!s.empty()) {
        size_t n = 0;
        while (n < s.size() && ((s[n] >= '0' && s[n] <= '9') || s[n] == '.')) ++n;
        if (n == 0) return std::nullopt;
        auto number = finite_non_negative(s.substr(0, n));
        if (!number) return std::nullopt;
        s.remove_prefix(n);
        double unit;
        // Must be tested before "m", or "250ms" would be taken as 250 minutes followed by a stray
        // "s" instead of 0.25 seconds.
        if (s.starts_with("ms")) {
            unit = 0.001;
            s.remove_prefix(2);
        } else if (s.starts_with('h')) {
            unit = 3600;
            s.remove_prefix(1);
        } else if (s.starts_with('m')) {
            unit = 60;
            s.remove_prefix(1);
        } else if (s.starts_with('s')) {
            unit = 1;
            s.remove_prefix(1);
        } else {
            return std::nullopt;
        }
        total += *number * unit;
    }
    return Seconds(total);
}

std::optional<Seconds> retry_wait_hint(const Headers& headers, std::string_view body) {
    // The sources are tried in order: this header, then a phrase in the body, then the reset
    // headers. A date in this header fits neither reading and falls through to the next source.
    if (auto ra = find_header(headers, "retry-after"); ra && visible_ascii(*ra)) {
        std::string_view v = trim_unicode(*ra);
        if (auto secs = finite_non_negative(v)) return Seconds(*secs);
        if (auto d = duration_text(v)) return d;
    }

    std::string lowered = ascii_lower(body);
    size_t at = std::string::npos;
    size_t phrase_len = 0;
    if (size_t p = lowered.find("try again in "); p != std::string::npos) {
        at = p;
        // The length of the phrase, its final blank included, so that the text after it starts at
        // the number.
        phrase_len = 13;
    } else if (size_t q = lowered.find("retry starting from ~"); q != std::string::npos) {
        at = q;
        phrase_len = 21;
    }
    if (at != std::string::npos) {
        std::string_view rest = std::string_view(lowered).substr(at + phrase_len);
        size_t n = 0;
        // The body was lowered beforehand, so capital unit letters match as well.
        while (n < rest.size() && ((rest[n] >= '0' && rest[n] <= '9') || rest[n] == 'h' || rest[n] == 'm' ||
                                   rest[n] == 's' || rest[n] == '.'))
            ++n;
        // The run can take in the full stop of the sentence: "try again in 7.66s. Visit" yields
        // "7.66s.", which is trimmed to "7.66s".
        std::string_view run = rest.substr(0, n);
        while (!run.empty() && run.back() == '.') run.remove_suffix(1);
        if (auto d = duration_text(run)) return d;
    }

    std::optional<Seconds> best;
    for (const char* name : {"x-ratelimit-reset-requests", "x-ratelimit-reset-tokens"}) {
        auto h = find_header(headers, name);
        if (!h || !visible_ascii(*h)) continue;
        // The shorter reset wins: "2m" for requests and "6s" for tokens give 6 seconds.
        if (auto d = duration_text(*h); d && (!best || *d < *best)) best = d;
    }
    return best;
}

std::string retry_exhausted_message(std::string_view provider, uint16_t status, std::optional<Seconds> requested,
                                    uint64_t waited_secs) {
    std::string name = service_label(provider);
    if (status != 429)
        return fmt::format("{} kept answering {} — it was still failing after {}s of retrying.", name, status,
                           waited_secs);
    // Without a requested wait, or with one short enough to be granted singly, the refusal is
    // described as ordinary rate limiting; only a longer request gets the daily-allowance
    // sentence.
    if (!requested || *requested <= kMaxSingleWait)
        return fmt::format(
            "{} is rate limiting this key: still refusing after {}s of waiting and retrying. Give it a few "
            "minutes, or switch to another provider in Settings.",
            name, waited_secs);
    double secs_f = std::floor(requested->count());
    // Capped before the cast, since a double beyond the uint64_t range cannot be converted with a
    // defined result.
    uint64_t secs = secs_f >= 1.8e19 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(secs_f);
    // Two units at most, the rest cut off: 5400 seconds read "1h 30m" and 125 read "2m 5s".
    std::string span = secs >= 3600 ? fmt::format("{}h {}m", secs / 3600, (secs % 3600) / 60)
                                    : fmt::format("{}m {}s", secs / 60, secs % 60);
    return fmt::format(
        "{}'s rate limit is spent: it asked to be left alone for {}, which is a daily allowance rather than a "
        "short burst. Wait it out, or switch to another provider in Settings.",
        name, span);
}

namespace {

// The name is the lookup key; the other two are the spellings returned by service_label and
// provider_label.
struct Label {
    std::string_view name, service, provider;
};

constexpr Label kLabels[] = {
    {"openai", "OpenAI", "OpenAI"},
    {"gemini", "Gemini", "Gemini"},
    {"groq", "Groq", "Groq"},
    {"deepseek", "DeepSeek", "DeepSeek"},
    {"ollama", "Ollama", "ollama"},
    {"together", "Together AI", "together"},
    {"deepgram", "Deepgram", "deepgram"},
    // Services whose own sentences use their lower-case label.
    {"replicate", "Replicate", "replicate"},
    {"runware", "Runware", "runware"},
    {"modal", "Modal", "modal"},
    {"ai33", "AI33", "ai33"},
    {"elevenlabs", "ElevenLabs", "elevenlabs"},
    {"fish audio", "Fish Audio", "fish audio"},
    {"ttsninja", "TTSNinja", "ttsninja"},
    {"genaipro", "GenAI Pro", "genaipro"},
    {"zeri", "ZeriTTS", "zeri"},
    {"zeri voice clone", "ZeriTTS", "zeri voice clone"},
    {"lumarro", "Lumarro Image Server", "lumarro"},
    // Speech provider keys of the interface.
    {"fishaudio", "Fish Audio", "fishaudio"},
    {"ai33clone", "AI33", "ai33clone"},
    {"musaclone", "ZeriTTS", "musaclone"},
};

}  // namespace

std::string service_label(std::string_view provider) {
    // The match is exact, case included, and an unlisted name comes back unchanged, so a new
    // provider still gets a readable label.
    for (const auto& l : kLabels)
        if (l.name == provider) return std::string(l.service);
    return std::string(provider);
}

std::string provider_label(std::string_view provider) {
    // Differs from service_label only where the table's two spellings differ: "replicate" stays
    // "replicate" here but is "Replicate" there.
    for (const auto& l : kLabels)
        if (l.name == provider) return std::string(l.provider);
    return std::string(provider);
}

}  // namespace lumarro::providers
