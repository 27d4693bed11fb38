#pragma once
// The speech companion program "tts-sidecar" that ships next to the
// executable and speaks the Edge voices. It is started once per job with a
// mode argument ("--synthesize" and a request file, or "--list-voices") and
// answers with exactly one JSON value on its standard output; its standard
// error goes to the log. It is told the Edge service's address from the
// endpoints table through its environment.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "json/value.hpp"

namespace lumarro::speech {

inline constexpr std::string_view kCompanionName = "tts-sidecar";
// The environment variable that carries a replacement of the Edge service's
// client token (the "edgeClientToken" setting) to the companion.
inline constexpr std::string_view kEdgeTokenVariable = "LUMARRO_EDGE_CLIENT_TOKEN";

// "tts-sidecar" next to the executable.
Result<std::filesystem::path> companion_path();

// Runs the companion with these arguments and waits for its answer, at most
// `deadline` on the process clock; a companion still running then is killed.
// Answers the answer object when its "ok" is true, else the sentence.
Result<json::Value> run_tts_sidecar(const std::vector<std::string>& args, std::chrono::seconds deadline);
// The same with a given program (tests run stand-ins).
Result<json::Value> run_companion_at(const std::filesystem::path& program, const std::vector<std::string>& args,
                                     std::chrono::seconds deadline);

// Points companion_path at another program for its own lifetime (tests).
class ScopedCompanion {
public:
    explicit ScopedCompanion(std::filesystem::path program);
    ~ScopedCompanion();
    ScopedCompanion(const ScopedCompanion&) = delete;
    ScopedCompanion& operator=(const ScopedCompanion&) = delete;

private:
    std::optional<std::filesystem::path> previous_;
};

}  // namespace lumarro::speech
