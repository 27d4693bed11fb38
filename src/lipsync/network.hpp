#pragma once
// The lip-sync network: feature normalisation, two stacked GRU layers of 80
// units and a linear layer over the 12 mouth shapes, one decision every
// 10 ms. Its parameters come from one table of 68,489 little-endian floats
// (the program carries the trained table; tests build their own).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "lipsync/features.hpp"

namespace lumarro::lipsync {

inline constexpr size_t kHidden = 80;
inline constexpr size_t kGateRows = 3 * kHidden;  // reset, update, candidate
inline constexpr size_t kClasses = 12;
inline constexpr std::string_view kShapeLetters = "DBIGHAXEKJCF";
inline constexpr char kNoShape = 'X';

// Where each block lies in the table, counted in floats.
namespace table {
inline constexpr size_t kGamma = 0;
inline constexpr size_t kBeta = 26;
inline constexpr size_t kMean = 52;
inline constexpr size_t kVariance = 78;
inline constexpr size_t kFirstWih = 104;
inline constexpr size_t kFirstWhh = 6344;
inline constexpr size_t kFirstBih = 25544;
inline constexpr size_t kFirstBhh = 25784;
inline constexpr size_t kSecondWih = 26024;
inline constexpr size_t kSecondWhh = 45224;
inline constexpr size_t kSecondBih = 64424;
inline constexpr size_t kSecondBhh = 64664;
inline constexpr size_t kOutW = 64904;
inline constexpr size_t kOutB = 65864;
inline constexpr size_t kMel = 65876;
inline constexpr size_t kFloats = 68489;
inline constexpr size_t kBytes = kFloats * 4;
}  // namespace table

// One GRU layer. The weight matrices are kept transposed (column i holds the
// 240 weights that input i feeds), so that all 240 dot products advance
// together while each still sums its products in index order.
struct GruLayer {
    size_t inputs = 0;
    std::vector<float> w_ih_t;  // inputs × 240
    std::vector<float> w_hh_t;  // 80 × 240
    std::vector<float> b_ih;    // 240
    std::vector<float> b_hh;    // 240
};

struct Model {
    std::array<float, kFeatures> gamma{}, beta{}, mean{}, variance{};
    GruLayer first, second;
    std::vector<float> out_w;  // 12 × 80, row-major
    std::vector<float> out_b;  // 12
    std::vector<float> mel;    // 201 × 13
};

// The model from a table's bytes (exactly table::kBytes; the bytes need not
// be aligned). Throws std::invalid_argument for another size.
Model model_from_table(std::span<const unsigned char> bytes);

// The program's own model, built from the embedded table on first use,
// exactly once even when several analyses start together.
const Model& lipsync_model();

// One time step: the 240 input and 240 hidden pre-activations from the old
// state, then h = z·h + (1 − z)·tanh(a_c + r·g_c) for each unit.
void gru_step(const GruLayer& layer, const float* input, float* hidden);

// The class of each analysis frame (n × 26 features in, n classes out): the
// normalised features run through both layers from zero states, the highest
// score winning, the lowest class on a tie.
std::vector<uint8_t> classify_frames(const Model& model, std::span<const float> features);

}  // namespace lumarro::lipsync
