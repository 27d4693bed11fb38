// WAV files: the sound-effect reader (16-bit stereo 44.1 kHz only) and the
// header repair of recordings, which must leave a repaired file that needs
// no second repair and never change the sample data.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_support.hpp"
#include "motion/frames.hpp"
#include "render/sfx_track.hpp"
#include "voiceover/audio_files.hpp"

using namespace lumarro;

namespace {

std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes = fuzz::as_text(data, size);
    if (auto samples = render::read_effect_wav(bytes))
        fuzz::check(samples->size() % 2 == 0, "stereo samples come in pairs");
    (void)motion::looks_like_wav(bytes);

    const auto file = fuzz::scratch_dir() / "in.wav";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    auto first = repair_wav_header(file);
    fuzz::check(first.has_value(), "a readable file can be checked");
    std::string after = read_all(file);
    fuzz::check(after.size() == bytes.size(), "the repair keeps the file's length");
    if (*first) {
        // Only the byte rate and block align (six bytes) may change.
        size_t changed = 0;
        for (size_t i = 0; i < after.size(); ++i) changed += after[i] != bytes[i];
        fuzz::check(changed <= 6, "the repair changes nothing but two header fields");
        auto second = repair_wav_header(file);
        fuzz::check(second.has_value() && !*second, "a repaired header needs no second repair");
    } else {
        fuzz::check(after == bytes, "a file with nothing to repair is unchanged");
    }
    return 0;
}
