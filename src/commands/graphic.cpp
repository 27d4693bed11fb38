/*
 * Collects the frames and sounds of a motion graphic and turns them into a clip. Frames and sounds
 * arrive as raw bytes, while finishing and discarding are JSON calls that name the job. Each
 * handler does its storage work inside run_blocking.
 */
#include "commands/graphic.hpp"

#include <filesystem>
#include <system_error>

#include "core/runtime.hpp"
#include "motion/frames.hpp"
#include "motion/graphic_job.hpp"

namespace fs = std::filesystem;

namespace lumarro::commands {

Result<json::Out> graphic_discard(CommandContext& c) {
    auto job = LUM_TRY(c.arg<std::string>("job"));
    LUM_CHECK(run_blocking([&]() -> Status {
        // This comes before the folder lookup, so the job is dropped even when no folder can be
        // worked out for its name.
        discard_graphic(job);
        fs::path dir = LUM_TRY(motion::graphics_job_dir(job));
        std::error_code ec;
        // The error code keeps remove_all from throwing, and it is not reported: a folder already
        // gone still counts as discarded.
        fs::remove_all(dir, ec);
        return {};
    }));
    return nullptr;
}

Result<json::Out> graphic_finish(CommandContext& c) {
    GraphicFinish req;
    req.project_id = LUM_TRY(c.arg<std::string>("projectId"));
    req.scene_id = LUM_TRY(c.arg<std::string>("sceneId"));
    req.job = LUM_TRY(c.arg<std::string>("job"));
    req.fps = LUM_TRY(c.arg<uint32_t>("fps"));
    // An absent or null `keep` becomes an empty list, and likewise `alpha` becomes false.
    req.keep = LUM_TRY(c.arg_opt<std::vector<std::string>>("keep")).value_or(std::vector<std::string>{});
    req.alpha = LUM_TRY(c.arg_opt<bool>("alpha")).value_or(false);
    return to_json(LUM_TRY(run_blocking([&] { return finish_graphic(req); })));
}

Result<json::Out> graphic_frame(CommandContext& c) {
    const RawBody* body = c.raw();
    // A call that arrives as JSON has no raw body and is refused here.
    if (!body) return fail("expected raw image bytes");
    LUM_CHECK(run_blocking([&] { return store_graphic_frame(*body); }));
    return nullptr;
}

Result<json::Out> graphic_sound(CommandContext& c) {
    const RawBody* body = c.raw();
    if (!body) return fail("expected raw WAV bytes");
    return json::Out(LUM_TRY(run_blocking([&] { return store_graphic_sound(*body); })));
}

}  // namespace lumarro::commands
