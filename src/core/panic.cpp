/*
 * Turns failures into log records with a backtrace. An exception is described by rethrowing it,
 * its frames come from the record kept at the throw on the same thread, and report_panic joins the
 * two into one error record plus a line on standard error. The terminate handler takes the same
 * path, then closes the log and ends the process.
 */
#include "core/panic.hpp"

#include <cxxabi.h>
#define BOOST_STACKTRACE_LINK
#include <execinfo.h>
#include <fmt/format.h>
#include <boost/stacktrace/frame.hpp>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "core/log.hpp"
#include "core/throw_trace.hpp"

namespace lumarro {

namespace {

std::string symbolise(void* const* frames, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        boost::stacktrace::frame f(frames[i]);
        std::string name = f.name();
        std::string file = f.source_file();
        // A frame without a known symbol is shown by its address, so no frame is lost from the
        // list.
        if (name.empty()) name = fmt::format("{}", frames[i]);
        if (!file.empty())
            out += fmt::format("  {:>2}: {} at {}:{}\n", i, name, file, f.source_line());
        else
            out += fmt::format("  {:>2}: {}\n", i, name);
    }
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::terminate_handler g_previous_terminate = nullptr;

void on_terminate() {
    std::exception_ptr ex = std::current_exception();
    // Must come before the log is shut down, because the report is written through it.
    report_panic(ex, "main");
    log::shutdown();
    if (g_previous_terminate && !ex) g_previous_terminate();
    // Ends without running static destructors or atexit handlers, which could touch state that
    // other threads still use.
    std::_Exit(kPanicExitCode);
}

}  // namespace

std::string capture_backtrace(int skip) {
    void* frames[64];
    int n = ::backtrace(frames, 64);
    // With no more frames than are to be skipped the answer is empty, and the count passed on
    // stays positive.
    if (skip >= n) return {};
    return symbolise(frames + skip, n - skip);
}

std::string last_throw_backtrace() {
    const ThrowTrace& t = detail::last_throw_trace();
    if (t.depth <= 0) return "  (no backtrace)";
    // Skip the interposed throw itself.
    int skip = t.depth > 1 ? 1 : 0;
    return symbolise(t.frames + skip, t.depth - skip);
}

[[noreturn]] void panic(std::string_view message) { throw Panic(std::string(message)); }

std::string describe_exception(std::exception_ptr ex) {
    if (!ex) return "unknown failure";
    try {
        std::rethrow_exception(ex);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        const std::type_info* t = abi::__cxa_current_exception_type();
        if (t) {
            int status = 0;
            // The demangled name is allocated with malloc, so it is copied into a string and then
            // freed; free accepts the null of a failed call.
            char* dem = abi::__cxa_demangle(t->name(), nullptr, nullptr, &status);
            std::string name = (status == 0 && dem) ? dem : t->name();
            std::free(dem);
            return "exception of type " + name;
        }
        return "unknown exception";
    }
}

std::string report_panic(std::exception_ptr ex, std::string_view thread_label) {
    std::string what = describe_exception(ex);
    // Without an exception no throw was recorded for this failure, so the current stack is used,
    // less the frames of capture_backtrace and this function.
    std::string trace = ex ? last_throw_backtrace() : capture_backtrace(2);
    std::string description = fmt::format("thread '{}' panicked: {}", thread_label, what);
    log::error("panic", "{}\n{}", description, trace);
    // The previous hook's behaviour: the panic on standard error.
    std::fprintf(stderr, "%s\n", description.c_str());
    std::fflush(stderr);
    return what;
}

void install_panic_hook() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    g_previous_terminate = std::set_terminate(on_terminate);
}

}  // namespace lumarro
