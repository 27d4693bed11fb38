// The lip-sync training tool's bridge to the program's own feature code.
//
//   lipsync-features SAMPLES.f32 FEATURES.f32   raw 16 kHz mono little-endian
//                                               floats in, n × 26 features out
//   lipsync-features --list LIST                 the same for each "SAMPLES FEATURES"
//                                               line of a list file
//   lipsync-features --mel MEL.f32              the 201 × 13 mel filterbank
//
// Features and filterbank are written as little-endian 32-bit floats.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "lipsync/features.hpp"

namespace {

bool write_floats(const char* path, const std::vector<float>& values) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(values.data()),
              static_cast<std::streamsize>(values.size() * sizeof(float)));
    return static_cast<bool>(out);
}

bool export_features(const std::string& samples_path, const std::string& features_path) {
    std::ifstream in(samples_path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", samples_path.c_str());
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::copy_n(bytes.data(), samples.size() * sizeof(float), reinterpret_cast<char*>(samples.data()));
    using namespace lumarro::lipsync;
    static const std::vector<float> mel = mel_filterbank();
    return write_floats(features_path.c_str(), feature_matrix(log_mel_energies(samples, mel)));
}

}  // namespace

int main(int argc, char** argv) {
    using namespace lumarro::lipsync;
    if (argc != 3) {
        std::fprintf(stderr, "usage: lipsync-features SAMPLES.f32 FEATURES.f32 | --list LIST | --mel MEL.f32\n");
        return 2;
    }
    std::string first = argv[1];
    if (first == "--mel") return write_floats(argv[2], mel_filterbank()) ? 0 : 1;
    if (first == "--list") {
        std::ifstream list(argv[2]);
        std::string in, out;
        while (list >> in >> out)
            if (!export_features(in, out)) return 1;
        return 0;
    }
    return export_features(first, argv[2]) ? 0 : 1;
}
