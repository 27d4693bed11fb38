#pragma once
// The render preflight: every file a render request needs is opened (without
// reading, and without waiting on FIFOs or devices) before any work starts,
// and what the video will lack is listed for the user.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "json/value.hpp"
#include "platform/host.hpp"
#include "render/request.hpp"

namespace lumarro {

// One finding of the preflight.
struct RenderProblem {
    bool fatal = false;
    std::string origin;
    std::string problem;
    std::string path;  // empty for notes
};

json::Out to_json(const RenderProblem& p);

// Why a file can't be used ("file not found", "file can't be opened",
// "not a file", "file is empty"), or nothing when it can. Symbolic links are
// followed: a link is judged by the file it points to.
std::optional<std::string> file_problem(const std::string& path);

// The checks over a request, given the sound-effect library folder. Runs on
// the calling thread.
std::vector<RenderProblem> check_request(const render::RenderRequest& req,
                                         const std::optional<std::filesystem::path>& sfx_library);

// Looks up the sound-effect library, then runs the checks on the blocking pool.
Result<std::vector<RenderProblem>> run_preflight(const render::RenderRequest& req, Host& host);

}  // namespace lumarro
