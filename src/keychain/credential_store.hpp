#pragma once
// The credential store that holds the provider keys: one entry per key name,
// filed under the application identifier. CredentialStore is the interface;
// SecretServiceStore keeps entries in the desktop's Secret Service (libsecret:
// schema "com.lumarro.app", attribute "account" = the key name), MemoryStore
// keeps them in memory for tests. The process has one current store, which
// tests can replace.
//
// Values are texts. A value longer than 2560 bytes as UTF-16 is refused, and
// a stored secret that is not UTF-8 (written by another program) is reported
// as such, so the limits are the same on every platform.

#include <chrono>
#include <cstddef>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace lumarro::keychain {

enum class StoreErrorKind {
    NoEntry,          // the only failure that readers treat as a normal outcome
    PlatformFailure,  // the store answered with an error
    NoAccess,         // the store could not be reached (or did not answer in time)
    BadEncoding,      // the stored secret is not UTF-8
    TooLong,          // the value is beyond the store's limit
};

struct StoreError {
    StoreErrorKind kind;
    std::string text;  // the store's sentence, quoted inside the callers' sentences
};

template <class T>
using StoreResult = std::expected<T, StoreError>;

StoreError no_entry_error();
StoreError platform_failure(std::string_view detail);
StoreError no_access(std::string_view detail);
StoreError bad_encoding_error();
StoreError too_long_error();

// The most secret bytes that an entry takes, counted as UTF-16.
inline constexpr size_t kMaxSecretUtf16Bytes = 2560;

// Bytes of a text as UTF-16 (two per code unit).
size_t utf16_bytes(std::string_view utf8);

// Overwrites a text that held a secret with zeros, then empties it.
void wipe(std::string& secret);

class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // The value of an entry; NoEntry when there is none.
    StoreResult<std::string> read(std::string_view account);
    // Stores a value, replacing any earlier one.
    StoreResult<void> write(std::string_view account, std::string_view value);
    // Deletes an entry; NoEntry when there was none.
    StoreResult<void> remove(std::string_view account);

protected:
    // The raw secret bytes; read() checks their encoding.
    virtual StoreResult<std::string> read_raw(std::string_view account) = 0;
    virtual StoreResult<void> write_checked(std::string_view account, std::string_view value) = 0;
    virtual StoreResult<void> remove_entry(std::string_view account) = 0;
};

// The desktop's Secret Service over D-Bus. Every call gives up after
// `timeout` (a locked keyring may wait on an unlock prompt), answering NoAccess.
class SecretServiceStore final : public CredentialStore {
public:
    explicit SecretServiceStore(std::chrono::milliseconds timeout = std::chrono::seconds(25));

    // Stores secret bytes as they are (content type application/octet-stream),
    // as another program might; for tests of foreign entries.
    StoreResult<void> write_foreign(std::string_view account, std::string_view bytes);

protected:
    StoreResult<std::string> read_raw(std::string_view account) override;
    StoreResult<void> write_checked(std::string_view account, std::string_view value) override;
    StoreResult<void> remove_entry(std::string_view account) override;

private:
    StoreResult<void> store(std::string_view account, std::string_view bytes, const char* content_type);
    std::chrono::milliseconds timeout_;
};

// Entries in memory, with failures that tests can script.
class MemoryStore final : public CredentialStore {
public:
    // Stores bytes without any check (a foreign entry).
    void put_raw(std::string account, std::string bytes);
    // Every call fails with this error until cleared.
    void fail_with(std::optional<StoreError> error);
    bool contains(std::string_view account) const;
    size_t calls() const;

protected:
    StoreResult<std::string> read_raw(std::string_view account) override;
    StoreResult<void> write_checked(std::string_view account, std::string_view value) override;
    StoreResult<void> remove_entry(std::string_view account) override;

private:
    mutable std::mutex m_;
    std::map<std::string, std::string, std::less<>> entries_;
    std::optional<StoreError> failure_;
    size_t calls_ = 0;
};

// The store in force (the Secret Service unless a test replaced it).
std::shared_ptr<CredentialStore> current_store();

// Replaces the current store for its own lifetime (tests).
class ScopedStore {
public:
    explicit ScopedStore(std::shared_ptr<CredentialStore> store);
    ~ScopedStore();
    ScopedStore(const ScopedStore&) = delete;
    ScopedStore& operator=(const ScopedStore&) = delete;

private:
    std::shared_ptr<CredentialStore> previous_;
};

}  // namespace lumarro::keychain
