/*
 * Starts the loopback media server over a temporary folder and requests files from it as a page
 * would. Access is granted to the lib folder through an AssetScope, and each URL consists of the
 * server's origin, a prefix taken from base_url() and the encoded file path. The test first reads
 * a granted file whole and in part, then varies one element of the request at a time to see it
 * refused.
 */
#include "platform/media_server.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/url_path.hpp"
#include "support/call.hpp"

namespace lumarro::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;
const auto encode = testing::encode_path;

TEST(MediaServer, ServesGrantedFilesWithRangesToThePage) {
    TempDir dir;
    std::string content;
    // The pattern repeats every 251 bytes, which does not divide 1000, so a range served from the
    // wrong offset shows: byte 1000 is 247, while byte 0 is 0.
    for (int i = 0; i < 100000; ++i) content += static_cast<char>(i % 251);
    write_file(dir / "lib/clip.mp4", content);
    write_file(dir / "secret.txt", "secret");
    // The link lies inside the granted folder but leads to a file outside it.
    fs::create_symlink(dir / "secret.txt", dir / "lib/link.mp4");
    AssetScope scope;
    ASSERT_TRUE(scope.allow(dir / "lib", AssetScope::Depth::Recursive));
    MediaServer server(scope, "lumarro://localhost");
    ASSERT_TRUE(server.start());
    std::string base = server.base_url();
    ASSERT_TRUE(base.starts_with("http://127.0.0.1:"));
    // What remains after the origin is the path part, with its leading slash. The client already
    // holds the origin and needs just this.
    std::string prefix = base.substr(server.origin().size());

    httplib::Client client(server.origin());
    auto whole = client.Get(prefix + "/" + encode(dir / "lib/clip.mp4"));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body.size(), content.size());
    EXPECT_TRUE(whole->body == content);
    EXPECT_EQ(whole->get_header_value("Content-Type"), "video/mp4");
    EXPECT_EQ(whole->get_header_value("Access-Control-Allow-Origin"), "lumarro://localhost");

    // Both ends of a byte range are inclusive, so 1000-1999 is 1000 bytes. Content-Range repeats
    // the range and adds the full size.
    auto part = client.Get(prefix + "/" + encode(dir / "lib/clip.mp4"), {{"Range", "bytes=1000-1999"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body.size(), 1000u);
    EXPECT_TRUE(part->body == content.substr(1000, 1000));
    EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 1000-1999/100000");

    // A 404 is given for a missing file inside the granted folder, while a path leading outside it
    // gets 403, also through the link or "..". A wrong or shortened prefix and a foreign Host
    // header are refused too, although the file itself is granted.
    struct Case {
        std::string target;
        httplib::Headers headers;
        int status;
    } cases[] = {
        {prefix + "/" + encode(dir / "secret.txt"), {}, 403},
        {prefix + "/" + encode(dir / "lib/link.mp4"), {}, 403},
        {prefix + "/" + encode(dir / "lib/../secret.txt"), {}, 403},
        {prefix + "/" + encode(dir / "lib/none.mp4"), {}, 404},
        {"/" + std::string(64, '0') + "/" + encode(dir / "lib/clip.mp4"), {}, 403},
        {prefix.substr(0, prefix.size() - 1) + "/" + encode(dir / "lib/clip.mp4"), {}, 403},
        {prefix + "/" + encode(dir / "lib/clip.mp4"), {{"Host", "evil.example:80"}}, 403},
    };
    for (const auto& c : cases) {
        auto r = client.Get(c.target, c.headers);
        ASSERT_TRUE(r) << c.target;
        EXPECT_EQ(r->status, c.status) << c.target;
        // A refusal carries no body; a 404 may have one.
        EXPECT_TRUE(r->body.empty() || r->status == 404) << c.target;
    }
    server.stop();
}

}  // namespace
}  // namespace lumarro::platform
