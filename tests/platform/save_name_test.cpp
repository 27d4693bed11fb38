// The save dialog's answer completed with the extension of its only file type.
#include <gtest/gtest.h>

#include "json/value.hpp"
#include "platform/save_name.hpp"

namespace lumarro::platform {
namespace {

json::Value options(std::string_view text) {
    auto v = json::parse(text);
    EXPECT_TRUE(v) << v.error();
    return v ? *v : json::Value{};
}

TEST(SaveName, TheSingleFiltersExtensionIsAppendedWhenMissing) {
    const std::string mp4 = R"({"filters":[{"name":"MP4 Video","extensions":["mp4"]}]})";
    const std::string jpeg = R"({"filters":[{"name":"Picture","extensions":["jpg","jpeg"]}]})";
    struct Case {
        std::string path, options, want;
    } cases[] = {
        {"/home/u/Videos/video", mp4, "/home/u/Videos/video.mp4"},
        {"/home/u/Videos/video.mp4", mp4, "/home/u/Videos/video.mp4"},
        {"/home/u/Videos/video.MP4", mp4, "/home/u/Videos/video.MP4"},
        {"/home/u/Videos/video.", mp4, "/home/u/Videos/video.mp4"},
        // Another extension is part of the name: the file type offered is still added.
        {"/home/u/Videos/draft.v2", mp4, "/home/u/Videos/draft.v2.mp4"},
        {"/home/u/a.b/video", mp4, "/home/u/a.b/video.mp4"},
        {"/home/u/photo.jpeg", jpeg, "/home/u/photo.jpeg"},
        {"/home/u/photo", jpeg, "/home/u/photo.jpg"},
        {"/home/u/lines", R"({"filters":[{"name":"Subtitles","extensions":[".srt"]}]})", "/home/u/lines.srt"},
        // No filter, several filters, or one that takes any file: the name stands as typed.
        {"/home/u/video", "{}", "/home/u/video"},
        {"/home/u/video", R"({"filters":[]})", "/home/u/video"},
        {"/home/u/video", R"({"filters":[{"name":"A","extensions":["mp4"]},{"name":"B","extensions":["mov"]}]})",
         "/home/u/video"},
        {"/home/u/video", R"({"filters":[{"name":"All","extensions":["*"]}]})", "/home/u/video"},
        {"/home/u/video", R"({"filters":[{"name":"None","extensions":[]}]})", "/home/u/video"},
        {"/home/u/video", R"({"filters":"mp4"})", "/home/u/video"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(with_filter_extension(c.path, options(c.options)), c.want) << c.path << " " << c.options;
}

}  // namespace
}  // namespace lumarro::platform
