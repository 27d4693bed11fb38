/*
 * Serves single files over HTTP GET at /<token>/<path>. start() registers the handler, binds a
 * port and runs the accept loop on thread_. A request must pass the token and Host checks and then
 * scope_.resolve before its file is opened and streamed in pieces. The handler reads token_,
 * port_, page_origin_ and scope_ without a lock, so none of them may change while the server
 * listens.
 */
#include "platform/media_server.hpp"

#include <fcntl.h>
#include <httplib.h>
#include <openssl/crypto.h>
#include <unistd.h>

#include <fmt/format.h>
#include <cerrno>

#include "platform/embedded_assets.hpp"
#include "platform/scheme_handler.hpp"

namespace lumarro::platform {

namespace fs = std::filesystem;

// Only a reference to scope is kept, so it must outlive this object.
MediaServer::MediaServer(const AssetScope& scope, std::string page_origin)
    : scope_(scope), page_origin_(std::move(page_origin)), token_(new_invoke_key()) {}

MediaServer::~MediaServer() { stop(); }

std::string MediaServer::origin() const { return fmt::format("http://127.0.0.1:{}", port_); }

std::string MediaServer::base_url() const { return origin() + "/" + token_; }

Status MediaServer::start() {
    server_ = std::make_unique<httplib::Server>();
    server_->Get(R"(/([0-9a-f]+)(/.+))", [this](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Access-Control-Allow-Origin", page_origin_);
        res.set_header("Cache-Control", "no-cache");
        // Lengths are compared first because CRYPTO_memcmp reads token_.size() bytes from both
        // sides.
        const std::string token = req.matches[1];
        // The token keeps other local programs and web pages out; the host
        // check keeps out pages that rebind a name of theirs to 127.0.0.1.
        if (token.size() != token_.size() || CRYPTO_memcmp(token.data(), token_.data(), token_.size()) != 0 ||
            req.get_header_value("Host") != fmt::format("127.0.0.1:{}", port_)) {
            res.status = 403;
            return;
        }
        fs::path requested = std::string(req.matches[2]);
        auto real = scope_.resolve(requested);
        if (!real) {
            std::error_code ec;
            // A 404 is given only inside the granted paths, so a 403 elsewhere does not tell
            // whether a file exists. A dangling link counts as existing here and gives 403.
            res.status =
                scope_.covers_lexically(requested) && !fs::exists(fs::symlink_status(requested, ec)) ? 404 : 403;
            return;
        }
        std::error_code ec;
        uint64_t size = fs::file_size(*real, ec);
        int fd = ::open(real->c_str(), O_RDONLY | O_CLOEXEC);
        if (ec || fd < 0) {
            if (fd >= 0) ::close(fd);
            res.status = 404;
            return;
        }
        // The server cuts the requested range out of the provided content.
        res.set_content_provider(
            static_cast<size_t>(size), std::string(mime_for_path(real->string())),
            [fd](size_t offset, size_t length, httplib::DataSink& sink) {
                char buf[64 * 1024];
                while (length > 0) {
                    ssize_t n = pread(fd, buf, std::min(length, sizeof buf), static_cast<off_t>(offset));
                    if (n < 0 && errno == EINTR) continue;
                    // Zero means the file has shrunk since its size was taken; false ends the
                    // transfer.
                    if (n <= 0) return false;
                    if (!sink.write(buf, static_cast<size_t>(n))) return false;
                    // With full reads, 150000 bytes go out as 65536, 65536 and 18928.
                    offset += static_cast<size_t>(n);
                    length -= static_cast<size_t>(n);
                }
                return true;
            },
            [fd](bool) { ::close(fd); });
    });
    // Bound before the thread starts, so port_ is set when a handler compares it with Host.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return fail("the media server could not listen on the loopback interface");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    return {};
}

void MediaServer::stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace lumarro::platform
