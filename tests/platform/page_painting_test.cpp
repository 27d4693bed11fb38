// The page is painted on the processor where the machine has no GPU, and a
// choice already made in the environment is kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/page_painting.hpp"
#include "support/scoped_env.hpp"

namespace lumarro::platform {
namespace {

namespace fs = std::filesystem;

struct DriFolder {
    fs::path path = fs::temp_directory_path() / ("lumarro-dri-test-" + std::to_string(::getpid()));
    explicit DriFolder(std::initializer_list<const char*> nodes) {
        fs::remove_all(path);
        fs::create_directories(path);
        for (const char* n : nodes) std::ofstream(path / n).put('\0');
    }
    ~DriFolder() { fs::remove_all(path); }
};

std::string cpu_painting_choice() {
    const char* v = std::getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING");
    return v ? v : "(unset)";
}

TEST(PagePainting, OnTheProcessorOnlyWithoutARenderNode) {
    struct Case {
        std::initializer_list<const char*> nodes;
        const char* before;
        std::string want;
    } cases[] = {
        {{}, nullptr, "1"},                             // no DRI folder content at all
        {{"card0"}, nullptr, "1"},                      // a display card without a render node
        {{"card0", "renderD128"}, nullptr, "(unset)"},  // a GPU: its own painting stays
        {{}, "0", "0"},                                 // the user's own choice is kept
        {{"renderD128"}, "1", "1"},
    };
    for (const auto& c : cases) {
        testing::ScopedEnv env("WEBKIT_SKIA_ENABLE_CPU_RENDERING", c.before);
        DriFolder dri(c.nodes);
        paint_on_processor_without_gpu(dri.path);
        EXPECT_EQ(cpu_painting_choice(), c.want)
            << c.nodes.size() << " nodes, before " << (c.before ? c.before : "(unset)");
    }
}

TEST(PagePainting, AMissingDriFolderHasNoRenderNode) {
    EXPECT_FALSE(has_render_node(fs::temp_directory_path() / "lumarro-no-such-dri-folder"));
}

}  // namespace
}  // namespace lumarro::platform
