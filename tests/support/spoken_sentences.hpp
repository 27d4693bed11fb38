#pragma once
// Speech for the lip-sync tests, made by the training tool's recipe
// (tools/lipsync-train/synthesize.py): festival speaks seeded sentences and
// each analysis frame gets the mouth-shape class of the phone it shows.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lumarro::testing {

struct SpokenSentence {
    std::vector<float> samples;    // 16 kHz mono
    std::vector<uint8_t> classes;  // one per analysis frame
};

// Speaks `count` sentences of a set ("heldout") with a voice ("slt", "kal")
// into `dir`, and reads them back. Fails the calling test when festival or
// the voice is missing.
std::vector<SpokenSentence> speak_sentences(const std::filesystem::path& dir, const std::string& voice,
                                            const std::string& set, int count);

// Writes 16 kHz mono samples as a 16-bit WAV file.
void write_wav16(const std::filesystem::path& path, const std::vector<float>& samples);

}  // namespace lumarro::testing
