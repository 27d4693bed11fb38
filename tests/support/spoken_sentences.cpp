/*
 * Runs the synthesis script in a shell and reads back the numbered files it leaves in the output
 * folder: raw floats in `.f32`, one class byte per frame in `.cls`. Separately turns float samples
 * into a WAV file built in memory.
 */
#include "support/spoken_sentences.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "support/build_paths.hpp"
#include "support/call.hpp"

namespace fs = std::filesystem;

namespace lumarro::testing {

std::vector<SpokenSentence> speak_sentences(const fs::path& dir, const std::string& voice, const std::string& set,
                                            int count) {
    std::string line = fmt::format("/usr/bin/python3 {} --voice {} --set {} --count {} --out {} --jobs 4 2>&1",
                                   shell_quote((lipsync_tool_dir() / "synthesize.py").string()), voice, set, count,
                                   shell_quote(dir.string()));
    ProcessRun run = run_shell(line);
    std::vector<SpokenSentence> out;
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; the
    // caller gets an empty list.
    EXPECT_EQ(run.status, 0) << "festival and its voices are needed (scripts/setup installs them): " << run.out;
    if (run.status != 0) return out;
    for (int i = 0; i < count; ++i) {
        fs::path base = dir / fmt::format("{:04d}", i);
        std::string samples = read_file(base.string() + ".f32");
        std::string classes = read_file(base.string() + ".cls");
        SpokenSentence s;
        // Four bytes a float: 64000 bytes give 16000 samples.
        s.samples.resize(samples.size() / 4);
        std::memcpy(s.samples.data(), samples.data(), s.samples.size() * 4);
        s.classes.assign(classes.begin(), classes.end());
        out.push_back(std::move(s));
    }
    return out;
}

void write_wav16(const fs::path& path, const std::vector<float>& samples) {
    auto u16 = [](uint32_t v) { return std::string{char(v & 0xff), char((v >> 8) & 0xff)}; };
    auto u32 = [&](uint32_t v) { return u16(v & 0xffff) + u16(v >> 16); };
    auto bytes = static_cast<uint32_t>(samples.size() * 2);
    // 36 is the 44-byte header less the RIFF tag and its size field.
    std::string wav = "RIFF" + u32(36 + bytes) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(16000) + u32(32000) +
                      u16(2) + u16(16) + "data" + u32(bytes);
    for (float s : samples) {
        // The upper bound keeps 1.0 from becoming 32768, which int16_t cannot hold: it gives
        // 32767.
        auto v = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 32767.0f / 32768.0f) * 32768.0f));
        wav += u16(static_cast<uint16_t>(v));
    }
    write_file(path, wav);
}

}  // namespace lumarro::testing
