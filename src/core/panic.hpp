#pragma once
// Panics: unrecoverable failures inside the program. Every panic, and every
// exception that escapes a task or a command, is logged at error level with
// target "panic", its description and a backtrace, and also written to
// standard error. A panic that reaches the process entry ends the process with
// exit code 101.

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lumarro {

inline constexpr int kPanicExitCode = 101;

// The exception thrown by panic(); carries the message.
class Panic : public std::runtime_error {
public:
    explicit Panic(const std::string& message) : std::runtime_error(message) {}
};

// Raises a panic with this message.
[[noreturn]] void panic(std::string_view message);

// Installs the process-wide hook (std::terminate handler included); the
// handler that was installed before is kept and called after logging.
void install_panic_hook();

// Logs one panic record for the exception in flight (or the given text) and
// writes it to standard error. Returns the short description used in answers
// such as "background task failed: {}".
std::string report_panic(std::exception_ptr ex, std::string_view thread_label);

// The backtrace captured when the most recent exception was thrown on this
// thread, symbolised, one frame per line.
std::string last_throw_backtrace();

// A backtrace of the calling thread now.
std::string capture_backtrace(int skip = 1);

// The description of an exception: its what() text, or its type.
std::string describe_exception(std::exception_ptr ex);

}  // namespace lumarro
