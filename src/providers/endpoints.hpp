#pragma once
// The one table of service base addresses, by provider family. Clients ask it
// for the base address of their service instead of spelling the address
// themselves, so that tests can point a family at a loopback fake:
//   - in process, with endpoints::ScopedOverride;
//   - for end-to-end runs of the whole application, with the environment
//     variable LUMARRO_ENDPOINTS, a comma-separated list of name=address
//     entries, for example
//         LUMARRO_ENDPOINTS="ollama=http://127.0.0.1:5001,zeri_tts=http://127.0.0.1:5002"
//     Only names of the table and http/https addresses are taken; anything
//     else is logged and ignored.
// Addresses have no trailing "/".

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumarro::endpoints {

inline constexpr std::string_view kEnvironmentVariable = "LUMARRO_ENDPOINTS";

struct Entry {
    std::string_view name;
    std::string_view address;
    std::string_view what;
};

// Every family with its built-in address.
const std::vector<Entry>& table();

// The base address in force for a family of the table (a name outside the
// table is a programming error and panics).
std::string base(std::string_view name);

// The overrides of a LUMARRO_ENDPOINTS text, and a sentence per entry refused.
struct Overrides {
    std::map<std::string, std::string> addresses;
    std::vector<std::string> problems;
};
Overrides parse_overrides(std::string_view text);

// Points a family at another address for its own lifetime (tests).
class ScopedOverride {
public:
    ScopedOverride(std::string name, std::string address);
    ~ScopedOverride();
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace lumarro::endpoints
