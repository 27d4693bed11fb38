// The table of service addresses and its two overrides.
#include "providers/endpoints.hpp"

#include <gtest/gtest.h>

#include "core/panic.hpp"

namespace lumarro::endpoints {
namespace {

TEST(Endpoints, BuiltInAddressesAndInProcessOverride) {
    EXPECT_EQ(base("ollama"), "http://127.0.0.1:11434");
    {
        ScopedOverride fake("ollama", "http://127.0.0.1:5555/");
        EXPECT_EQ(base("ollama"), "http://127.0.0.1:5555");
        {
            ScopedOverride inner("ollama", "http://127.0.0.1:6666");
            EXPECT_EQ(base("ollama"), "http://127.0.0.1:6666");
        }
        EXPECT_EQ(base("ollama"), "http://127.0.0.1:5555");
        EXPECT_EQ(base("zeri_tts"), "http://127.0.0.1:7860");
    }
    EXPECT_EQ(base("ollama"), "http://127.0.0.1:11434");
    EXPECT_THROW(base("nowhere"), Panic);
}

TEST(Endpoints, EnvironmentListTakesOnlyKnownNamesAndWebAddresses) {
    Overrides o = parse_overrides(
        " ollama = http://127.0.0.1:5001/ ,zeri_tts=file:///etc/passwd,bogus=http://x,broken,,zeri_tts=ftp://h");
    EXPECT_EQ(o.addresses, (std::map<std::string, std::string>{{"ollama", "http://127.0.0.1:5001"}}));
    EXPECT_EQ(o.problems, (std::vector<std::string>{
                              "the address of `zeri_tts` is not an http or https address",
                              "unknown service `bogus`",
                              "an entry is not name=address",
                              "the address of `zeri_tts` is not an http or https address",
                          }));
}

}  // namespace
}  // namespace lumarro::endpoints
