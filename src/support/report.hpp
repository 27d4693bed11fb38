#pragma once
// The support report the user copies out of the interface and may post in
// public: version, system, the encoder check of this run, the library and the
// tail of the newest log file, with the home folder shortened to "~" and every
// password, key and token replaced by "[hidden]". Also the interface's own log
// lines, the log folder's path, and the hidden helper-program runner.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "encoders/status.hpp"

namespace lumarro {

inline constexpr size_t kReportLogLines = 300;

// Runs a program (a name looked up on $PATH, or a path) without a shell and
// answers its standard output (invalid UTF-8 replaced) when it exits with 0;
// nothing when it cannot start or fails. Standard error is dropped.
std::optional<std::string> run_hidden_command(std::string_view program, const std::vector<std::string>& args);

// Everything the report states, gathered before it is written.
struct ReportFacts {
    std::string version;
    std::string system;  // the system line
    std::string arch;
    std::optional<gpu::GpuStatus> gpu;
    std::string library;
    bool custom_library = false;
    uint64_t projects = 0;
    std::optional<std::filesystem::path> log_dir;
    std::optional<std::string> home;   // shortened to "~"
    std::vector<std::string> secrets;  // exact values hidden wherever they occur
};

ReportFacts gather_report_facts(std::string_view version, std::optional<std::filesystem::path> log_dir);
std::string render_support_report(const ReportFacts& facts);
std::string support_report(std::string_view version, std::optional<std::filesystem::path> log_dir);

// "PRETTY_NAME of os-release (kernel NAME RELEASE)" from the contents of
// /etc/os-release and uname; "Linux" when neither says anything.
std::string system_line(std::string_view os_release, std::string_view kernel_name, std::string_view kernel_release);

// The last lines of the newest "*.log" file of the folder, each ended by a
// line feed, or the sentence that says why there are none.
std::string log_tail(const std::optional<std::filesystem::path>& dir, size_t max_lines = kReportLogLines);

// Every occurrence of the home folder (3 bytes or longer) becomes "~".
std::string shorten_home(std::string text, const std::optional<std::string>& home);

// Replaces passwords, keys and tokens by "[hidden]": the exact `secrets`,
// the value after a marker ("key=", "token=", "password=", "Bearer ",
// "Authorization: " ...) up to white space, a quote, "&", "," or ";", and
// words shaped like API keys.
std::string mask_secrets(std::string_view text, const std::vector<std::string>& secrets = {});

}  // namespace lumarro
