#pragma once
// Granted files for the page's <video> and <audio> elements. WebKitGTK hands
// media addresses to GStreamer, which cannot read the window's own lumarro://
// scheme, so media is served from a loopback HTTP origin instead: only on
// 127.0.0.1, only under this run's secret token, only files that the asset
// grants allow, with byte ranges for seeking, and readable by our page
// without tainting its canvases.

#include <memory>
#include <string>
#include <thread>

#include "core/result.hpp"
#include "platform/asset_scope.hpp"

namespace httplib {
class Server;
}

namespace lumarro::platform {

class MediaServer {
public:
    MediaServer(const AssetScope& scope, std::string page_origin);
    ~MediaServer();
    MediaServer(const MediaServer&) = delete;
    MediaServer& operator=(const MediaServer&) = delete;

    // Listens on a free loopback port.
    Status start();
    void stop();

    // "http://127.0.0.1:<port>" once started.
    std::string origin() const;
    // The address prefix of a file: origin, "/" and the token; the file's
    // percent-encoded absolute path follows after another "/".
    std::string base_url() const;

private:
    const AssetScope& scope_;
    std::string page_origin_;
    std::string token_;
    int port_ = 0;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
};

}  // namespace lumarro::platform
