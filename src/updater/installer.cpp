/*
 * Downloads the offered installer into the workspace's updates folder and later starts it. Both
 * steps begin from last_offer: the download requires the same address, and both compare the file's
 * SHA-256 with the stored digest, so a check must have stored an offer first. Bytes go through a
 * PartFile, which deletes its file on every exit except a successful rename, so the final name
 * appears only after the size, program and digest tests. Installing repeats the digest test on the
 * resolved path, starts the program and then asks the host to exit.
 */
#include "updater/installer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <openssl/evp.h>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "core/utf8.hpp"
#include "json/value.hpp"
#include "library/paths.hpp"
#include "platform/process.hpp"
#include "providers/http.hpp"
#include "updater/check.hpp"

namespace fs = std::filesystem;

namespace lumarro::updater {

namespace {

const char* const kFromWebsite = "This update has to be downloaded from the website.";
const char* const kStalled = "The update download stalled. Check your connection and try again.";
// Also the answer for a path outside the updates folder, a file that can't be read and a lost
// offer; in each case a new check is the way forward.
const char* const kMissing = "The downloaded update is missing. Check for updates again.";

std::string errno_text(int err) { return std::error_code(err, std::generic_category()).message(); }

// "total" is null when the server announced no length, so a listener can't count on a percentage.
void emit_progress(Host& host, uint64_t downloaded, std::optional<uint64_t> total) {
    json::Out payload = json::Out::object();
    payload["downloaded"] = downloaded;
    payload["total"] = total ? json::Out(*total) : json::Out(nullptr);
    host.emit("update://progress", payload);
}

// The ".part" file of a download: written as the body arrives, removed
// again unless it was renamed into place.
class PartFile {
public:
    explicit PartFile(fs::path path) : path_(std::move(path)) {}
    // Runs on every return from download_update, which therefore needs no cleanup of its own.
    // created_ limits the removal to a file that open() really opened.
    ~PartFile() {
        if (fd_ >= 0) ::close(fd_);
        if (created_ && !kept_) {
            std::error_code ec;
            fs::remove(path_, ec);
        }
    }
    const fs::path& path() const { return path_; }

    Status open() {
        // O_TRUNC empties a leftover of the same name, O_NOFOLLOW makes the open fail if that name
        // is a symbolic link, and O_CLOEXEC keeps the descriptor out of started programs.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) return fail(fmt::format("Couldn't save the update: {}", errno_text(errno)));
        created_ = true;
        return {};
    }

    Status write(std::string_view data) {
        // Collected across calls because the first chunk may be shorter than four bytes: chunks of
        // 1 and 10 bytes add 1 and then 3. It has to happen before the loop, which consumes data.
        if (head_.size() < 4) head_.append(data.substr(0, 4 - head_.size()));
        while (!data.empty()) {
            // write may take fewer bytes than asked, so the loop continues with the rest; an
            // interrupted call is repeated.
            ssize_t n = ::write(fd_, data.data(), data.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail(fmt::format("Couldn't save the update: {}", errno_text(errno)));
            }
            data.remove_prefix(static_cast<size_t>(n));
        }
        return {};
    }

    Status close() {
        if (fd_ < 0) return {};
        int fd = fd_;
        // Cleared before closing, so the destructor can't close the same descriptor number again
        // after it may have been reused.
        fd_ = -1;
        if (::fsync(fd) != 0 || ::close(fd) != 0)
            return fail(fmt::format("Couldn't save the update: {}", errno_text(errno)));
        return {};
    }

    // The first bytes written.
    const std::string& head() const { return head_; }

    // Both names are in the same folder, so the rename replaces the target in one step and no
    // half-written installer is seen under the final name. After a failure kept_ stays false and
    // the destructor removes the part file.
    Status rename_to(const fs::path& destination) {
        std::error_code ec;
        fs::rename(path_, destination, ec);
        if (ec) return fail(fmt::format("Couldn't save the update: {}", ec.message()));
        kept_ = true;
        return {};
    }

private:
    fs::path path_;
    int fd_ = -1;
    bool created_ = false;
    bool kept_ = false;
    std::string head_;
};

// A Linux program: an ELF file or a script with an interpreter line.
bool looks_like_program(std::string_view head) {
    // The literal is split because a hex escape takes in all the hex digits that follow, and "E"
    // is one.
    return head.starts_with(
               "\x7f"
               "ELF") ||
           head.starts_with("#!");
}

// Removes every entry of the updates folder except the one named `keep`.
void clear_updates_folder(const fs::path& dir, const std::string& keep) {
    // Errors are ignored: a leftover that can't be removed, such as a folder with content, doesn't
    // stop the download. An old ".part" file goes too, since its name differs from `keep`.
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (utf8_lossy(it->path().filename().string()) == keep) continue;
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

std::string mismatch_sentence(std::string_view then) {
    return fmt::format("The downloaded update didn't match its published checksum, so it was removed. {}", then);
}

}  // namespace

// Dropping other characters keeps path separators out of the name: "1.2/b 3" gives
// "Lumarro-1.2b3-setup.run". The test against 0x80 is needed because isalnum depends on the
// locale.
std::string installer_file_name(std::string_view version) {
    std::string kept;
    for (char c : version)
        if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80)
            kept += c;
        else if (c == '-' || c == '.')
            kept += c;
    return fmt::format("Lumarro-{}-setup{}", kept, kInstallerEnding);
}

// Reads in 64 KiB pieces, so memory use doesn't grow with the file. A read error is only noted in
// the loop and returned after the descriptor and the digest context have been released.
Result<std::string> file_sha256(const fs::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(errno_text(errno));
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    std::string buffer(1 << 16, '\0');
    std::optional<std::string> error;
    while (true) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno_text(errno);
        if (n <= 0) break;
        EVP_DigestUpdate(ctx, buffer.data(), static_cast<size_t>(n));
    }
    ::close(fd);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx, digest, &len);
    EVP_MD_CTX_free(ctx);
    if (error) return fail(*error);
    std::string hex;
    for (unsigned i = 0; i < len; ++i) hex += fmt::format("{:02x}", digest[i]);
    return hex;
}

Result<fs::path> download_update(Host& host, const std::string& url, std::string_view version,
                                 const DownloadLimits& limits) {
    // Only the installer the last check offered, with its digest.
    auto offer = last_offer();
    // The installer test is repeated because the offer comes from a file on disk, not straight
    // from the check.
    if (!offer || offer->url != url || !is_installer_url(url)) return fail(kFromWebsite);

    const fs::path dir = LUM_TRY(workspace_dir("updates"));
    const std::string name = installer_file_name(version);
    fs::path installer = dir / name;
    clear_updates_folder(dir, name);

    std::error_code ec;
    // symlink_status doesn't follow links, so a link under the installer's name is never reused;
    // it is removed below like an empty or outdated file.
    if (fs::is_regular_file(fs::symlink_status(installer, ec)) && fs::file_size(installer, ec) > 0 && !ec) {
        auto digest = file_sha256(installer);
        if (digest && *digest == offer->sha256) return installer;
    }
    fs::remove(installer, ec);  // anything else of that name is fetched again

    http::ClientOptions options;
    options.connect_timeout = limits.connect;
    auto client = http::Client::build(options);
    if (!client) return fail(fmt::format("http client error: {}", client.error()));

    PartFile part(dir / (name + ".part"));
    // The handlers can only answer false to stop the stream, so they leave the reason here for the
    // code after it.
    std::optional<std::string> refusal;
    std::optional<uint64_t> total;
    uint64_t received = 0, reported = 0;
    const std::string too_large =
        fmt::format("The update is larger than {} MiB, more than any installer. Download it from the website instead.",
                    limits.cap / (1024 * 1024));
    http::StreamHandlers handlers;
    handlers.head_timeout = limits.stall;
    handlers.chunk_timeout = limits.stall;
    handlers.on_head = [&](const http::Response& head) {
        if (!head.success()) {
            refusal = fmt::format("Couldn't download the update: the server answered {}.",
                                  http::status_with_reason(head.status));
            return false;
        }
        total = head.content_length();
        // An announced length over the cap is refused before a file is created. on_chunk counts as
        // well, since the length may be missing or wrong.
        if (total && *total > limits.cap) {
            refusal = too_large;
            return false;
        }
        if (auto s = part.open(); !s) {
            refusal = s.error();
            return false;
        }
        return true;
    };
    handlers.on_chunk = [&](std::string_view chunk) {
        received += chunk.size();
        if (received > limits.cap) {
            refusal = too_large;
            return false;
        }
        if (auto s = part.write(chunk); !s) {
            refusal = s.error();
            return false;
        }
        // With chunks of 100 KiB the events come at 300 and 600 KiB: counting restarts from the
        // last reported amount, not from multiples of the step.
        if (received - reported >= kProgressStep) {
            reported = received;
            emit_progress(host, received, total);
        }
        return true;
    };

    auto answer = client->stream(http::Request::get(url), handlers);
    // Checked before the stream's own result, so the user reads why a handler stopped it and not a
    // general transfer error.
    if (refusal) return fail(*refusal);
    if (!answer) {
        const http::Error& e = answer.error();
        if (e.kind == http::ErrorKind::Stalled || e.kind == http::ErrorKind::HeadTimeout) return fail(kStalled);
        if (e.after_head) return fail(fmt::format("The update download failed: {}", e.text));
        return fail(fmt::format("Couldn't download the update: {}", e.text));
    }
    // Sent even if the last chunk was just reported, so listeners see the final count. The file
    // hasn't been accepted yet at this point.
    emit_progress(host, received, total);
    if (total && *total != received) return fail("The update download was cut short. Try again.");
    // An empty body ends here too, because its head is empty.
    if (!looks_like_program(part.head()))
        return fail("The update link doesn't point to a Linux installer. Download it from the website instead.");
    // Closed before hashing, so a write error that shows up late is reported and the digest is
    // taken from the file as stored.
    LUM_CHECK(part.close());

    auto digest = file_sha256(part.path());
    if (!digest) return fail(fmt::format("Couldn't save the update: {}", digest.error()));
    if (*digest != offer->sha256) return fail(mismatch_sentence("Try again, or download it from the website."));
    LUM_CHECK(part.rename_to(installer));
    return installer;
}

Status install_update(Host& host, RenderState& render, const std::string& path) {
    // A successful install ends the application, which would cut a running render short.
    if (render.running()) return fail("A video is rendering. The update can be installed once it finishes.");
    const fs::path dir = LUM_TRY(workspace_dir("updates"));

    // The path as the system resolves it ("..", links) must be a regular
    // file directly inside the updates folder.
    std::error_code ec, dir_ec;
    const fs::path real = fs::canonical(fs::path(path), ec);
    const fs::path real_dir = fs::canonical(dir, dir_ec);
    // canonical fails for a path that doesn't exist. Comparing the parent exactly also refuses
    // files in subfolders of the updates folder.
    if (ec || dir_ec || real.parent_path() != real_dir || !fs::is_regular_file(fs::symlink_status(real, ec)))
        return fail(kMissing);

    // The file must still be the one the check announced.
    auto offer = last_offer();
    if (!offer) return fail(kMissing);
    auto digest = file_sha256(real);
    if (!digest) return fail(kMissing);
    if (*digest != offer->sha256) {
        // Removed so that the next download can't find it and has to fetch the file again.
        fs::remove(real, ec);
        return fail(mismatch_sentence("Check for updates again."));
    }

    // The part file was created with mode 0600, so the owner's execute right has to be added
    // before the start.
    fs::permissions(real, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (auto started = platform::start_detached(real, {"/P", "/R"}); !started)
        return fail(fmt::format("Couldn't start the installer: {}", started.error()));
    // Reached only after the installer has started; a failed start leaves the application running.
    host.exit(0);
    return {};
}

}  // namespace lumarro::updater
