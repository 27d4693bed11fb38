// Process entry: names the main thread (and with it the process, as ps and
// pgrep see it) "lumarro" and runs the application. A panic that
// reaches here ends the process with exit code 101.
#include <pthread.h>

#include <exception>

#include "app/startup.hpp"
#include "core/log.hpp"
#include "core/panic.hpp"
#include "platform/embedded_assets.hpp"
#include "platform/process.hpp"

int main(int argc, char** argv) {
    pthread_setname_np(pthread_self(), "lumarro");
    try {
        return lumarro::run_app(argc, argv, lumarro::platform::embedded_ui());
    } catch (...) {
        lumarro::platform::stop_all_children();
        lumarro::report_panic(std::current_exception(), "main");
        lumarro::log::shutdown();
        return lumarro::kPanicExitCode;
    }
}
