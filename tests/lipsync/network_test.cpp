// The network and its features against a plain reference written here from
// the definitions alone: double precision, a naive DFT, the mel triangles and
// the GRU equations, on a random table and a speech-like signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "lipsync/analyze.hpp"
#include "lipsync/features.hpp"
#include "lipsync/network.hpp"

namespace lumarro::lipsync {
namespace {

// Sizes are related: K = N/2 + 1 spectrum bins, F = 2·B (energies, then deltas) and G = 3·H (three
// gate blocks). They are literals apart from the library's constants, so a changed size there
// shows up as a mismatch here.
constexpr size_t N = 400, K = 201, B = 13, F = 26, H = 80, G = 240, C = 12;

// Builds B + 2 = 15 corner frequencies equally spaced on the mel scale from 0 to 8000 Hz. Band b
// rises from p[b] to its peak of 1 at p[b + 1] and falls to p[b + 2], so neighbouring bands
// overlap. The result has one row of B weights per spectrum bin.
std::vector<double> reference_mel() {
    auto to_mel = [](double f) { return 2595.0 * std::log10(1.0 + f / 700.0); };
    auto to_hz = [](double m) { return 700.0 * (std::pow(10.0, m / 2595.0) - 1.0); };
    std::vector<double> p(15);
    for (size_t i = 0; i < 15; ++i) p[i] = to_hz(to_mel(8000.0) * static_cast<double>(i) / 14.0);
    std::vector<double> mel(K * B);
    for (size_t k = 0; k < K; ++k)
        for (size_t b = 0; b < B; ++b) {
            // At 16 kHz a 400-point transform has bins 16000 / 400 = 40 Hz apart, so the last one,
            // k = 200, lies at 8000 Hz.
            double f = 40.0 * static_cast<double>(k);
            // Outside the triangle one of the two slopes is negative; the minimum picks it and the
            // maximum turns it into 0.
            mel[k * B + b] =
                std::max(0.0, std::min((f - p[b]) / (p[b + 1] - p[b]), (p[b + 2] - f) / (p[b + 2] - p[b + 1])));
        }
    return mel;
}

// Log-mel energies with a naive DFT in double precision.
std::vector<double> reference_log_mel(const std::vector<float>& x, const std::vector<double>& mel) {
    // Only full windows count: 399 samples give 0 frames, 400 give 1 and 560 give 2. The size test
    // comes first because the unsigned subtraction would wrap around for a shorter signal.
    size_t n = x.size() < N ? 0 : 1 + (x.size() - N) / 160;
    std::vector<double> cos_t(N), sin_t(N), w(N);
    for (size_t i = 0; i < N; ++i) {
        cos_t[i] = std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / N);
        sin_t[i] = std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / N);
        // sin² of the half angle is the periodic Hann window: w[0] is 0, w[200] is 1, and the
        // divisor is N, not N - 1.
        double s = std::sin(std::numbers::pi * static_cast<double>(i) / N);
        w[i] = s * s;
    }
    std::vector<double> out(n * B), frame(N), power(K);
    for (size_t m = 0; m < n; ++m) {
        for (size_t i = 0; i < N; ++i) frame[i] = x[m * 160 + i] * w[i];
        for (size_t k = 0; k < K; ++k) {
            double re = 0, im = 0;
            for (size_t i = 0; i < N; ++i) {
                // The angle repeats every N steps, so one table of N values serves all bins: k = 3
                // and i = 150 give 450 % 400 = 50.
                size_t at = (k * i) % N;
                re += frame[i] * cos_t[at];
                im -= frame[i] * sin_t[at];
            }
            power[k] = re * re + im * im;
        }
        for (size_t b = 0; b < B; ++b) {
            double e = 0;
            for (size_t k = 0; k < K; ++k) e += power[k] * mel[k * B + b];
            // The floor of 1e-10 keeps the logarithm finite in the silent stretches and makes
            // their energy exactly -100 dB.
            out[m * B + b] = 10.0 * std::log10(std::max(e, 1e-10));
        }
    }
    return out;
}

// Frames before the start and past the end count as 0, not as copies of the edge frame. For a
// signal at -100 dB throughout, the first delta is therefore 0.5 · (-100 - 100) = -100, the second
// -50 and the third 0.
std::vector<double> reference_features(const std::vector<double>& L) {
    size_t n = L.size() / B;
    auto at = [&](long m, size_t b) { return m < 0 || m >= long(n) ? 0.0 : L[size_t(m) * B + b]; };
    std::vector<double> f(n * F);
    for (size_t m = 0; m < n; ++m)
        for (size_t b = 0; b < B; ++b) {
            long i = long(m);
            f[m * F + b] = L[m * B + b];
            f[m * F + B + b] = 0.5 * (at(i, b) + at(i + 1, b) - at(i - 1, b) - at(i - 2, b));
        }
    return f;
}

struct Table {
    std::vector<float> v = std::vector<float>(table::kFloats);
    // Writes each float as four bytes, lowest first, by shifting, so the result does not depend on
    // the machine's byte order: 1.0f is 0x3F800000 and becomes 00 00 80 3F.
    std::vector<unsigned char> bytes() const {
        std::vector<unsigned char> out(v.size() * 4);
        for (size_t i = 0; i < v.size(); ++i) {
            uint32_t u = std::bit_cast<uint32_t>(v[i]);
            for (int k = 0; k < 4; ++k) out[i * 4 + k] = static_cast<unsigned char>(u >> (8 * k));
        }
        return out;
    }
};

// The same seed gives the same table on each run with one standard library. Energies and deltas
// get separate mean and variance ranges, and variances stay positive, so the normalised inputs
// keep a moderate size. The order of the draws is part of the result: moving one changes the
// values after it.
Table random_table(uint32_t seed) {
    std::mt19937 rng(seed);
    auto uniform = [&](double lo, double hi) { return float(std::uniform_real_distribution<double>(lo, hi)(rng)); };
    Table t;
    for (size_t i = 0; i < F; ++i) {
        t.v[table::kGamma + i] = uniform(0.5, 1.5);
        t.v[table::kBeta + i] = uniform(-0.3, 0.3);
        t.v[table::kMean + i] = i < B ? uniform(-10, 30) : uniform(-1, 1);
        t.v[table::kVariance + i] = i < B ? uniform(100, 400) : uniform(10, 40);
    }
    // Fills everything from the first weight up to the filterbank in one go, so the weights and
    // biases of both layers and of the output must lie between these two offsets.
    for (size_t i = table::kFirstWih; i < table::kMel; ++i) t.v[i] = uniform(-0.35, 0.35);
    std::vector<double> mel = reference_mel();
    for (size_t i = 0; i < mel.size(); ++i) t.v[table::kMel + i] = float(mel[i]);
    return t;
}

double sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }

// One GRU step with separate input and recurrent biases. Rows come in three blocks of H: reset,
// update, candidate. The reset gate scales the recurrent product after its bias was added, not the
// state before the product; the two variants give different numbers. `h` can be overwritten in
// place because the first loop has already read all of it into `g`.
void reference_gru(const std::vector<float>& t, size_t wih, size_t whh, size_t bih, size_t bhh, size_t in_size,
                   const std::vector<double>& x, std::vector<double>& h) {
    std::vector<double> a(G), g(G);
    for (size_t r = 0; r < G; ++r) {
        a[r] = t[bih + r];
        g[r] = t[bhh + r];
        for (size_t i = 0; i < in_size; ++i) a[r] += double(t[wih + r * in_size + i]) * x[i];
        for (size_t i = 0; i < H; ++i) g[r] += double(t[whh + r * H + i]) * h[i];
    }
    for (size_t k = 0; k < H; ++k) {
        double r = sigmoid(a[k] + g[k]), z = sigmoid(a[H + k] + g[H + k]);
        double c = std::tanh(a[2 * H + k] + r * g[2 * H + k]);
        // The update gate weighs the old state: z near 1 keeps it, z near 0 replaces it with the
        // candidate.
        h[k] = z * h[k] + (1 - z) * c;
    }
}

// Both layers start from zero and carry their state from frame to frame, so an early difference
// can reach later frames. The second layer reads `h1` after this frame's update. The raw scores
// are compared directly, as a softmax would not change which is largest.
std::vector<int> reference_classes(const std::vector<float>& t, const std::vector<double>& f) {
    size_t n = f.size() / F;
    std::vector<double> h1(H, 0.0), h2(H, 0.0), y(F);
    std::vector<int> out(n);
    for (size_t m = 0; m < n; ++m) {
        // Normalises with the stored mean and variance, then scales and shifts; the 1e-5 keeps the
        // divisor above zero.
        for (size_t i = 0; i < F; ++i)
            y[i] = (f[m * F + i] - t[table::kMean + i]) / std::sqrt(double(t[table::kVariance + i]) + 1e-5) *
                       t[table::kGamma + i] +
                   t[table::kBeta + i];
        reference_gru(t, table::kFirstWih, table::kFirstWhh, table::kFirstBih, table::kFirstBhh, F, y, h1);
        reference_gru(t, table::kSecondWih, table::kSecondWhh, table::kSecondBih, table::kSecondBhh, H, h1, h2);
        int best = 0;
        double best_score = -1e300;
        for (size_t c = 0; c < C; ++c) {
            double s = t[table::kOutB + c];
            for (size_t i = 0; i < H; ++i) s += double(t[table::kOutW + c * H + i]) * h2[i];
            // The strict comparison lets the lowest class win a tie.
            if (s > best_score) best = int(c), best_score = s;
        }
        out[m] = best;
    }
    return out;
}

// Voiced stretches (a pitch with harmonics whose strengths wander), noise
// bursts and pauses, at changing loudness: 30 s at 16 kHz.
std::vector<float> speech_like(uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<float> x;
    // Whole segments of 800 to 4799 samples are appended until 480000 is reached, so the signal
    // usually runs somewhat over 30 s.
    while (x.size() < 30 * 16000) {
        size_t len = 800 + size_t(u(rng) * 4000);
        // Kind 2 matches neither branch below and leaves exact zeros: the pauses.
        int kind = int(u(rng) * 3);
        // The gain lies between 0.01 and 1, a spread of 40 dB, and the pitch between 90 and 290
        // Hz. The twelfth harmonic then stays at or below 3480 Hz, well under half the sample
        // rate.
        double gain = std::pow(10.0, -2.0 * u(rng)), pitch = 90 + 200 * u(rng), phase = 0;
        std::vector<double> harm(12);
        for (double& h : harm) h = u(rng);
        for (size_t i = 0; i < len; ++i) {
            double s = 0;
            if (kind == 0) {
                phase += 2 * std::numbers::pi * pitch / 16000;
                for (size_t k = 0; k < harm.size(); ++k) s += harm[k] * std::sin(double(k + 1) * phase) / double(k + 1);
            } else if (kind == 1) {
                s = noise(rng) * 0.5;
            }
            x.push_back(float(gain * s * 0.3));
        }
    }
    return x;
}

TEST(LipsyncNetwork, MatchesAPlainDoublePrecisionReference) {
    Table t = random_table(7);
    Model model = model_from_table(t.bytes());
    std::vector<double> mel = reference_mel();
    std::vector<float> ours_mel = mel_filterbank();
    for (size_t i = 0; i < mel.size(); ++i) ASSERT_NEAR(ours_mel[i], mel[i], 1e-6) << i;

    std::vector<float> x = speech_like(11);
    std::vector<float> ours = feature_matrix(log_mel_energies(x, model.mel));
    std::vector<double> ref = reference_features(reference_log_mel(x, mel));
    ASSERT_EQ(ours.size(), ref.size());
    // 480000 samples already give 1 + 479600 / 160 = 2998 frames, so this fails only if the signal
    // or the framing shrinks.
    ASSERT_GT(ours.size() / F, 2900u);
    // Single-precision FFT and sums against double precision. The FFT's
    // rounding is relative to the frame's strongest bins, so a band far below
    // them carries a larger relative error: energies within 60 dB of the
    // frame's strongest band agree within 0.01 dB, weaker ones within 1 dB;
    // a delta within half the sum of its four terms' bounds.
    size_t n = ref.size() / F;
    std::vector<double> bound(n * B);
    for (size_t m = 0; m < n; ++m) {
        // The maximum covers just the B energies of the frame, not the deltas stored behind them.
        // With a top of 10 dB, a band at -45 dB gets the bound 0.01 and one at -55 dB gets 1.
        double top = *std::max_element(ref.begin() + long(m * F), ref.begin() + long(m * F + B));
        for (size_t b = 0; b < B; ++b) bound[m * B + b] = ref[m * F + b] >= top - 60.0 ? 0.01 : 1.0;
    }
    // Frames outside the signal are exactly 0 on both sides and add no error.
    auto bound_at = [&](long m, size_t b) { return m < 0 || m >= long(n) ? 0.0 : bound[size_t(m) * B + b]; };
    double worst_strong = 0, worst_all = 0;
    for (size_t m = 0; m < n; ++m)
        for (size_t b = 0; b < B; ++b) {
            long i = long(m);
            double d = std::fabs(double(ours[m * F + b]) - ref[m * F + b]);
            double dd = std::fabs(double(ours[m * F + B + b]) - ref[m * F + B + b]);
            ASSERT_LE(d, bound[m * B + b]) << "energy, frame " << m << " band " << b;
            // Four strong terms allow a delta to be off by 0.5 · 0.04 = 0.02 dB; the 1e-9 absorbs
            // rounding in the comparison itself.
            ASSERT_LE(dd, 0.5 * (bound_at(i, b) + bound_at(i + 1, b) + bound_at(i - 1, b) + bound_at(i - 2, b)) + 1e-9)
                << "delta, frame " << m << " band " << b;
            if (bound[m * B + b] < 0.5) worst_strong = std::max(worst_strong, d);
            worst_all = std::max({worst_all, d, dd});
        }
    double worst = worst_strong;
    std::vector<uint8_t> classes = classify_frames(model, ours);
    // Each side classifies its own features, so the agreement covers the whole chain from samples
    // to classes and not the network alone.
    std::vector<int> expected = reference_classes(t.v, ref);
    size_t agree = 0;
    for (size_t m = 0; m < classes.size(); ++m) agree += classes[m] == expected[m];
    double share = double(agree) / double(classes.size());
    std::printf(
        "energies within %.2g dB (strong bands), all features within %.2g dB, argmax agreement %.4f over %zu "
        "frames\n",
        worst, worst_all, share, classes.size());
    // Of 2998 frames two may differ, since a near tie between two classes can flip on rounding.
    EXPECT_GE(share, 0.999);
    // Several classes occur, so the agreement means something.
    std::vector<int> seen(C);
    for (int c : expected) seen[size_t(c)] = 1;
    EXPECT_GE(std::count(seen.begin(), seen.end(), 1), 3);
}

TEST(LipsyncNetwork, ATableOfAnotherSizeIsRefused) {
    // One float short of the right size; the contents do not matter, as the length alone must
    // cause the refusal.
    std::vector<unsigned char> short_table(table::kBytes - 4);
    EXPECT_THROW(model_from_table(short_table), std::invalid_argument);
    // The trained table is the program's own and has the right size.
    EXPECT_EQ(lipsync_model().mel.size(), K * B);
}

}  // namespace
}  // namespace lumarro::lipsync
