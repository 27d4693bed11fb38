/*
 * Reports where the installed editor keeps its drafts, and exports a project there as a draft.
 * Both handlers do their work inside run_blocking.
 */
#include "commands/capcut.hpp"

#include "capcut/export.hpp"
#include "capcut/installed.hpp"
#include "core/runtime.hpp"
#include "core/utf8.hpp"

namespace lumarro::commands {

Result<json::Out> capcut_export(CommandContext& c) {
    auto req = LUM_TRY(c.arg<CapCutExportRequest>("req"));
    Host& host = c.host();
    // The job may move the request out because it is the last user of it; nothing after this line
    // reads `req`.
    return run_blocking([&]() -> Result<json::Out> { return export_capcut_draft(host, std::move(req)); });
}

Result<json::Out> capcut_status(CommandContext&) {
    return run_blocking([]() -> Result<json::Out> {
        json::Out answer = json::Out::object();
        // A missing drafts folder is an answer, not an error: both fields are then null and the
        // call still succeeds.
        auto dir = capcut::capcut_drafts_dir();
        answer["draftDir"] = dir ? json::Out(path_text(*dir)) : json::Out(nullptr);
        answer["appVersion"] = dir ? json::Out(capcut::capcut_identity(*dir).app_version) : json::Out(nullptr);
        return answer;
    });
}

}  // namespace lumarro::commands
