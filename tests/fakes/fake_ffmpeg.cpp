/*
 * Builds a shell script that stands in for ffmpeg and reads back the log it leaves. The script
 * picks codec and frame count out of its arguments, passes on or refuses what is not a test
 * encode, and otherwise logs the run before acting out the scripted delay and exit code.
 */
#include "fakes/fake_ffmpeg.hpp"

#include <fmt/format.h>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace lumarro::fakes {

namespace {

// Quotes a path for sh. A quote inside closes the string, adds an escaped quote and opens it
// again: it's becomes 'it'\''s'.
std::string quoted(const fs::path& p) {
    std::string q = "'";
    for (char c : p.string()) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

fs::path write_fake_ffmpeg(const fs::path& path, const std::vector<FakeCodec>& codecs, const fs::path& log,
                           const std::optional<fs::path>& real_ffmpeg) {
    std::ostringstream s;
    s << "#!/bin/sh\n"
         "codec=; frames=; null=; prev=\n"
         "for a in \"$@\"; do\n"
         "  case \"$prev\" in\n"
         "    -c:v) codec=$a ;;\n"
         "    -frames:v) frames=$a ;;\n"
         "    -f) [ \"$a\" = null ] && null=1 ;;\n"
         "  esac\n"
         "  prev=$a\n"
         "done\n"
         "if [ -z \"$null\" ] || { [ \"$frames\" != 5 ] && [ \"$frames\" != 240 ]; }; then\n";
    // exec replaces the shell, so the caller gets the real program's output and exit code
    // directly.
    if (real_ffmpeg)
        s << "  exec " << quoted(*real_ffmpeg) << " \"$@\"\n";
    else
        s << "  exit 1\n";
    // Logged before the sleep, so a run killed during its delay still counts.
    s << "fi\n"
         "echo \"$codec $frames\" >> "
      << quoted(log)
      << "\n"
         "case \"$codec\" in\n";
    for (const auto& c : codecs)
        s << fmt::format("  {}) if [ \"$frames\" = 5 ]; then sleep {}; exit {}; else sleep {}; exit {}; fi ;;\n",
                         c.codec, c.probe_seconds, c.probe_exit, c.timed_seconds, c.timed_exit);
    s << "esac\nexit 1\n";
    fs::create_directories(path.parent_path());
    {
        // The inner block closes the file before anyone can run it.
        std::ofstream out(path, std::ios::trunc);
        out << s.str();
    }
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    return path;
}

std::vector<std::string> fake_ffmpeg_calls(const fs::path& log) {
    std::vector<std::string> calls;
    // A log that does not exist yet reads as no calls.
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) calls.push_back(line);
    return calls;
}

}  // namespace lumarro::fakes
