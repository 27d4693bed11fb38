#pragma once
// The one logging facade: records with a level and a module-path target
// ("lumarro_lib::commands::tts", "panic", "webview") go to standard output and
// to the rotating log file, as lines "[YYYY-MM-DD][HH:MM:SS][target][LEVEL] message"
// stamped in UTC. Records below Info are dropped everywhere.

#include <fmt/format.h>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace lumarro::log {

enum class Level { Error = 0, Warn = 1, Info = 2, Debug = 3, Trace = 4 };

using Clock = std::function<std::chrono::system_clock::time_point()>;

struct Config {
    std::filesystem::path dir;        // created with its parents
    std::string product = "Lumarro";  // names the file: Lumarro.log
    uint64_t size_limit = 5'242'880;  // rotate before the file would pass this
    bool to_stdout = true;
    Clock clock;  // defaults to the system clock
};

// Starts logging: creates the folder, opens the log file for appending
// (rotating it at once when it already holds the size limit) and prunes the
// rotated files to the three newest. Replaces any earlier configuration.
Status init(const Config& config);

// Stops writing to the file (records then go nowhere but standard output).
void shutdown();

bool enabled(Level level);
// A message longer than this is cut (on a character boundary) and says how
// many bytes were left out, so one record never fills the log.
inline constexpr size_t kMaxMessageBytes = 64 * 1024;
void write(Level level, std::string_view target, std::string_view message);

// The log file in use, empty before init.
std::filesystem::path current_file();

template <class... A>
void error(std::string_view target, fmt::format_string<A...> f, A&&... a) {
    write(Level::Error, target, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void warn(std::string_view target, fmt::format_string<A...> f, A&&... a) {
    write(Level::Warn, target, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void info(std::string_view target, fmt::format_string<A...> f, A&&... a) {
    if (enabled(Level::Info)) write(Level::Info, target, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void debug(std::string_view target, fmt::format_string<A...> f, A&&... a) {
    if (enabled(Level::Debug)) write(Level::Debug, target, fmt::format(f, std::forward<A>(a)...));
}

// Formats one record as it is written ("[2026-12-14][05:06:07][target][INFO] text\n").
std::string format_line(std::chrono::system_clock::time_point t, Level level, std::string_view target,
                        std::string_view message);

}  // namespace lumarro::log
