/*
 * Checks picture previews and video frames from the outside: the picture and video tests start a
 * set-up application, put files into its library root and send `visual_thumb` or `video_frame`
 * through the dispatcher. The answer is either a path in the `.thumbs` cache, which the test then
 * loads, measures or overwrites, or an error whose wording is compared. The remaining tests call
 * the sizing, naming and message helpers directly. The library root is process-wide state, so the
 * app object must live as long as the calls of its test. Clips are made with the `ffmpeg` program,
 * which has to be on the path.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>
#include <vips/vips8>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/utf8.hpp"
#include "platform/vips.hpp"
#include "support/pictures.hpp"
#include "support/setup_app.hpp"
#include "thumbs/thumbs.hpp"

namespace fs = std::filesystem;

namespace lumarro {
namespace {

using testing::call;
using testing::make_picture;
using testing::read_file;
using testing::write_file;

// Built by the JSON library so that quotes and backslashes in a path are escaped.
std::string args_path(const fs::path& p) { return nlohmann::json{{"path", p.string()}}.dump(); }

// The answered path of a successful call.
fs::path answered(const testing::Answer& a) {
    // A refused call fails the test here and yields an empty path, so the error text is not parsed
    // as JSON.
    EXPECT_TRUE(a.ok) << a.text;
    return a.ok ? fs::path(nlohmann::json::parse(a.text).get<std::string>()) : fs::path();
}

// The defaults stand when no frame header is found: `baseline` false and 0 components then fail
// the caller's checks, while `full_chroma` stays true and proves nothing alone.
struct JpegLayout {
    bool baseline = false;
    int components = 0;
    bool full_chroma = true;  // every component sampled 1×1
};

// Reads the frame header of a JPEG file.
JpegLayout jpeg_layout(const std::string& d) {
    JpegLayout l;
    // Starts after the two-byte start-of-image marker and steps from segment to segment. The bound
    // keeps the component count at `i + 9` inside the data.
    for (size_t i = 2; i + 9 < d.size();) {
        if (static_cast<unsigned char>(d[i]) != 0xFF) break;
        auto marker = static_cast<unsigned char>(d[i + 1]);
        // Big-endian, and counts its own two bytes but not the marker, hence the step of `2 + len`
        // below.
        size_t len = static_cast<unsigned char>(d[i + 2]) << 8 | static_cast<unsigned char>(d[i + 3]);
        // C0 is baseline, C1 extended sequential and C2 progressive; the three headers share one
        // layout.
        if (marker >= 0xC0 && marker <= 0xC2) {
            l.baseline = marker == 0xC0;
            l.components = static_cast<unsigned char>(d[i + 9]);
            // Three bytes describe a component, from offset 10: id, sampling, table number. The
            // sampling byte holds the horizontal factor in its high half and the vertical in its
            // low half, so 0x11 is 1×1 and the 0x22 of halved chroma clears the flag.
            for (int c = 0; c < l.components; ++c)
                if (static_cast<unsigned char>(d[i + 11 + 3 * c]) != 0x11) l.full_chroma = false;
            return l;
        }
        i += 2 + len;
    }
    return l;
}

vips::VImage load(const fs::path& p) {
    EXPECT_TRUE(platform::ensure_vips());
    // libvips opens files lazily; copying to memory decodes the pixels now, so a later change to
    // the file does not reach the image.
    return vips::VImage::new_from_file(p.c_str()).copy_memory();
}

TEST(ThumbSize, FitsIntoTheBoxKeepingTheAspectRatio) {
    // The longer side becomes 256, also for pictures smaller than that, and the other is rounded
    // to the nearest pixel but is at least 1. 300 × 299 gives 255.15, so 255; 512 × 3 gives 1.5,
    // so 2; 16000 × 1 gives 0.016, raised to 1.
    struct Case {
        uint64_t w, h;
        int tw, th;
    } cases[] = {
        {4000, 1000, 256, 64}, {100, 50, 256, 128}, {1, 1000, 1, 256},  {1025, 1024, 256, 256},
        {300, 299, 256, 255},  {512, 3, 256, 2},    {16000, 1, 256, 1}, {256, 256, 256, 256},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(thumb_size(c.w, c.h), std::make_pair(c.tw, c.th)) << c.w << "x" << c.h;
    }
}

TEST(ThumbKey, DigestOfPathSizeAndMillisecondsLittleEndian) {
    // Works the name out independently of the code under test: the first 16 of SHA-256's 32 bytes,
    // as 32 hex digits.
    auto digest_hex = [](const std::string& data) {
        unsigned char d[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        EVP_Digest(data.data(), data.size(), d, &n, EVP_sha256(), nullptr);
        std::string hex;
        for (int i = 0; i < 16; ++i) hex += fmt::format("{:02x}", d[i]);
        return hex;
    };
    // 1000 is 0x03E8, low byte first in eight bytes. The explicit length is needed because the
    // zero bytes would otherwise end the string.
    std::string size_bytes("\xE8\x03\0\0\0\0\0\0", 8);
    // 1500 is 0x05DC, in sixteen bytes: two written out and fourteen zeros.
    std::string time_bytes = std::string("\xDC\x05", 2) + std::string(14, '\0');
    EXPECT_EQ(thumb_file_name("/lib/a.png", 1000, 1500), digest_hex("/lib/a.png" + size_bytes + time_bytes) + ".jpg");
    // A time before 1970 contributes nothing.
    EXPECT_EQ(thumb_file_name("/lib/a.png", 1000, std::nullopt), digest_hex("/lib/a.png" + size_bytes) + ".jpg");
}

TEST(VisualThumb, MakesABaselineFullChromaJpegOfThePreviewSize) {
    testing::SetUpApp app;
    struct Case {
        const char* name;
        int w, h;
        const char* suffix;
        int tw, th;
    } cases[] = {
        {"wide.jpg", 4000, 1000, ".jpg", 256, 64},
        {"small.png", 100, 50, ".png", 256, 128},
        {"needle.webp", 1, 1000, ".webp", 1, 256},
        {"anim.gif", 30, 60, ".gif", 128, 256},
        // PNG bytes under a JPEG name: the content decides.
        {"misnamed.jpg", 50, 100, ".png", 128, 256},
    };
    for (const auto& c : cases) {
        fs::path src = app.root() / "p1" / "visuals" / c.name;
        // The suffix picks the encoding and `c.name` just the file name, which is how the last
        // case gets PNG bytes under a JPEG name.
        make_picture(src, c.w, c.h, {30, 120, 220}, c.suffix);
        fs::path thumb = answered(call(app.dispatcher, "visual_thumb", args_path(src)));
        EXPECT_EQ(thumb.parent_path(), app.root() / ".thumbs") << c.name;
        // 32 hex digits and ".jpg".
        EXPECT_EQ(thumb.filename().string().size(), 36u);
        auto img = load(thumb);
        EXPECT_EQ(img.width(), c.tw) << c.name;
        EXPECT_EQ(img.height(), c.th) << c.name;
        auto layout = jpeg_layout(read_file(thumb));
        EXPECT_TRUE(layout.baseline) << c.name;
        EXPECT_EQ(layout.components, 3) << c.name;
        EXPECT_TRUE(layout.full_chroma) << c.name;
    }
}

TEST(VisualThumb, TransparentPixelsKeepTheirStoredColourAndOrientationIsNotApplied) {
    testing::SetUpApp app;
    fs::path png = app.root() / "p1" / "clear.png";
    // The fourth value is an alpha of 0. Blending onto a background would replace the colour
    // altogether, so finding 200, 40, 10 in the preview shows that alpha was dropped instead.
    make_picture(png, 64, 64, {200, 40, 10, 0});
    auto img = load(answered(call(app.dispatcher, "visual_thumb", args_path(png))));
    auto px = img.getpoint(128, 128);
    // JPEG has no alpha band. ASSERT, because the lines below index three values.
    ASSERT_EQ(px.size(), 3u);
    // The margin of 6 leaves room for JPEG's lossy coding.
    EXPECT_NEAR(px[0], 200, 6);
    EXPECT_NEAR(px[1], 40, 6);
    EXPECT_NEAR(px[2], 10, 6);

    // A landscape photo tagged "rotate 90°" stays landscape.
    ASSERT_TRUE(platform::ensure_vips());
    // Adding a constant makes libvips produce float pixels, so they are cast back to bytes for the
    // JPEG.
    vips::VImage photo =
        (vips::VImage::black(80, 40, vips::VImage::option()->set("bands", 3)) + 100).cast(VIPS_FORMAT_UCHAR);
    // libvips images can share their underlying data, so metadata is set on a copy of its own.
    photo = photo.copy();
    photo.set("orientation", 6);
    fs::path jpg = app.root() / "p1" / "tagged.jpg";
    photo.write_to_file(jpg.c_str());
    // Makes sure the tag reached the file; without it the size check below would pass while
    // testing nothing.
    ASSERT_EQ(vips::VImage::new_from_file(jpg.c_str()).get_int("orientation"), 6);
    auto thumb = load(answered(call(app.dispatcher, "visual_thumb", args_path(jpg))));
    // 80 × 40 scaled as stored; a preview turned by the tag would be 128 × 256.
    EXPECT_EQ(thumb.width(), 256);
    EXPECT_EQ(thumb.height(), 128);
}

TEST(VisualThumb, RefusesBadPicturesWithOneSentence) {
    testing::SetUpApp app;
    fs::path dir = app.root() / "p1";
    // One pixel over the limit on one side, while the picture as a whole stays small.
    make_picture(dir / "huge.png", 16001, 10, {1, 2, 3});
    // A header claiming 20000 × 20000 followed by garbage: refused from the
    // header, before any pixel is decoded.
    std::string png = testing::picture_bytes(8, 8, {1, 2, 3});
    // In a PNG the width lies at byte 16 and the height at byte 20, both big-endian: 0x4E20 is
    // 20000.
    png[16] = 0, png[17] = 0, png[18] = 0x4E, png[19] = 0x20;
    png[20] = 0, png[21] = 0, png[22] = 0x4E, png[23] = 0x20;
    // The checksum covers the four type bytes at 12 and the 13 data bytes of the header chunk, 17
    // in all. It is made to match the new size, so that the refusal comes from the size and not
    // from a damaged chunk.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
    // Stored high byte first, right after the chunk's data: 12 + 17 = 29.
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
    write_file(dir / "claims.png", png);
    std::string jpeg = testing::picture_bytes(400, 300, {9, 9, 9}, ".jpg");
    // A picture cut off halfway has to be an error, not a preview with a part missing.
    write_file(dir / "cut.jpg", jpeg.substr(0, jpeg.size() / 2));
    write_file(dir / "notes.png", "just some text, not a picture");
    // A real, playable video: this command refuses it too. ASSERT, because without the clip the
    // case would be about a missing file.
    ASSERT_EQ(
        0, std::system(fmt::format("ffmpeg -loglevel error -nostdin -y -f lavfi -i testsrc=size=64x48:rate=5 -t 1 {}",
                                   (dir / "clip.mp4").string())
                           .c_str()));

    struct Case {
        const char* name;
        const char* contains;
    } cases[] = {
        {"huge.png", "16001 × 10 pixels is more than 16000 a side"},
        {"claims.png", "20000 × 20000 pixels is more than 16000 a side"},
        {"cut.jpg", ""},
        {"notes.png", ""},
        {"clip.mp4", ""},
    };
    for (const auto& c : cases) {
        auto a = call(app.dispatcher, "visual_thumb", args_path(dir / c.name));
        EXPECT_FALSE(a.ok) << c.name;
        EXPECT_TRUE(a.text.starts_with("could not decode the picture: ")) << c.name << ": " << a.text;
        EXPECT_NE(a.text.find(c.contains), std::string::npos) << c.name << ": " << a.text;
    }
    // Nothing but finished previews in the cache.
    for (const auto& e : fs::directory_iterator(app.root() / ".thumbs")) ADD_FAILURE() << e.path();
}

TEST(VisualThumb, OnlyFilesInsideTheLibrary) {
    testing::SetUpApp app;
    testing::TempDir outside;
    make_picture(outside / "a.png", 10, 10, {1, 2, 3});
    fs::path root = app.root();
    fs::create_directories(root / "p1");
    // Lies inside the library by name but leads outside, so the check has to follow links.
    fs::create_symlink(outside / "a.png", root / "p1" / "link.png");
    // A sibling folder whose name begins with the root's name.
    fs::path sibling = root.string() + "2";
    // Comparing paths as plain text would accept this folder, since its path starts with the whole
    // of the root's.
    make_picture(sibling / "b.png", 10, 10, {1, 2, 3});
    // A link to a picture inside counts as inside.
    make_picture(root / "p1" / "in.png", 10, 10, {1, 2, 3});
    // The reverse of `link.png`: the link lies outside, its target inside, and the target decides.
    fs::create_symlink(root / "p1" / "in.png", outside / "to-inside.png");

    const std::string refused = "only visuals in the library can be thumbnailed";
    // The paths with ".." start with the root's own path and climb out of it again. The third
    // spells the sibling "projects2", which relies on the root folder being named "projects".
    for (const fs::path& p :
         {outside / "a.png", root / "p1" / "link.png", root / ".." / "projects2" / "b.png",
          root / "p1" / ".." / ".." / root.filename() / ".." / sibling.filename() / "b.png", sibling / "b.png"}) {
        auto a = call(app.dispatcher, "visual_thumb", args_path(p));
        EXPECT_FALSE(a.ok) << p;
        EXPECT_EQ(a.text, refused) << p;
    }
    EXPECT_TRUE(call(app.dispatcher, "visual_thumb", args_path(outside / "to-inside.png")).ok);
    // A missing file inside the library gets a message of its own, with the system's reason, not
    // the refusal above.
    auto missing = call(app.dispatcher, "visual_thumb", args_path(root / "p1" / "gone.png"));
    EXPECT_EQ(missing.text, "no such visual: No such file or directory");
}

TEST(VisualThumb, ReusesTheCachedPreviewUntilThePictureChanges) {
    testing::SetUpApp app;
    fs::path src = app.root() / "p1" / "a.png";
    make_picture(src, 300, 200, {10, 20, 30});
    fs::path first = answered(call(app.dispatcher, "visual_thumb", args_path(src)));
    // The cached file is answered as it is: nothing is decoded again.
    write_file(first, "cached");
    EXPECT_EQ(answered(call(app.dispatcher, "visual_thumb", args_path(src))), first);
    EXPECT_EQ(read_file(first), "cached");

    // Size and modification time are part of the cache name, so the rewritten picture gets a new
    // preview.
    make_picture(src, 301, 200, {10, 20, 30});
    fs::path second = answered(call(app.dispatcher, "visual_thumb", args_path(src)));
    EXPECT_NE(second, first);
    // The outdated preview is left in place; making a new one does not remove it.
    EXPECT_TRUE(fs::exists(first));
    EXPECT_EQ(load(second).width(), 256);
}

TEST(VideoFrame, TakesOneFrameAndCachesIt) {
    testing::SetUpApp app;
    fs::path clip = app.root() / "p1" / "media" / "clip.mp4";
    fs::create_directories(clip.parent_path());
    // Two seconds long, so that 1500 ms lies inside the clip and 60000 ms far past its end.
    ASSERT_EQ(0,
              std::system(fmt::format("ffmpeg -loglevel error -nostdin -y -f lavfi -i testsrc=size=64x48:rate=10 -t 2 "
                                      "-pix_fmt yuv420p {}",
                                      clip.string())
                              .c_str()));
    // The time is pasted in as text, so that "-1" and "1.5" arrive as JSON numbers. The path is
    // not escaped here, which works as long as it holds no quote or backslash.
    auto args = [&](const std::string& at) { return fmt::format(R"({{"path":"{}","atMs":{}}})", clip.string(), at); };
    fs::path frame = answered(call(app.dispatcher, "video_frame", args("1500")));
    EXPECT_EQ(frame.parent_path(), app.root() / ".thumbs" / "frames");
    // The time asked for is part of the name, so two moments of one clip do not share a cache
    // entry.
    EXPECT_TRUE(frame.filename().string().ends_with("-1500.jpg"));
    auto img = load(frame);
    // Frames keep the video's own size; they are not scaled to 256 as picture previews are.
    EXPECT_EQ(img.width(), 64);
    EXPECT_EQ(img.height(), 48);

    // Marks the cached file: a frame extracted again would overwrite the text.
    write_file(frame, "cached");
    EXPECT_EQ(answered(call(app.dispatcher, "video_frame", args("1500"))), frame);
    EXPECT_EQ(read_file(frame), "cached");

    // Past the end ffmpeg writes nothing.
    auto late = call(app.dispatcher, "video_frame", args("60000"));
    EXPECT_FALSE(late.ok);
    EXPECT_TRUE(late.text.starts_with("could not read a frame of that video: ")) << late.text;
    // The failed request must not leave its temporary file, whose name ends in ".part.jpg", beside
    // the finished frame.
    for (const auto& e : fs::directory_iterator(frame.parent_path()))
        EXPECT_FALSE(e.path().string().ends_with(".part.jpg")) << e.path();

    // A negative and a fractional time are both refused as invalid arguments, with the argument
    // and command named.
    for (const char* bad : {"-1", "1.5"}) {
        auto a = call(app.dispatcher, "video_frame", args(bad));
        EXPECT_FALSE(a.ok);
        EXPECT_TRUE(a.text.starts_with("invalid args `atMs` for command `video_frame`")) << a.text;
    }
    testing::TempDir outside;
    // A copy of the clip that worked above, so its place is the one thing left to refuse it for.
    fs::copy_file(clip, outside / "clip.mp4");
    EXPECT_EQ(
        call(app.dispatcher, "video_frame", fmt::format(R"({{"path":"{}","atMs":0}})", (outside / "clip.mp4").string()))
            .text,
        "only videos in the library can be read");
}

// ffmpeg reads "%d" in an output name as a frame-number pattern; a library in
// a folder such as "100%done" must still get its frames, and nothing may be
// written into the folder that the pattern would name instead.
TEST(VideoFrame, LibraryFolderWithAPercentSign) {
    testing::SetUpApp app;
    fs::path base = app.dir / "videos";
    fs::path root = base / "100%done";
    fs::path lookalike = base / "1001one";  // "100%done" with %d read as frame 1
    fs::create_directories(root);
    // Made beforehand so that a frame written to the wrong place would succeed and be found below;
    // in a missing folder ffmpeg would simply fail.
    fs::create_directories(lookalike / ".thumbs" / "frames");
    // Moves the library root while the app runs; the calls after it work against the new folder.
    auto set = call(app.dispatcher, "library_set_root",
                    nlohmann::json{{"path", root.string()}, {"moveExisting", false}}.dump());
    ASSERT_TRUE(set.ok) << set.text;
    fs::path clip = root / "p1" / "clip.mp4";
    fs::create_directories(clip.parent_path());
    ASSERT_EQ(0, std::system(fmt::format("ffmpeg -loglevel error -nostdin -y -f lavfi -i testsrc=size=64x48:rate=10 "
                                         "-t 1 -pix_fmt yuv420p '{}'",
                                         clip.string())
                                 .c_str()));
    auto a = call(app.dispatcher, "video_frame", nlohmann::json{{"path", clip.string()}, {"atMs", 500}}.dump());
    fs::path frame = answered(a);
    EXPECT_EQ(frame.parent_path(), root / ".thumbs" / "frames");
    // The answered path alone does not prove that a file was written there.
    EXPECT_TRUE(fs::is_regular_file(frame)) << frame;
    // The folders made above are expected here; a regular file is what gives a misread name away.
    for (const auto& e : fs::recursive_directory_iterator(lookalike))
        if (e.is_regular_file()) ADD_FAILURE() << "written outside the library: " << e.path();
}

// Each request writes its frame under a temporary name of its own, so no later
// request ever overwrites one that was left behind: a frame that cannot be
// put in place must not leave its temporary file in the cache.
TEST(VideoFrame, AFrameThatCannotBePutInPlaceLeavesNoTemporaryFile) {
    testing::SetUpApp app;
    fs::path clip = app.root() / "p1" / "clip.mp4";
    fs::create_directories(clip.parent_path());
    ASSERT_EQ(0, std::system(fmt::format("ffmpeg -loglevel error -nostdin -y -f lavfi -i testsrc=size=64x48:rate=10 "
                                         "-t 1 -pix_fmt yuv420p '{}'",
                                         clip.string())
                                 .c_str()));
    std::string args = nlohmann::json{{"path", clip.string()}, {"atMs", 200}}.dump();
    // The first request succeeds and so tells the test the cache name, which the second request
    // will use again.
    fs::path frame = answered(call(app.dispatcher, "video_frame", args));
    // A folder with something in it where the frame belongs: the rename fails.
    fs::remove(frame);
    // A file cannot be renamed over a folder, whoever runs the test; taking away write permission
    // would not stop root.
    fs::create_directories(frame / "in-the-way");
    auto a = call(app.dispatcher, "video_frame", args);
    EXPECT_FALSE(a.ok);
    // This wording shows that the request got as far as placing the frame: the folder was not
    // taken for a cached frame, nor did reading the video fail.
    EXPECT_TRUE(a.text.starts_with("could not write the frame: ")) << a.text;
    for (const auto& e : fs::directory_iterator(frame.parent_path()))
        EXPECT_FALSE(e.path().string().ends_with(".part.jpg")) << e.path();
}

TEST(FfmpegErrorOutput, LastLineOnly) {
    // The text ends in a line break, yet the answer is the last line with words in it, without its
    // carriage return. Text with no line break comes back whole, and empty text stays empty.
    EXPECT_EQ(last_stderr_line("a\nb\r\nOutput file is empty\r\n"), "Output file is empty");
    EXPECT_EQ(last_stderr_line("only"), "only");
    EXPECT_EQ(last_stderr_line(""), "");
}

}  // namespace
}  // namespace lumarro
