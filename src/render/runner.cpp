/*
 * Starts the ffmpeg processes of a render, follows their output and cleans up after them.
 * RenderChild::start moves the filter graphs into files in the syntax the chosen build reads,
 * spawns the process and registers it in the render state; wait then drains its pipes and turns
 * the exit into a Status. One runner drives a single such child, the other drives two and copies
 * bytes between them. What was learned about each build is shared by the whole process behind two
 * mutexes, so children may be started from several threads at once.
 */
#include "render/runner.hpp"

#include <fmt/format.h>
#include <unistd.h>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "ass/text.hpp"
#include "core/log.hpp"
#include "core/utf8.hpp"
#include "library/paths.hpp"
#include "platform/process.hpp"
#include "render/filters.hpp"

namespace lumarro::render {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRunnerLog = "lumarro_lib::commands::render";

// Guards g_probe and is held just for short reads and writes. Where both mutexes are needed,
// g_probing is taken first.
std::mutex g_probe_lock;
std::mutex g_probing;                   // held while a build is asked
// An empty entry means that build has not been asked yet.
std::optional<GraphSyntax> g_probe[2];  // main build, older build
// Shared by all renders of this process, so two graphs written at the same time get different
// numbers and different files.
std::atomic<uint64_t> g_graph_counter{0};

// Takes error codes instead of exceptions, because it also runs in a destructor, and a file that
// is already gone must not stop the loop.
void remove_files(const std::vector<fs::path>& files) {
    for (const auto& f : files) {
        std::error_code ec;
        fs::remove(f, ec);
    }
}

// Asks a build whether it reads "-/filter:v <file>". Failures to run the probe
// at all fall back to the older option names for every build: they are what
// ffmpeg 5.1 understands and newer builds still accept.
GraphSyntax probe_graph_syntax(const fs::path& ffmpeg) {
    auto probe_file = workspace_temp_path(fmt::format("graph_probe_{}.txt", ::getpid()));
    if (!probe_file) return GraphSyntax::ScriptOption;
    if (!write_file(*probe_file, "null")) return GraphSyntax::ScriptOption;
    GraphSyntax answer = GraphSyntax::ScriptOption;
    // The graph "null" passes frames through unchanged and a single tiny frame goes to the null
    // output, so success depends on little more than the option being known.
    auto proc = platform::Process::start(
        ffmpeg, {"-nostdin", "-hide_banner", "-v", "error", "-f", "lavfi", "-i", "nullsrc=s=16x16:d=0.1", "-/filter:v",
                 probe_file->string(), "-frames:v", "1", "-f", "null", "-"});
    if (proc) {
        auto p = *proc;
        std::atomic<bool> done{false};
        std::thread watchdog([&] {
            // 200 waits of 100 ms give the probe about 20 seconds before it is terminated, so a
            // hanging build cannot block the render for good.
            for (int i = 0; i < 200 && !done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!done.load()) p->terminate();
        });
        auto status = p->wait();
        // Must be set before the join, or the join would last until the watchdog has counted
        // through its full 20 seconds.
        done = true;
        watchdog.join();
        if (status.success()) answer = GraphSyntax::SlashOption;
    }
    std::error_code ec;
    fs::remove(*probe_file, ec);
    return answer;
}

GraphSyntax graph_syntax_for(const fs::path& ffmpeg, bool older) {
    {
        std::lock_guard g(g_probe_lock);
        if (g_probe[older ? 1 : 0]) return *g_probe[older ? 1 : 0];
    }
    // The children a render starts at once (the sound, the scenes) ask
    // together: one asks the build, the others wait for its answer.
    std::lock_guard one_probe(g_probing);
    {
        // A second look, for threads that waited on g_probing: the one before them has stored the
        // answer by now, and without this check each would run the probe again.
        std::lock_guard g(g_probe_lock);
        if (g_probe[older ? 1 : 0]) return *g_probe[older ? 1 : 0];
    }
    // g_probe_lock is not held during the probe, so callers asking about a build that is already
    // known get their answer at once.
    GraphSyntax s = probe_graph_syntax(ffmpeg);
    log::info(kRunnerLog, "ffmpeg {} reads filter graphs with {}", ffmpeg.string(),
              s == GraphSyntax::SlashOption ? "\"-/filter\"" : "\"-filter_script\"");
    std::lock_guard g(g_probe_lock);
    g_probe[older ? 1 : 0] = s;
    return s;
}

}  // namespace

void reset_graph_syntax_probe() {
    std::lock_guard g(g_probe_lock);
    g_probe[0].reset();
    g_probe[1].reset();
}

Status check_cancelled(RenderState& state) {
    if (state.cancel.load()) return fail("cancelled");
    return {};
}

// With ScriptOption, {"-vf", "hflip", "out.mp4"} becomes {"-filter_script:v", <path>, "out.mp4"}.
// The caller owns the files only on success; on an error the ones listed so far are removed here.
Result<GraphFiles> move_graphs_to_files(std::vector<std::string> args, GraphSyntax syntax,
                                        const std::function<Result<fs::path>(uint64_t)>& file_for) {
    GraphFiles out;
    auto replacement = [&](std::string_view opt) -> std::optional<std::string> {
        bool slash = syntax == GraphSyntax::SlashOption;
        if (opt == "-filter_complex" || opt == "-lavfi") return slash ? "-/filter_complex" : "-filter_complex_script";
        if (opt == "-vf" || opt == "-filter:v") return slash ? "-/filter:v" : "-filter_script:v";
        if (opt == "-af" || opt == "-filter:a") return slash ? "-/filter:a" : "-filter_script:a";
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        auto opt = replacement(args[i]);
        // An option in last place has no graph after it and stays as it is.
        if (!opt || i + 1 >= args.size()) continue;
        auto path = file_for(g_graph_counter.fetch_add(1));
        if (!path) {
            remove_files(out.files);
            return fail(path.error());
        }
        if (auto w = write_file(*path, args[i + 1]); !w) {
            remove_files(out.files);
            return fail(fmt::format("failed to write the filter graph: {}", w.error()));
        }
        out.files.push_back(*path);
        args[i] = *opt;
        args[i + 1] = path->string();
        // Steps over the path just put in, so it is not itself examined as an option.
        ++i;
    }
    out.args = std::move(args);
    return out;
}

// {"-i", "a.mp4"} counts as (2 + 3) + (5 + 3) = 13.
uint64_t command_estimate(const std::vector<std::string>& args) {
    uint64_t n = 0;
    for (const auto& a : args) n += a.size() + 3;
    return n;
}

void StderrTail::add(std::string piece) {
    // Dropping the oldest piece before adding keeps the queue at 24 or fewer.
    if (pieces_.size() == 24) pieces_.pop_front();
    pieces_.push_back(std::move(piece));
}

// Splits at carriage returns as well as newlines, since ffmpeg rewrites its status line with a
// bare "\r". Empty stretches are skipped, so "a\r\nb" adds "a" and "b". Each call is split on its
// own: a line arriving in two calls becomes two pieces.
void StderrTail::feed(std::string_view bytes) {
    std::string text = utf8_lossy(bytes);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        if (end > start) add(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string StderrTail::last(size_t n) const {
    // With 10 pieces and n = 6 this starts at 4. The comparison comes first because the unsigned
    // subtraction would wrap when there are fewer than n.
    size_t from = pieces_.size() > n ? pieces_.size() - n : 0;
    std::string out;
    for (size_t i = from; i < pieces_.size(); ++i) {
        if (i > from) out += " | ";
        out += pieces_[i];
    }
    return out;
}

// proc_ is null when start gave up before spawning; then only the graph files are left to remove.
// The files go last, after the process that may be reading them was told to stop.
RenderChild::~RenderChild() {
    if (proc_) {
        if (!waited_) proc_->terminate();
        state_->remove_child(proc_);
    }
    remove_files(files_);
}

Result<std::unique_ptr<RenderChild>> RenderChild::start(Host& host, RenderState& state, gpu::VideoEncoder encoder,
                                                        std::vector<std::string> args, bool pipe_stdin) {
    // "-nostdin" only stops ffmpeg reading keys; frames piped in still arrive.
    std::vector<std::string> full{"-nostdin", "-hide_banner"};
    full.insert(full.end(), std::make_move_iterator(args.begin()), std::make_move_iterator(args.end()));

    auto program = gpu::ffmpeg_for_encoder(host, encoder);
    GraphSyntax syntax = GraphSyntax::ScriptOption;
    if (program) syntax = graph_syntax_for(*program, gpu::encoder_uses_older_build(encoder));
    auto pid = ::getpid();
    auto graphs = LUM_TRY(move_graphs_to_files(std::move(full), syntax, [&](uint64_t n) {
        return workspace_temp_path(fmt::format("graph_{}_{}.txt", pid, n));
    }));
    // Made before the checks below, so that each early return from here on removes the graph files
    // through the destructor.
    std::unique_ptr<RenderChild> child(new RenderChild());
    child->state_ = &state;
    child->files_ = std::move(graphs.files);
    // Measured after the graphs have moved out, so a long graph counts only as the length of its
    // path.
    uint64_t estimate = command_estimate(graphs.args);
    if (estimate > kCommandLimit)
        return fail(fmt::format(
            "this render step needs a {}-character command, more than Windows allows; please send this message to "
            "support",
            estimate));
    if (!program) return fail(program.error());
    LUM_CHECK(check_cancelled(state));
    platform::SpawnOptions options;
    options.pipe_stdin = pipe_stdin;
    // Raw frames of megabytes pass through these pipes (to an encoder, from a
    // picture decode or a scene graph): 1 MiB pipes take a frame in a few
    // writes rather than fifty, each a switch between the two processes.
    options.pipe_bytes = 1 << 20;
    auto started = platform::Process::start(*program, graphs.args, options);
    if (!started) return fail(fmt::format("failed to start ffmpeg: {}", started.error()));
    child->proc_ = *started;
    // Registered before the flag is read again: a cancel at this point either finds the child in
    // the state or is seen by the check below.
    state.add_child(child->proc_);
    // A cancel that came while the process was starting found no child to stop.
    if (state.cancel.load()) child->proc_->terminate();
    return child;
}

Status RenderChild::wait(const std::function<void(std::string_view)>& out) {
    // Set before waiting, so the destructor no longer terminates the process. The method is meant
    // to run once per child.
    waited_ = true;
    StderrTail tail;
    bool killed = false;
    // Runs whenever the process prints something; killed limits it to one terminate, however much
    // output still follows.
    auto watch_cancel = [&] {
        if (!killed && state_->cancel.load()) {
            killed = true;
            proc_->terminate();
        }
    };
    auto status = proc_->wait({
        .out =
            [&](std::string_view bytes) {
                watch_cancel();
                if (out) out(bytes);
            },
        .err =
            [&](std::string_view bytes) {
                watch_cancel();
                tail.feed(bytes);
            },
    });
    state_->remove_child(proc_);
    // A cancel outranks the exit status, so even a process that finished well is reported as
    // cancelled.
    if (state_->cancel.load()) return fail("cancelled");
    if (status.success()) return {};
    // Exit code 1 reads "ffmpeg failed (exit Some(1)): ...", and a process that did not exit by
    // itself reads "None".
    std::string exit = status.exited ? fmt::format("Some({})", status.code) : "None";
    return fail(fmt::format("ffmpeg failed (exit {}): {}", exit, tail.last(6)));
}

Result<uint64_t> run_render_ffmpeg(Host& host, RenderState& state, gpu::VideoEncoder encoder,
                                   std::vector<std::string> args, const StepProgress* progress) {
    if (progress) {
        // Sends the progress report to standard output, where the reader below picks it up. It
        // goes in front because ffmpeg options placed after the last output would not apply.
        args.insert(args.begin(), {"-progress", "pipe:1", "-nostats"});
        report_step_progress(*progress, host, 0.0, 0.0);
    }
    auto child = LUM_TRY(RenderChild::start(host, state, encoder, std::move(args), false));
    ProgressReader reader{&host, progress};
    platform::LineSplitter lines([&](std::string_view line) { reader.line(line); });
    // Returns early on a failure or cancel, so the final 1.0 is reported only for a finished step.
    LUM_CHECK(child->wait([&](std::string_view bytes) { lines.feed(utf8_lossy(bytes)); }));
    lines.finish();
    if (progress) report_step_progress(*progress, host, 1.0, progress->seconds);
    return reader.frames;
}

Status run_render_pipe(Host& host, RenderState& state, std::vector<std::string> from, std::vector<std::string> into,
                       const StepProgress* progress) {
    if (progress) {
        into.insert(into.begin(), {"-progress", "pipe:1", "-nostats"});
        report_step_progress(*progress, host, 0.0, 0.0);
    }
    // The sink starts first, so a reader is there when frames come. If the source then fails to
    // start, leaving this function destroys the sink, which stops it and removes its files.
    auto sink = LUM_TRY(RenderChild::start(host, state, gpu::VideoEncoder::Cpu, std::move(into), true));
    auto source = LUM_TRY(RenderChild::start(host, state, gpu::VideoEncoder::Cpu, std::move(from), false));
    ProgressReader reader{&host, progress};
    Status sink_status;
    // Both children must be drained at the same time: this thread is busy copying frames, and a
    // sink whose output nobody reads would block on a full pipe. sink_status is read only after
    // the join.
    std::thread sink_thread([&] {
        platform::LineSplitter lines([&](std::string_view line) { reader.line(line); });
        sink_status = sink->wait([&](std::string_view bytes) { lines.feed(utf8_lossy(bytes)); });
        lines.finish();
    });
    // Once the sink stops reading, the source is stopped too rather than
    // left writing into a closed pipe.
    bool sink_gone = false;
    Status source_status = source->wait([&](std::string_view bytes) {
        if (sink_gone) return;
        if (!sink->process().write_stdin(bytes)) {
            sink_gone = true;
            source->process().terminate();
        }
    });
    // Closing the pipe tells the sink its input has ended. It must come before the join, as the
    // sink would otherwise keep waiting for frames.
    sink->process().close_stdin();
    sink_thread.join();
    if (state.cancel.load()) return fail("cancelled");
    // A sink that stopped reading has either failed or taken all it needs
    // (a length limit): either way the source's stop is not the news.
    if (!sink_gone) LUM_CHECK(source_status);
    LUM_CHECK(sink_status);
    if (progress) report_step_progress(*progress, host, 1.0, progress->seconds);
    return {};
}

}  // namespace lumarro::render
