#pragma once
// Rate limits of the language-model services, and the rules for waiting them
// out.
//
// Key limits: the per-minute and per-day limits that a provider reports for a
// key in its answer headers, remembered per provider, model and key (filed
// under a short fingerprint of the key, never the key itself) in
// "key_limits.json" in the application data folder, so that planning can size
// its work to the key.
//
// Retry waits: how long a refusing service asked to be left alone, whether one
// more wait fits the exchange's budget (60 s per wait, 300 s in all), and the
// sentence shown when the budget is spent.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumarro::providers {

// Answer headers as received (names in any case; the first of a name counts).
using Headers = std::vector<std::pair<std::string, std::string>>;

// The first header of that name, compared without regard to ASCII case.
std::optional<std::string> find_header(const Headers& headers, std::string_view name);

// ---- key limits ------------------------------------------------------------

struct KeyLimits {
    std::optional<uint32_t> tpm;      // tokens per minute
    std::optional<uint32_t> rpd;      // requests per day
    std::optional<uint32_t> tpmLeft;  // tokens left this minute
    std::optional<uint32_t> rpdLeft;  // requests left today
    uint64_t checkedAt = 0;           // seconds since 1970-01-01 UTC

    bool operator==(const KeyLimits&) const = default;
};

// A record older than this is never answered by a lookup.
inline constexpr uint64_t kKeyLimitsFreshSecs = 86400;

// The value of one limit header: a u32, or the integer part of a finite
// non-negative decimal number (capped at u32::MAX); none otherwise.
std::optional<uint32_t> limit_header_value(const std::optional<std::string>& value);

// The limits that the answer headers report; none when neither the token nor
// the request limit is given (remaining counts alone are not kept).
std::optional<KeyLimits> key_limits_from_headers(const Headers& headers, uint64_t now);

// The first 8 bytes of the SHA-256 of the trimmed key, as 16 hex digits.
std::string key_fingerprint(std::string_view key);
// "provider|model|fingerprint".
std::string key_limits_id(std::string_view provider, std::string_view model, std::string_view key);

// The number directly after the first "Limit " of a refusal text.
std::optional<uint32_t> limit_from_message(std::string_view text);

// The file's text for a set of records (compact JSON), and its reading: a
// text that is not of that shape gives nothing.
std::string key_limits_file_text(const std::map<std::string, KeyLimits>& records);
std::optional<std::map<std::string, KeyLimits>> parse_key_limits_file(std::string_view text);

// The records of one "key_limits.json". Loaded from the file on first use and
// kept in memory from then on; every save rewrites the whole file through a
// temporary file and a rename. Nothing here reports an error: an unreadable
// file counts as empty and a failed write is ignored.
class KeyLimitsStore {
public:
    explicit KeyLimitsStore(std::filesystem::path file);

    void save(std::string_view provider, std::string_view model, std::string_view key, const KeyLimits& limits);
    // The record of this provider, model and key when it is fresh at `now`,
    // else the newest fresh record of the same provider and key.
    std::optional<KeyLimits> find(std::string_view provider, std::string_view model, std::string_view key,
                                  uint64_t now);

    const std::filesystem::path& file() const { return file_; }

private:
    void load_locked();
    void write(const std::map<std::string, KeyLimits>& copy, uint64_t generation);

    std::filesystem::path file_;
    std::mutex m_;
    bool loaded_ = false;
    std::map<std::string, KeyLimits> records_;
    uint64_t generation_ = 0;

    std::mutex write_m_;
    uint64_t written_generation_ = 0;
};

// The store of the application data folder's "key_limits.json".
KeyLimitsStore& key_limits_store();

// Puts another store in force for its own lifetime (tests).
class ScopedKeyLimitsStore {
public:
    explicit ScopedKeyLimitsStore(KeyLimitsStore& replacement);
    ~ScopedKeyLimitsStore();
    ScopedKeyLimitsStore(const ScopedKeyLimitsStore&) = delete;
    ScopedKeyLimitsStore& operator=(const ScopedKeyLimitsStore&) = delete;

private:
    KeyLimitsStore* previous_;
};

// The process-wide store, with the current time.
void save_key_limits(std::string_view provider, std::string_view model, std::string_view key, const KeyLimits& limits);
std::optional<KeyLimits> find_key_limits(std::string_view provider, std::string_view model, std::string_view key);

// The limit a too-large refusal leaves behind: the number in the refusal, else
// the old per-minute limit, kept only when it is at most 30000 (else 8000); the
// other limits of the old record are kept.
KeyLimits too_large_limits(std::string_view body, const std::optional<KeyLimits>& old, uint64_t now);
// Stores that corrected record for this provider, model and key.
void apply_too_large_correction(std::string_view provider, std::string_view model, std::string_view key,
                                std::string_view body);

// ---- retry waits -----------------------------------------------------------

// A requested or granted wait, in seconds (fractions kept; absurdly large
// values stay representable and simply exceed every budget).
using Seconds = std::chrono::duration<double>;

inline constexpr Seconds kMaxSingleWait{60};
inline constexpr Seconds kMaxTotalWait{300};
inline constexpr Seconds kMinWait{1};

// The wait to sleep when one more wait fits the budget (raised to 1 s), or
// none when it does not; the total is not changed.
std::optional<Seconds> granted_wait(Seconds wait, Seconds total);

// Sleeps the granted wait on the process clock and adds it to the total;
// false (no sleep, total unchanged) when the budget does not allow it.
bool wait_before_retry(Seconds wait, Seconds& total);

// "1h2m", "1m30s", "7.66s", "500ms": the sum of the number-unit pairs.
std::optional<Seconds> duration_text(std::string_view text);

// How long the service asked to be left alone: the Retry-After header, a
// "try again in ..." hint in the body, or the shorter of the reset headers.
std::optional<Seconds> retry_wait_hint(const Headers& headers, std::string_view body);

// The sentence shown when the retries of an exchange are given up.
std::string retry_exhausted_message(std::string_view provider, uint16_t status, std::optional<Seconds> requested,
                                    uint64_t waited_secs);

// Display names of the services in user sentences.
std::string service_label(std::string_view provider);
std::string provider_label(std::string_view provider);

}  // namespace lumarro::providers
