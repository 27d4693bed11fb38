#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/vips.hpp"

extern char** environ;

namespace lumarro::platform {
namespace {

std::vector<std::string> environment_now() {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) out.emplace_back(*e);
    return out;
}

// libvips starts on first use, on a worker thread, while other threads read the
// environment: once the program has settled what libvips writes there, its start
// writes nothing. (Each test runs in a process of its own, so libvips starts here.)
TEST(VipsEnvironment, StartingTheLibraryAfterSettlingLeavesTheEnvironmentAlone) {
    ::unsetenv("VIPSHOME");
    settle_vips_environment();
    ASSERT_NE(std::getenv("VIPSHOME"), nullptr);
    char** const table = environ;
    const std::vector<std::string> settled = environment_now();

    ASSERT_TRUE(ensure_vips());
    EXPECT_EQ(environment_now(), settled);
    EXPECT_EQ(environ, table) << "the environment's table was replaced";
}

}  // namespace
}  // namespace lumarro::platform
