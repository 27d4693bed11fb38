/*
 * Keeps secrets under account names, either in the Secret Service through libsecret or in a map in
 * memory. The public read and write check the text (UTF-8 on the way out, length on the way in)
 * around the backend's read_raw and write_checked; remove passes straight to remove_entry. Every
 * libsecret operation runs beside a Call, whose watchdog thread cancels it at the time-out and
 * whose failure() turns the outcome into a StoreError. The store in use is a mutex-guarded global,
 * created on first request and replaced for a while by a ScopedStore.
 */
#include "keychain/credential_store.hpp"

#include <libsecret/secret.h>
#include <string.h>

#include <fmt/format.h>
#include <condition_variable>
#include <thread>

#include "core/identity.hpp"

namespace lumarro::keychain {

StoreError no_entry_error() { return {StoreErrorKind::NoEntry, "No matching entry found in secure storage"}; }

StoreError platform_failure(std::string_view detail) {
    return {StoreErrorKind::PlatformFailure, fmt::format("Platform secure storage failure: {}", detail)};
}

StoreError no_access(std::string_view detail) {
    return {StoreErrorKind::NoAccess, fmt::format("Couldn't access platform secure storage: {}", detail)};
}

StoreError bad_encoding_error() { return {StoreErrorKind::BadEncoding, "Data is not UTF-8 encoded"}; }

StoreError too_long_error() {
    return {StoreErrorKind::TooLong, fmt::format("Attribute '{}' is longer than platform limit of {} chars",
                                                 "password encoded as UTF-16", kMaxSecretUtf16Bytes)};
}

// Counts from the lead bytes without converting: "a", "€" (three bytes) and an emoji of four bytes
// give 1 + 1 + 2 = 4 units, so 8 bytes. The input is taken to be UTF-8 and is not checked here.
size_t utf16_bytes(std::string_view utf8) {
    size_t units = 0;
    for (char ch : utf8) {
        auto c = static_cast<unsigned char>(ch);
        if ((c & 0xc0) == 0x80) continue;  // continuation byte
        units += (c >= 0xf0) ? 2 : 1;      // four-byte sequences need a surrogate pair
    }
    return units * 2;
}

void wipe(std::string& secret) {
    // explicit_bzero, because the compiler may drop a plain memset on memory that is not read
    // again. It must come before clear(), which sets size() to 0.
    if (!secret.empty()) explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

StoreResult<std::string> CredentialStore::read(std::string_view account) {
    auto raw = read_raw(account);
    if (!raw) return raw;
    // g_utf8_validate_len also refuses zero bytes, so a value with an embedded NUL ends as
    // BadEncoding too.
    if (!g_utf8_validate_len(raw->data(), raw->size(), nullptr)) {
        wipe(*raw);
        return std::unexpected(bad_encoding_error());
    }
    return raw;
}

StoreResult<void> CredentialStore::write(std::string_view account, std::string_view value) {
    // Checked before the backend is touched, so a refused value leaves the existing entry as it
    // was. A value of exactly the limit passes.
    if (utf16_bytes(value) > kMaxSecretUtf16Bytes) return std::unexpected(too_long_error());
    return write_checked(account, value);
}

StoreResult<void> CredentialStore::remove(std::string_view account) { return remove_entry(account); }

// ---------------------------------------------------------------- Secret Service

namespace {

// With SECRET_SCHEMA_NONE the schema's name takes part in matching, so items that other schemas
// store under the same account are not found.
const SecretSchema* schema() {
    static const SecretSchema s = {
        "com.lumarro.app",
        SECRET_SCHEMA_NONE,
        {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &s;
}
// Entries are matched by the name above, so the two spellings must not drift apart.
static_assert(kIdentifier == "com.lumarro.app");

// Cancels a store call that takes longer than its time-out, from a thread of
// its own (the call itself blocks in libsecret's private main loop).
class Watchdog {
public:
    Watchdog(GCancellable* cancellable, std::chrono::milliseconds timeout) : cancellable_(cancellable) {
        // Started in the body, once the mutex, the condition variable and the flags exist. The
        // cancellable is borrowed and must outlive the thread.
        thread_ = std::thread([this, timeout] {
            std::unique_lock lock(m_);
            // The predicate covers spurious wake-ups and a finish() that comes before the wait
            // begins.
            if (!cv_.wait_for(lock, timeout, [&] { return done_; })) {
                fired_ = true;
                g_cancellable_cancel(cancellable_);
            }
        });
    }
    ~Watchdog() { finish(); }
    // Stops the watch; true when the time-out had already fired.
    bool finish() {
        {
            std::lock_guard lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        // A second finish() finds nothing to join and returns the same answer. After the join no
        // other thread writes fired_, so it is read without the lock.
        if (thread_.joinable()) thread_.join();
        return fired_;
    }

private:
    GCancellable* cancellable_;
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;
};

// One call into libsecret with a cancellable and a time-out.
class Call {
public:
    // The time-out runs from here, so a Call is made just before the libsecret function it guards.
    explicit Call(std::chrono::milliseconds timeout)
        : timeout_(timeout), cancellable_(g_cancellable_new()), watchdog_(cancellable_, timeout) {}
    ~Call() {
        // The thread must have ended before the unref below, or it could cancel a freed object;
        // the member's own destructor would run too late.
        watchdog_.finish();
        if (error_) g_error_free(error_);
        g_object_unref(cancellable_);
    }

    GCancellable* cancellable() { return cancellable_; }
    GError** error() { return &error_; }

    // The failure of the call, once it has returned.
    std::optional<StoreError> failure() {
        // The time-out outranks error_, which would merely report a cancellation. The seconds in
        // the message are truncated: 2500 ms reads as 2 s.
        bool timed_out = watchdog_.finish();
        if (timed_out)
            return no_access(fmt::format("the Secret Service did not answer within {} s",
                                         std::chrono::duration_cast<std::chrono::seconds>(timeout_).count()));
        if (!error_) return std::nullopt;
        std::string message = error_->message ? error_->message : "unknown error";
        if (error_->domain == SECRET_ERROR) return platform_failure(message);
        // D-Bus and I/O failures: no session bus, no Secret Service on it, ...
        return no_access(message);
    }

private:
    std::chrono::milliseconds timeout_;
    GCancellable* cancellable_;
    GError* error_ = nullptr;
    Watchdog watchdog_;
};

std::string label_for(std::string_view account) { return fmt::format("Lumarro: {}", account); }

}  // namespace

SecretServiceStore::SecretServiceStore(std::chrono::milliseconds timeout) : timeout_(timeout) {}

StoreResult<std::string> SecretServiceStore::read_raw(std::string_view account) {
    std::string name(account);
    Call call(timeout_);
    SecretValue* value = secret_password_lookup_binary_sync(schema(), call.cancellable(), call.error(), "account",
                                                            name.c_str(), nullptr);
    // Asked before the null test, because a null value means either an error or no match. A value
    // that arrives although the watchdog fired is released and dropped.
    if (auto f = call.failure()) {
        if (value) secret_value_unref(value);
        return std::unexpected(*f);
    }
    if (!value) return std::unexpected(no_entry_error());
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::string out(bytes, length);
    secret_value_unref(value);  // libsecret clears its own copy
    return out;
}

StoreResult<void> SecretServiceStore::store(std::string_view account, std::string_view bytes,
                                            const char* content_type) {
    std::string name(account);
    std::string label = label_for(account);
    // The value goes into libsecret's own memory, which it clears on release.
    SecretValue* secret = secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), content_type);
    Call call(timeout_);
    // The result is not needed, as errors arrive through call.error(). An item with the same
    // account is updated, not duplicated.
    secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret, call.cancellable(),
                                      call.error(), "account", name.c_str(), nullptr);
    secret_value_unref(secret);
    if (auto f = call.failure()) return std::unexpected(*f);
    return {};
}

StoreResult<void> SecretServiceStore::write_checked(std::string_view account, std::string_view value) {
    return store(account, value, "text/plain");
}

// Goes round write() and its length limit. Bytes that are not UTF-8 are stored, and read() then
// answers BadEncoding.
StoreResult<void> SecretServiceStore::write_foreign(std::string_view account, std::string_view bytes) {
    return store(account, bytes, "application/octet-stream");
}

StoreResult<void> SecretServiceStore::remove_entry(std::string_view account) {
    std::string name(account);
    Call call(timeout_);
    gboolean removed =
        secret_password_clear_sync(schema(), call.cancellable(), call.error(), "account", name.c_str(), nullptr);
    // FALSE stands for an error as well as for nothing removed, so the error is ruled out first.
    if (auto f = call.failure()) return std::unexpected(*f);
    if (!removed) return std::unexpected(no_entry_error());
    return {};
}

// ---------------------------------------------------------------- memory

void MemoryStore::put_raw(std::string account, std::string bytes) {
    std::lock_guard lock(m_);
    entries_[std::move(account)] = std::move(bytes);
}

void MemoryStore::fail_with(std::optional<StoreError> error) {
    // The failure holds for all later reads, writes and removals until this is called with
    // nullopt; put_raw and contains ignore it.
    std::lock_guard lock(m_);
    failure_ = std::move(error);
}

bool MemoryStore::contains(std::string_view account) const {
    std::lock_guard lock(m_);
    return entries_.find(account) != entries_.end();
}

size_t MemoryStore::calls() const {
    std::lock_guard lock(m_);
    return calls_;
}

StoreResult<std::string> MemoryStore::read_raw(std::string_view account) {
    std::lock_guard lock(m_);
    // Counted before the failure test, so refused calls count too. A value that write() finds too
    // long does not get this far.
    ++calls_;
    if (failure_) return std::unexpected(*failure_);
    auto it = entries_.find(account);
    if (it == entries_.end()) return std::unexpected(no_entry_error());
    return it->second;
}

StoreResult<void> MemoryStore::write_checked(std::string_view account, std::string_view value) {
    std::lock_guard lock(m_);
    ++calls_;
    if (failure_) return std::unexpected(*failure_);
    auto it = entries_.find(account);
    // Wiped first, since the assignment below would free or reuse the old buffer without clearing
    // it.
    if (it != entries_.end()) wipe(it->second);
    entries_[std::string(account)] = std::string(value);
    return {};
}

StoreResult<void> MemoryStore::remove_entry(std::string_view account) {
    std::lock_guard lock(m_);
    ++calls_;
    if (failure_) return std::unexpected(*failure_);
    auto it = entries_.find(account);
    if (it == entries_.end()) return std::unexpected(no_entry_error());
    wipe(it->second);
    entries_.erase(it);
    return {};
}

// ---------------------------------------------------------------- the current store

namespace {
std::mutex g_store_mutex;
std::shared_ptr<CredentialStore> g_store;
}  // namespace

std::shared_ptr<CredentialStore> current_store() {
    std::lock_guard lock(g_store_mutex);
    if (!g_store) g_store = std::make_shared<SecretServiceStore>();
    // The caller gets a share of its own, so the store stays alive even if a ScopedStore replaces
    // it meanwhile.
    return g_store;
}

ScopedStore::ScopedStore(std::shared_ptr<CredentialStore> store) {
    std::lock_guard lock(g_store_mutex);
    // May be null when no store was requested yet; putting null back lets current_store() create
    // one later. Nested scopes must end in reverse order, or an inner one brings back a store
    // whose scope is over.
    previous_ = std::move(g_store);
    g_store = std::move(store);
}

ScopedStore::~ScopedStore() {
    std::lock_guard lock(g_store_mutex);
    g_store = std::move(previous_);
}

}  // namespace lumarro::keychain
