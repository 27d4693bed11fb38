// The application's run loop in the window. Kept apart from the rest of
// start-up so that a program that never opens the window (lumarro-cmd) links
// nothing of the window's libraries.
#include <pthread.h>
#include <signal.h>

#include <fmt/format.h>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "app/dispatcher.hpp"
#include "app/setup.hpp"
#include "app/startup.hpp"
#include "core/log.hpp"
#include "core/panic.hpp"
#include "core/runtime.hpp"
#include "platform/page_painting.hpp"
#include "platform/process.hpp"
#include "platform/vips.hpp"
#include "platform/window_host.hpp"
#include "render/render_state.hpp"

namespace lumarro {

int run_app(int argc, char** argv, const platform::AssetTable& ui) {
    // Before any thread starts: the web engine's processes inherit the environment.
    platform::paint_on_processor_without_gpu();
    platform::settle_vips_environment();
    install_panic_hook();
    platform::WindowOptions options;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--automation") options.automation = true;

    // Signals that end the run loop are taken by one waiting thread.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    RenderState render_state;
    AppContext context = build_context_on_large_stack();

    auto folders = platform::default_app_folders();
    if (!folders) panic(fmt::format("error while running {}: {}", context.product, folders.error()));
    platform::WindowHost host(*folders, ui, options);
    if (auto s = start_logging(host, context, true); !s)
        panic(fmt::format("error while running {}: {}", context.product, s.error()));

    Dispatcher dispatcher(host, render_state);

    std::thread signal_waiter([&] {
        int sig = 0;
        sigwait(&stop_signals, &sig);
        host.exit(0);
    });
    signal_waiter.detach();

    // The window calls the setup hook once its event loop is ready.
    auto code = host.run(dispatcher.dispatch_function(), [&]() -> Status {
        if (auto s = app_setup(host); !s) panic(fmt::format("the setup hook failed: {}", s.error()));
        log::info("lumarro_lib", "{} {} started", context.product, context.version);
        // Files changed from now on may be this run's own: the sweep leaves them.
        const auto started = std::filesystem::file_time_type::clock::now();
        // Off the start-up path: the window shows while the sweep walks the library.
        blocking_pool().post([started] {
            try {
                sweep_leftovers(started);
            } catch (...) {
                (void)report_panic(std::current_exception(), "blocking");
            }
        });
        return {};
    });
    // Tasks still running end with the process; the programs they started
    // (a render's ffmpeg) must not run on without it.
    platform::stop_all_children();
    end_run_record();
    if (!code) panic(fmt::format("error while running {}: {}", context.product, code.error()));
    log::info("lumarro_lib", "{} ended", context.product);
    log::shutdown();
    // The process ends here, as the loop's end means. Unwinding would free
    // the host, the dispatcher and the render state under the feet of tasks
    // that still run on the pools (a render cleaning up after its ffmpeg was
    // stopped above).
    std::fflush(nullptr);
    std::_Exit(*code);
}

}  // namespace lumarro
