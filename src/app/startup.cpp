/*
 * Builds the application's identity from compiled-in constants, either directly or on a helper
 * thread with a larger stack, and passes its product name to the logger's configuration. When the
 * host can't supply a log folder, start_logging returns that error before logging is initialised.
 */
#include "app/startup.hpp"

#include <pthread.h>

#include <fmt/format.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/identity.hpp"
#include "core/log.hpp"
#include "core/panic.hpp"

namespace lumarro {

AppContext build_context() {
    return AppContext{std::string(kProductName), std::string(kIdentifier), std::string(kVersion)};
}

AppContext build_context_on_large_stack() {
    struct Job {
        AppContext context;
        bool failed = false;
    } job;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 8 * 1024 * 1024);
    pthread_t thread;
    int rc = pthread_create(
        &thread, &attr,
        [](void* p) -> void* {
            auto* j = static_cast<Job*>(p);
            // An exception must not leave a thread's entry function, so it becomes a flag that the
            // waiting thread checks.
            try {
                j->context = build_context();
            } catch (...) {
                j->failed = true;
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) panic(fmt::format("unable to create thread with 8MiB stack: {}", std::strerror(rc)));
    // The thread writes into job on this function's stack, so the join has to come before job is
    // read or goes out of scope.
    pthread_join(thread, nullptr);
    if (job.failed) {
        std::fprintf(stderr, "creating the application context failed\n");
        std::_Exit(kPanicExitCode);
    }
    return job.context;
}

Status start_logging(Host& host, const AppContext& context, bool to_stdout) {
    auto dir = host.app_log_dir();
    if (!dir) return fail(dir.error());
    log::Config cfg;
    cfg.dir = *dir;
    cfg.product = context.product;
    cfg.to_stdout = to_stdout;
    return log::init(cfg);
}

}  // namespace lumarro
