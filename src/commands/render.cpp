#include "commands/render.hpp"

#include <fmt/format.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "ass/write.hpp"
#include "core/log.hpp"
#include "core/runtime.hpp"
#include "core/utf8.hpp"
#include "library/paths.hpp"
#include "library/visual_files.hpp"
#include "platform/process.hpp"
#include "render/job.hpp"
#include "render/preflight.hpp"
#include "render/request.hpp"
#include "subtitles/srt.hpp"

namespace fs = std::filesystem;

namespace lumarro::commands {

namespace {

// Renders share one work folder; a second render waits for none and is refused.
std::mutex g_render_running;

// Which render a cancel stops is decided by the dispatcher's call order
// (CommandContext::sequence), not by when the job gets to run. The page
// calls render_video and may call render_cancel before the job has left the
// queues of the pools; such a cancel must stop that render before it does
// anything. A cancel sent while nothing renders must not stop a render asked
// for later. So the cancel records its place in the call order, and a render
// starting its job clears the cancel flag only when the latest cancel came
// before the render was asked for; otherwise the flag stays set and the job
// ends "cancelled" at its first look, before any step.
//
// The place in the call order of the latest render_cancel.
std::atomic<uint64_t> g_cancel_sent_at{0};

// Clears the cancel flag for the render asked for as call `sequence`, unless
// a cancel was sent after that call.
void start_render(RenderState& state, uint64_t sequence) {
    if (g_cancel_sent_at.load() > sequence) return;
    state.cancel.store(false);
    // A cancel that arrived between the look and the clear stands.
    if (g_cancel_sent_at.load() > sequence) state.cancel.store(true);
}

}  // namespace

Result<json::Out> render_cancel(CommandContext& c) {
    RenderState& state = c.render_state();
    g_cancel_sent_at.store(c.sequence());
    state.cancel.store(true);
    state.terminate_children();
    return json::Out(nullptr);
}

Result<json::Out> render_check(CommandContext& c) {
    auto req = LUM_TRY(c.arg<render::RenderRequest>("req"));
    auto problems = LUM_TRY(run_preflight(req, c.host()));
    json::Out out = json::Out::array();
    for (const auto& p : problems) out.push_back(to_json(p));
    return out;
}

Result<json::Out> render_missing_files(CommandContext& c) {
    auto paths = LUM_TRY(c.arg<std::vector<std::string>>("paths"));
    auto missing = LUM_TRY(run_blocking([&]() -> Result<std::vector<std::string>> {
        std::unordered_map<std::string, bool> known;
        std::vector<std::string> out;
        for (const auto& p : paths) {
            auto it = known.find(p);
            if (it == known.end()) it = known.emplace(p, file_problem(p).has_value()).first;
            if (it->second) out.push_back(p);
        }
        return out;
    }));
    return json::Out(missing);
}

// "<workspace>/tmp/preview_<ms>.mp4"; the file is not created.
Result<json::Out> render_scratch_mp4(CommandContext&) {
    fs::path p = LUM_TRY(workspace_temp_path(fmt::format("preview_{}.mp4", unix_time_ms())));
    return json::Out(path_text(p));
}

Result<json::Out> render_subtitles(CommandContext& c) {
    auto scenes = LUM_TRY(c.arg<std::vector<render::RenderScene>>("scenes"));
    auto path = LUM_TRY(c.arg<std::string>("path"));
    std::string srt = subtitles::build_srt(scenes);
    if (srt.empty()) return json::Out(0);
    LUM_CHECK(run_blocking([&]() -> Status {
        if (auto st = ass::replace_file(path, srt); !st)
            return fail(fmt::format("could not write the subtitles: {}", st.error()));
        return {};
    }));
    size_t cues = subtitles::count_cues(srt);
    log::info("lumarro_lib::commands::render", "wrote {} subtitle cues", cues);
    return json::Out(cues);
}

Result<json::Out> render_video(CommandContext& c) {
    auto req = LUM_TRY(c.arg<render::RenderRequest>("req"));
    std::unique_lock running(g_render_running, std::try_to_lock);
    if (!running.owns_lock()) return fail("A video is already rendering. Wait for it to finish or cancel it.");
    auto out = LUM_TRY(run_blocking([&]() -> Result<std::string> {
        start_render(c.render_state(), c.sequence());
        return render::run_render_job(c.host(), req, c.render_state());
    }));
    return json::Out(out);
}

}  // namespace lumarro::commands
