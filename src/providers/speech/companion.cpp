#include "providers/speech/companion.hpp"

#include <fmt/format.h>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "core/utf8.hpp"
#include "platform/known_folders.hpp"
#include "platform/process.hpp"
#include "providers/endpoints.hpp"
#include "settings/settings.hpp"

namespace fs = std::filesystem;

namespace lumarro::speech {

namespace {

constexpr std::string_view kCompanionLog = "lumarro_lib::commands::tts";

std::mutex g_override_mutex;
std::optional<fs::path> g_override;  // guarded by g_override_mutex

std::string_view trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// The companion's environment: the Edge service's address in force here when
// it is not the built-in one (tests point it at a loopback fake), and the
// client token when the user set one.
std::vector<std::pair<std::string, std::string>> companion_environment() {
    std::vector<std::pair<std::string, std::string>> env;
    // Only a changed address is passed: the companion reads the same table.
    std::string base = endpoints::base("edge_tts");
    for (const auto& entry : endpoints::table())
        if (entry.name == "edge_tts" && entry.address != base)
            env.emplace_back(std::string(endpoints::kEnvironmentVariable), "edge_tts=" + base);
    if (auto token = settings_get("edgeClientToken")) env.emplace_back(std::string(kEdgeTokenVariable), *token);
    return env;
}

}  // namespace

Result<fs::path> companion_path() {
    {
        std::lock_guard lock(g_override_mutex);
        if (g_override) return *g_override;
    }
    auto dir = platform::executable_dir();
    if (!dir) return fail(fmt::format("tts sidecar not found: {}", dir.error()));
    return *dir / std::string(kCompanionName);
}

Result<json::Value> run_tts_sidecar(const std::vector<std::string>& args, std::chrono::seconds deadline) {
    return run_companion_at(LUM_TRY(companion_path()), args, deadline);
}

Result<json::Value> run_companion_at(const fs::path& program, const std::vector<std::string>& args,
                                     std::chrono::seconds deadline) {
    std::error_code ec;
    if (!fs::is_regular_file(program, ec))
        return fail(fmt::format("tts sidecar not found: {} is missing", program.string()));
    platform::SpawnOptions options;
    options.env = companion_environment();
    // The deadline counts from before the start: a companion that answers
    // (or hangs) at once must not find its clock read after it began.
    const auto until = clock().now() + deadline;
    auto started = platform::Process::start(program, args, options);
    if (!started) return fail(fmt::format("tts sidecar failed to run: {}", started.error()));
    std::shared_ptr<platform::Process> child = *started;

    // The outputs are read on a thread of their own while this one watches
    // the deadline on the process clock, in short real-time steps so that a
    // replaced clock is followed.
    std::string out, err;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread reader([&] {
        child->wait(
            {.out = [&](std::string_view b) { out.append(b); }, .err = [&](std::string_view b) { err.append(b); }});
        std::lock_guard lock(m);
        done = true;
        cv.notify_all();
    });
    bool timed_out = false;
    {
        std::unique_lock lock(m);
        while (!done) {
            if (clock().now() >= until) {
                timed_out = true;
                break;
            }
            cv.wait_for(lock, std::chrono::milliseconds(10));
        }
    }
    if (timed_out) child->terminate();
    reader.join();

    std::string err_text(trim(utf8_lossy(err)));
    if (!err_text.empty()) log::info(kCompanionLog, "tts sidecar said: {}", err_text);
    if (timed_out) {
        log::warn(kCompanionLog, "tts sidecar killed after {}s", deadline.count());
        return fail(
            fmt::format("EdgeTTS did not answer within {} seconds. Check your internet connection and try again.",
                        deadline.count()));
    }

    auto answer = json::parse(trim(utf8_lossy(out)));
    if (!answer) return fail(fmt::format("tts sidecar returned invalid output: {}", answer.error()));
    const json::Value* ok = answer->find("ok");
    if (ok && ok->is_bool() && ok->as_bool()) return std::move(*answer);
    const json::Value* error = answer->find("error");
    if (error && error->is_string()) return fail(error->as_string());
    return fail("unknown sidecar error");
}

ScopedCompanion::ScopedCompanion(fs::path program) {
    std::lock_guard lock(g_override_mutex);
    previous_ = g_override;
    g_override = std::move(program);
}

ScopedCompanion::~ScopedCompanion() {
    std::lock_guard lock(g_override_mutex);
    g_override = previous_;
}

}  // namespace lumarro::speech
