// Storing a generated picture: data URLs and downloads, the type from the
// bytes, refusal of bytes that are not a picture (the older picture stays),
// and pruning that removes only the item's own older files.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <filesystem>
#include <set>

#include "fakes/fake_server.hpp"
#include "library/paths.hpp"
#include "providers/images/store.hpp"
#include "support/pictures.hpp"
#include "support/setup_app.hpp"

namespace fs = std::filesystem;

namespace lumarro::images {
namespace {

using fakes::FakeServer;
using fakes::Reply;
using testing::write_file;

// Encodes test bytes for a data URL. Base64 turns each started group of three bytes into four
// characters, so 4 bytes need 4 * ((4 + 2) / 3) = 8.
std::string base64(std::string_view bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    // EVP_EncodeBlock also writes a closing NUL that its result does not count. The buffer has no
    // extra room for it, so it lands on the string's own terminator, which may be overwritten with
    // NUL.
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// Lists bare names, subdirectories included. The error_code form makes a directory that cannot be
// opened give an empty set instead of an exception.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.insert(e.path().filename().string());
    return out;
}

TEST(PictureBytes, Base64IsReadStrictly) {
    EXPECT_EQ(*decode_base64(""), "");
    EXPECT_EQ(*decode_base64("TWFu"), "Man");
    EXPECT_EQ(*decode_base64("TWE="), "Ma");
    EXPECT_EQ(*decode_base64("TQ=="), "M");
    // Each text breaks one strict rule. "TR==" has valid letters, but R is 17 (010001) and its low
    // four bits, which no output byte uses, are not zero; "TQ==" passes because Q is 16 (010000).
    // "T===" carries six bits, less than one byte.
    for (const char* bad : {"TWF", "TW=u", "TWE", "TR==", "TWF=", "T===", "TW\nu", "TWE=TWFu", "====", "TQ=A"})
        EXPECT_FALSE(decode_base64(bad)) << bad;
    EXPECT_EQ(answer_bytes("data:image/png;base64").error(), "malformed data URL");
    EXPECT_TRUE(answer_bytes("data:image/png;base64,!!").error().starts_with("failed to decode image data: "));
    // One character over the limit. The letters themselves are valid base64, so the answer must be
    // the size message and not a decoding error.
    EXPECT_EQ(answer_bytes("data:image/png;base64," + std::string(kMaxDataUrlPayload + 1, 'A')).error(),
              "the generated image is too large to use");
    // What lies after a second comma is not part of the payload.
    EXPECT_EQ(*answer_bytes("data:x,TWFu,rest"), "Man");
    // Only web addresses may be fetched; a local path or another scheme gets this fixed sentence.
    for (const char* address : {"file:///etc/passwd", "ftp://example.com/a.png", "/tmp/a.png", "javascript:x"})
        EXPECT_EQ(answer_bytes(address).error(),
                  "download failed: the image service named a picture address that is not a web address")
            << address;
}

TEST(PictureBytes, OnlyPicturesArePictures) {
    // The extension given to picture_bytes chooses the encoding, while check_picture sees only the
    // bytes and names the type without a dot.
    EXPECT_EQ(*check_picture(testing::picture_bytes(4, 3, {10, 20, 30}, ".png")), "png");
    EXPECT_EQ(*check_picture(testing::picture_bytes(4, 3, {10, 20, 30}, ".jpg")), "jpg");
    EXPECT_EQ(*check_picture(testing::picture_bytes(4, 3, {10, 20, 30}, ".webp")), "webp");
    EXPECT_EQ(*check_picture(testing::picture_bytes(4, 3, {10, 20, 30}, ".gif")), "gif");
    const std::string not_pictures[] = {"", "<html>Service unavailable</html>", "RIFF\x10\0\0\0WAVEfmt ",
                                        "{\"error\":1}"};
    for (const auto& bytes : not_pictures)
        EXPECT_EQ(check_picture(bytes).error(), "the image service sent something that is not a picture") << bytes;
    // The right signature but nothing a decoder can read.
    auto broken = check_picture(std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'z'));
    // The assertion ends the test here if a value came back, since error() may only be read on a
    // failed result.
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().starts_with("the image service sent a damaged picture: ")) << broken.error();
}

// Runs each damaged picture through check_picture alone and then through the whole save, expecting
// the same sentence from both.
TEST(PictureBytes, PicturesThatCannotBeDecodedWholeAreRefused) {
    using testing::huge_claim_png;
    ASSERT_EQ(huge_claim_png().size(), 74u);
    // Cutting the encoded file in half keeps its opening signature, so the type is still
    // recognised and the refusal has to come from decoding. That is why the expected message says
    // "damaged" and not "not a picture".
    std::string whole = testing::picture_bytes(64, 48, {10, 200, 30}, ".png");
    std::string jpeg = testing::picture_bytes(64, 48, {10, 200, 30}, ".jpg");
    const std::pair<const char*, std::string> cases[] = {
        {"60000 x 60000 claimed in 74 bytes", huge_claim_png()},
        {"truncated PNG", whole.substr(0, whole.size() / 2)},
        {"truncated JPEG", jpeg.substr(0, jpeg.size() / 2)},
    };
    testing::SetUpApp app;
    fs::path visuals = *project_subdir("p1", "visuals");
    // The name has the item's own pattern, "s1_" and digits, which a successful save would prune.
    // Its survival therefore shows that a refused save stops before pruning.
    const fs::path older = visuals / "s1_1700000000000.png";
    write_file(older, whole);
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        auto checked = check_picture(bytes);
        ASSERT_FALSE(checked);
        EXPECT_TRUE(checked.error().starts_with("the image service sent a damaged picture: ")) << checked.error();
        // Stored as a service's answer: refused, and the older picture stays.
        auto saved = save_generated_image("p1", "s1", "replicate", "data:image/png;base64," + base64(bytes));
        EXPECT_EQ(saved.error(), checked.error());
        // Comparing the full set also catches a new or half-written file left in the directory.
        EXPECT_EQ(names_in(visuals), std::set<std::string>{older.filename().string()});
    }
}

// The steps build on each other: the first save creates the picture that the later refused and
// cancelled saves must leave in place.
TEST(SaveGeneratedImage, StoresByTheBytesTypeAndPrunesOnlyTheItemsOwnFiles) {
    testing::SetUpApp app;
    fs::path visuals = *project_subdir("p1", "visuals");
    // Of these names only "s1_1700000000000.png" and "s1.jpg" belong to item "s1" as pictures. The
    // others differ in one respect each: a video, a double underscore, the longer id "s10", and
    // extra text after the digits.
    for (const char* name : {"s1_1700000000000.png", "s1.jpg", "s1_hook.mp4", "s1__shot2_1700000000000.png",
                             "s10_1700000000000.png", "s1_1700000000000_x.png"})
        write_file(visuals / name, "old");
    // A directory whose name fits the pattern has to stay, because pruning removes files only.
    fs::create_directories(visuals / "s1_1700000000001.png");

    // JPEG bytes are sent under an image/png label, so the stored ".jpg" proves that the label is
    // ignored.
    std::string jpeg = testing::picture_bytes(8, 6, {200, 10, 10}, ".jpg");
    auto asset = save_generated_image("p1", "s1", "replicate", "data:image/png;base64," + base64(jpeg));
    ASSERT_TRUE(asset) << asset.error();
    EXPECT_EQ(asset->kind, "image");
    EXPECT_EQ(asset->source, "replicate");
    EXPECT_FALSE(asset->attribution || asset->license || asset->source_url);
    fs::path stored = asset->path;
    EXPECT_EQ(stored.parent_path(), visuals);
    EXPECT_EQ(stored.extension(), ".jpg");
    EXPECT_EQ(testing::read_file(stored), jpeg);
    EXPECT_EQ(names_in(visuals),
              (std::set<std::string>{stored.filename().string(), "s1_hook.mp4", "s1__shot2_1700000000000.png",
                                     "s10_1700000000000.png", "s1_1700000000000_x.png", "s1_1700000000001.png"}));

    // An error page instead of a picture: refused, and the picture stays.
    FakeServer fake;
    // Status 200 makes the download itself succeed, which leaves the content check as the only
    // reason to refuse.
    fake.on("GET", "/out.png", {Reply::text(200, "<html>upstream error</html>")});
    auto refused = save_generated_image("p1", "s1", "replicate", fake.url("/out.png"));
    EXPECT_EQ(refused.error(), "the image service sent something that is not a picture");
    EXPECT_TRUE(fs::exists(stored));
    // Still the new picture, the four seeded files that survived and the directory: six names, so
    // the refused answer added nothing.
    EXPECT_EQ(names_in(visuals).size(), 6u);

    // A download that is refused keeps the service's sentence.
    fake.on("GET", "/gone.png", {Reply::text(404, "")});
    EXPECT_EQ(save_generated_image("p1", "s1", "replicate", fake.url("/gone.png")).error(), "download returned 404");

    // A media id with spaces and letters outside ASCII gets "_" in their places.
    std::string png = testing::picture_bytes(4, 4, {1, 2, 3}, ".png");
    fake.on("GET", "/ok", {Reply::text(200, png)});
    // The accented letter takes two bytes in UTF-8 but becomes a single "_", giving "sc_ne_4_".
    // The address "/ok" has no extension, so ".png" can come only from the bytes.
    auto odd = save_generated_image("p1", "scène 4", "runware", fake.url("/ok"));
    ASSERT_TRUE(odd) << odd.error();
    EXPECT_TRUE(fs::path(odd->path).filename().string().starts_with("sc_ne_4_")) << odd->path;
    EXPECT_EQ(fs::path(odd->path).extension(), ".png");

    // Cancelled before the write: nothing is written, nothing pruned.
    auto cancelled = save_generated_image("p1", "s1", "replicate", fake.url("/ok"),
                                          {.cancelled = [] { return true; }, .commit = [] { return false; }});
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(fs::exists(stored));
}

}  // namespace
}  // namespace lumarro::images
