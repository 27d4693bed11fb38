#pragma once
// The render's ffmpeg runner: every ffmpeg process of a render goes through
// it. It asks ffmpeg for machine-readable progress and turns it into progress
// events, moves every filter graph into a file, registers the process in the
// render state so a cancel can stop it, watches the cancel flag, and turns a
// failed run into one sentence with the last lines of ffmpeg's error output.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "encoders/catalogue.hpp"
#include "platform/host.hpp"
#include "render/progress.hpp"
#include "render/render_state.hpp"

namespace lumarro::render {

// Runs one ffmpeg step and answers the frame count of its last "frame=" line
// (0 when there was none), or the error sentence ("cancelled" after a cancel).
Result<uint64_t> run_render_ffmpeg(Host& host, RenderState& state, gpu::VideoEncoder encoder,
                                   std::vector<std::string> args, const StepProgress* progress);

// Runs two ffmpeg steps as one: the standard output of `from` is piped into
// the standard input of `into`, so each works on a core of its own. Progress
// is read from `into`. Answers "cancelled" after a cancel, else the error
// sentence of the step that failed (a source stopped because its sink quit
// is not blamed: the sink failed, or had all it needed).
Status run_render_pipe(Host& host, RenderState& state, std::vector<std::string> from, std::vector<std::string> into,
                       const StepProgress* progress);

// One ffmpeg process of a render, started with its graphs moved into files
// and registered in the render state so a cancel stops it. Ending the object
// stops a process that was not waited for and removes its graph files.
class RenderChild {
public:
    static Result<std::unique_ptr<RenderChild>> start(Host& host, RenderState& state, gpu::VideoEncoder encoder,
                                                      std::vector<std::string> args, bool pipe_stdin);
    ~RenderChild();
    RenderChild(const RenderChild&) = delete;
    RenderChild& operator=(const RenderChild&) = delete;

    platform::Process& process() { return *proc_; }
    // Waits for the end, handing standard output to `out` as it arrives;
    // answers "cancelled" after a cancel, else the error sentence of a failed run.
    Status wait(const std::function<void(std::string_view)>& out);

private:
    RenderChild() = default;
    RenderState* state_ = nullptr;
    std::shared_ptr<platform::Process> proc_;
    std::vector<std::filesystem::path> files_;
    bool waited_ = false;
};

// "cancelled" when the render was cancelled.
Status check_cancelled(RenderState& state);

// How a build reads a filter graph from a file: the newer "-/filter:v path"
// form, or the older "-filter_script:v path" options (all that ffmpeg 5.1 has).
enum class GraphSyntax { SlashOption, ScriptOption };

struct GraphFiles {
    std::vector<std::string> args;
    std::vector<std::filesystem::path> files;
};
// Writes the graph after every "-filter_complex", "-lavfi", "-vf", "-filter:v",
// "-af" and "-filter:a" into a file of its own (named by `file_for` from a
// counter) and puts the file option in its place.
Result<GraphFiles> move_graphs_to_files(std::vector<std::string> args, GraphSyntax syntax,
                                        const std::function<Result<std::filesystem::path>(uint64_t)>& file_for);

// The estimated length of a command line: every argument plus 3.
uint64_t command_estimate(const std::vector<std::string>& args);
inline constexpr uint64_t kCommandLimit = 30000;

// The last 24 non-empty pieces of ffmpeg's error output.
class StderrTail {
public:
    void feed(std::string_view bytes);
    void add(std::string piece);
    // The last n pieces, oldest first, joined with " | ".
    std::string last(size_t n) const;

private:
    std::deque<std::string> pieces_;
};

// Forgets what was learned about the builds' graph syntax (tests).
void reset_graph_syntax_probe();

}  // namespace lumarro::render
