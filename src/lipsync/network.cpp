#include "lipsync/network.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "lipsync/model_table.hpp"

namespace lumarro::lipsync {
namespace {

float float_at(std::span<const unsigned char> bytes, size_t index) {
    const unsigned char* p = bytes.data() + index * 4;
    uint32_t bits = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                    static_cast<uint32_t>(p[3]) << 24;
    return std::bit_cast<float>(bits);
}

std::vector<float> block(std::span<const unsigned char> bytes, size_t offset, size_t count) {
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i) out[i] = float_at(bytes, offset + i);
    return out;
}

// A row-major rows × cols block, stored transposed (cols × rows).
std::vector<float> transposed_block(std::span<const unsigned char> bytes, size_t offset, size_t rows, size_t cols) {
    std::vector<float> out(rows * cols);
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < cols; ++c) out[c * rows + r] = float_at(bytes, offset + r * cols + c);
    return out;
}

GruLayer layer_at(std::span<const unsigned char> bytes, size_t inputs, size_t wih, size_t whh, size_t bih, size_t bhh) {
    GruLayer layer;
    layer.inputs = inputs;
    layer.w_ih_t = transposed_block(bytes, wih, kGateRows, inputs);
    layer.w_hh_t = transposed_block(bytes, whh, kGateRows, kHidden);
    layer.b_ih = block(bytes, bih, kGateRows);
    layer.b_hh = block(bytes, bhh, kGateRows);
    return layer;
}

// out[r] = (row r of W) · x + bias[r] for all 240 rows, W given transposed.
// Each row's products are summed in index order from zero, then the bias:
// the rows advance side by side, 24 at a time in eight-wide vectors, so the
// result is the same as one row at a time. The AVX2 copy is chosen at run
// time where the processor has it (without fused multiply-add: each product
// is rounded before it is added, as written).
typedef float Lanes __attribute__((vector_size(32)));
constexpr size_t kLanes = 8;
constexpr size_t kBlock = 3 * kLanes;
static_assert(kGateRows % kBlock == 0);

__attribute__((target_clones("avx2", "default"))) void affine(const float* w_t, const float* bias, const float* x,
                                                              size_t inputs, float* out) {
    for (size_t block = 0; block < kGateRows; block += kBlock) {
        Lanes a0 = {}, a1 = {}, a2 = {};
        for (size_t i = 0; i < inputs; ++i) {
            const float* column = w_t + i * kGateRows + block;
            const Lanes xi = Lanes{} + x[i];
            Lanes c0, c1, c2;  // the weights need not be 32-byte aligned
            std::memcpy(&c0, column, sizeof c0);
            std::memcpy(&c1, column + kLanes, sizeof c1);
            std::memcpy(&c2, column + 2 * kLanes, sizeof c2);
            a0 += c0 * xi;
            a1 += c1 * xi;
            a2 += c2 * xi;
        }
        for (size_t k = 0; k < kLanes; ++k) {
            out[block + k] = a0[k] + bias[block + k];
            out[block + kLanes + k] = a1[k] + bias[block + kLanes + k];
            out[block + 2 * kLanes + k] = a2[k] + bias[block + 2 * kLanes + k];
        }
    }
}

float sigmoid(float t) { return 1.0f / (1.0f + std::exp(-t)); }

}  // namespace

Model model_from_table(std::span<const unsigned char> bytes) {
    if (bytes.size() != table::kBytes) throw std::invalid_argument("the lip-sync table has the wrong size");
    Model m;
    for (size_t i = 0; i < kFeatures; ++i) {
        m.gamma[i] = float_at(bytes, table::kGamma + i);
        m.beta[i] = float_at(bytes, table::kBeta + i);
        m.mean[i] = float_at(bytes, table::kMean + i);
        m.variance[i] = float_at(bytes, table::kVariance + i);
    }
    m.first = layer_at(bytes, kFeatures, table::kFirstWih, table::kFirstWhh, table::kFirstBih, table::kFirstBhh);
    m.second = layer_at(bytes, kHidden, table::kSecondWih, table::kSecondWhh, table::kSecondBih, table::kSecondBhh);
    m.out_w = block(bytes, table::kOutW, kClasses * kHidden);
    m.out_b = block(bytes, table::kOutB, kClasses);
    m.mel = block(bytes, table::kMel, kBins * kBands);
    return m;
}

const Model& lipsync_model() {
    // A function-local static: its construction runs once, and concurrent
    // first callers wait for it.
    static const Model model = model_from_table(lipsync_model_table());
    return model;
}

void gru_step(const GruLayer& layer, const float* input, float* hidden) {
    float a[kGateRows];
    float g[kGateRows];
    affine(layer.w_ih_t.data(), layer.b_ih.data(), input, layer.inputs, a);
    affine(layer.w_hh_t.data(), layer.b_hh.data(), hidden, kHidden, g);
    for (size_t k = 0; k < kHidden; ++k) {
        float r = sigmoid(a[k] + g[k]);
        float z = sigmoid(a[kHidden + k] + g[kHidden + k]);
        float c = std::tanh(a[2 * kHidden + k] + r * g[2 * kHidden + k]);
        hidden[k] = z * hidden[k] + (1.0f - z) * c;
    }
}

std::vector<uint8_t> classify_frames(const Model& model, std::span<const float> features) {
    size_t n = features.size() / kFeatures;
    std::vector<uint8_t> classes(n);
    std::array<float, kFeatures> scale{};
    for (size_t i = 0; i < kFeatures; ++i) scale[i] = std::sqrt(model.variance[i] + 1e-5f);
    float h1[kHidden] = {};
    float h2[kHidden] = {};
    float y[kFeatures];
    for (size_t m = 0; m < n; ++m) {
        const float* f = features.data() + m * kFeatures;
        for (size_t i = 0; i < kFeatures; ++i)
            y[i] = (f[i] - model.mean[i]) / scale[i] * model.gamma[i] + model.beta[i];
        gru_step(model.first, y, h1);
        gru_step(model.second, h1, h2);
        size_t best = 0;
        float best_score = 0.0f;
        for (size_t c = 0; c < kClasses; ++c) {
            const float* row = model.out_w.data() + c * kHidden;
            float s = 0.0f;
            for (size_t i = 0; i < kHidden; ++i) s += row[i] * h2[i];
            s += model.out_b[c];
            if (c == 0 || s > best_score) {
                best = c;
                best_score = s;
            }
        }
        classes[m] = static_cast<uint8_t>(best);
    }
    return classes;
}

}  // namespace lumarro::lipsync
