#include "commands/render.hpp"

#include <mutex>

#include "core/runtime.hpp"
#include "render/job.hpp"
#include "render/request.hpp"

namespace lumarro {

namespace {

// Renders share one work folder; a second render waits for none and is refused.
std::mutex g_render_running;

}  // namespace

void register_render_commands(Dispatcher& d) {
    d.set_handler("render_video", [](CommandContext& c) -> Result<json::Out> {
        auto req = LUM_TRY(c.arg<render::RenderRequest>("req"));
        std::unique_lock running(g_render_running, std::try_to_lock);
        if (!running.owns_lock()) return fail("A video is already rendering. Wait for it to finish or cancel it.");
        auto out = LUM_TRY(run_blocking([&]() -> Result<std::string> {
            return render::run_render_job(c.host(), req, c.render_state());
        }));
        return json::Out(out);
    });
    d.set_handler("render_cancel", [](CommandContext& c) -> Result<json::Out> {
        RenderState& state = c.render_state();
        state.cancel.store(true);
        std::shared_ptr<platform::Terminable> child;
        {
            std::lock_guard g(state.lock);
            child = std::move(state.child);
        }
        if (child) child->terminate();
        return json::Out(nullptr);
    });
}

}  // namespace lumarro
