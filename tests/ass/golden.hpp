#pragma once
// Test helpers for the caption writers: small requests built in code, and
// comparison of an output with a golden file under tests/fixtures. Setting
// LUMARRO_UPDATE_GOLDEN=1 rewrites the golden files instead.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "render/request.hpp"
#include "support/build_paths.hpp"
#include "support/call.hpp"

namespace lumarro::testing {

inline void expect_golden(const std::string& actual, const std::string& relative) {
    auto path = fixtures_dir() / relative;
    if (std::getenv("LUMARRO_UPDATE_GOLDEN")) {
        write_file(path, actual);
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(actual, read_file(path)) << "differs from " << path;
}

inline render::WordTiming word(std::string w, uint64_t start, uint64_t end) { return {std::move(w), start, end}; }

inline render::RenderScene scene(uint64_t duration_ms, std::vector<render::WordTiming> words) {
    render::RenderScene s;
    s.visual_kind = "image";
    s.duration_ms = duration_ms;
    s.words = std::move(words);
    return s;
}

inline render::RenderRequest caption_request(uint32_t width, uint32_t height) {
    render::RenderRequest r;
    r.fps = 30;
    r.width = width;
    r.height = height;
    r.out_path = "out.mp4";
    auto& c = r.caption;
    c.enabled = true;
    c.font = "DejaVu Sans";
    c.size = 60;
    c.color = "#FFFFFF";
    c.outline_color = "#000000";
    c.outline_size = 3;
    c.position = "bottom";
    c.words_per_caption = 3;
    c.highlight_current_word = false;
    c.highlight_style = "color";
    c.highlight_color = "#FFCC00";
    c.highlight_bg_color = "#202020";
    return r;
}

// A font of Debian's fonts-dejavu-core, with Latin, Hebrew and Arabic letters.
inline std::filesystem::path dejavu_bold() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"; }

}  // namespace lumarro::testing
