// The desktop drop's URI list turned into the local files it names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/dropped_files.hpp"

namespace lumarro::platform {
namespace {

namespace fs = std::filesystem;

// Each case feeds one whole list and compares the full result in order, so a skipped line must
// leave no empty entry behind. Percent escapes are decoded to raw bytes: %C3%A9 becomes the two
// UTF-8 bytes of é. Lines may end in CRLF, in a bare LF or with the text itself.
TEST(DroppedFiles, OnlyLocalFileUrisBecomePaths) {
    struct Case {
        std::string list;
        std::vector<std::string> want;
    } cases[] = {
        {"file:///home/u/My%20Music/song%201.mp3\r\n", {"/home/u/My Music/song 1.mp3"}},
        {"file:///a.png\r\nfile:///b.wav", {"/a.png", "/b.wav"}},
        {"file:///a.png\nfile:///b.wav\n", {"/a.png", "/b.wav"}},
        {"file://localhost/tmp/x.mp4\r\n", {"/tmp/x.mp4"}},
        {"file:///caf%C3%A9.jpg\r\n", {"/caf\xc3\xa9.jpg"}},
        // Comments, blank lines, other schemes, other machines and broken escapes are skipped.
        {"# dragged from a browser\r\nhttps://example.com/a.png\r\n\r\nfile:///ok.png\r\n", {"/ok.png"}},
        {"smb://server/share/a.png\r\nftp://h/a.png\r\n", {}},
        {"file://other-host/tmp/a.png\r\n", {}},
        {"file:///bad%zzname.png\r\nfile:///relative%2F..%00x\r\n", {}},
        {"/not/a/uri.png\r\n", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(paths_from_uri_list(c.list), c.want) << c.list;
}

// Unlike the case table above, which needs no such files on disk, this test builds a real folder,
// because dropped_files also looks at what each path is.
TEST(DroppedFiles, OnlyRegularFilesAreHandedOn) {
    fs::path dir = fs::temp_directory_path() / "lumarro-dropped-files-test";
    fs::remove_all(dir);
    fs::create_directories(dir / "a folder");
    fs::path file = dir / "take one.wav";
    std::ofstream(file) << "RIFF";
    // The link points to a regular file, so it counts as one, and it comes back under its own path
    // instead of its target's.
    fs::create_symlink(file, dir / "link.wav");
    std::string list = "file://" + dir.string() + "/take%20one.wav\r\n" + "file://" + dir.string() + "/a%20folder\r\n" +
                       "file://" + dir.string() + "/missing.wav\r\n" + "file://" + dir.string() + "/link.wav\r\n";
    // Four URIs go in and two paths come out: the folder and the missing file are left out, and
    // the rest keep their order.
    EXPECT_EQ(dropped_files(list), (std::vector<std::string>{file.string(), (dir / "link.wav").string()}));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace lumarro::platform
