/*
 * Runs the import and the thumbnail through run_blocking, while a cancel only signals the shared
 * registry by tag and answers null.
 */
#include "commands/visuals.hpp"

#include "core/runtime.hpp"
#include "library/visual_files.hpp"
#include "providers/cancel.hpp"
#include "thumbs/thumbs.hpp"

namespace lumarro::commands {

Result<json::Out> visual_import(CommandContext& c) {
    auto project = LUM_TRY(c.arg<std::string>("projectId"));
    auto scene = LUM_TRY(c.arg<std::string>("sceneId"));
    auto src = LUM_TRY(c.arg<std::string>("srcPath"));
    return to_json(LUM_TRY(run_blocking([&] { return lumarro::visual_import(project, scene, src); })));
}

Result<json::Out> visual_thumb(CommandContext& c) {
    auto path = LUM_TRY(c.arg<std::string>("path"));
    auto answer = run_blocking([&] { return lumarro::visual_thumb(path); });
    // The prefix is exactly 24 characters, the count cut off below, so "background task failed: x"
    // becomes "thumbnail failed: x". Change both together; other errors pass through unchanged.
    if (!answer && answer.error().starts_with("background task failed: "))
        return fail("thumbnail failed: " + answer.error().substr(24));
    return json::Out(LUM_TRY(std::move(answer)));
}

Result<json::Out> visuals_cancel(CommandContext& c) {
    auto tag = LUM_TRY(c.arg<std::string>("tag"));
    cancel_registry().cancel(tag);
    return nullptr;
}

}  // namespace lumarro::commands
