// The trained table on a voice it never heard (festival's slt, a female
// voice; the table learned from two male voices): its mouth shapes must beat
// guessing the commonest shape and guessing from loudness alone by a clear
// margin. The same gate on a zeroed table and on one whose outputs name the
// wrong shapes must fail, so the gate can fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "lipsync/analyze.hpp"
#include "lipsync/model_table.hpp"
#include "support/call.hpp"
#include "support/spoken_sentences.hpp"

namespace lumarro::lipsync {
namespace {

constexpr double kMargin = 0.15;

struct Scores {
    double model = 0, majority = 0, loudness = 0;
    bool gate() const { return model >= std::max(majority, loudness) + kMargin; }
};

class HeldOutVoice : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testing::TempDir;
        sentences_ =
            new std::vector<testing::SpokenSentence>(testing::speak_sentences(dir_->path(), "slt", "heldout", 24));
    }
    static void TearDownTestSuite() {
        delete sentences_;
        delete dir_;
    }

    // Frame accuracy of a model, and of the two baselines: the commonest
    // class, and the best class per loudness band (ten bands of equal size
    // over the frames' loudness, fitted on these very frames, which favours
    // the baseline).
    static Scores score(const Model& model) {
        std::vector<uint8_t> truth, guess;
        std::vector<double> loud;
        for (const auto& s : *sentences_) {
            std::vector<uint8_t> c = classify_frames(model, feature_matrix(log_mel_energies(s.samples, model.mel)));
            EXPECT_EQ(c.size(), s.classes.size());
            for (size_t m = 0; m < std::min(c.size(), s.classes.size()); ++m) {
                truth.push_back(s.classes[m]);
                guess.push_back(c[m]);
                double e = 0;
                for (size_t i = 0; i < kWindow; ++i) e += double(s.samples[m * kHop + i]) * s.samples[m * kHop + i];
                loud.push_back(e);
            }
        }
        Scores out;
        size_t n = truth.size();
        if (n == 0) return out;
        size_t right = 0;
        for (size_t i = 0; i < n; ++i) right += truth[i] == guess[i];
        out.model = double(right) / double(n);

        std::vector<size_t> counts(kClasses);
        for (uint8_t t : truth) ++counts[t];
        out.majority = double(*std::max_element(counts.begin(), counts.end())) / double(n);

        std::vector<size_t> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return loud[a] < loud[b]; });
        size_t best_total = 0;
        for (size_t band = 0; band < 10; ++band) {
            std::vector<size_t> in_band(kClasses);
            for (size_t i = band * n / 10; i < (band + 1) * n / 10; ++i) ++in_band[truth[order[i]]];
            best_total += *std::max_element(in_band.begin(), in_band.end());
        }
        out.loudness = double(best_total) / double(n);
        return out;
    }

    static std::vector<unsigned char> trained_bytes() {
        auto t = lipsync_model_table();
        return {t.begin(), t.end()};
    }

    static testing::TempDir* dir_;
    static std::vector<testing::SpokenSentence>* sentences_;
};

testing::TempDir* HeldOutVoice::dir_ = nullptr;
std::vector<testing::SpokenSentence>* HeldOutVoice::sentences_ = nullptr;

TEST_F(HeldOutVoice, TrainedTableBeatsBothBaselines) {
    ASSERT_FALSE(sentences_->empty());
    Scores s = score(lipsync_model());
    std::printf("held-out voice: model %.3f, commonest shape %.3f, loudness only %.3f\n", s.model, s.majority,
                s.loudness);
    EXPECT_TRUE(s.gate()) << "model " << s.model << ", baselines " << s.majority << " / " << s.loudness;
}

TEST_F(HeldOutVoice, TheGateFailsForAZeroedOrMislabelledTable) {
    ASSERT_FALSE(sentences_->empty());
    std::vector<unsigned char> zeroed = trained_bytes();
    std::fill(zeroed.begin(), zeroed.begin() + table::kMel * 4, 0);
    Scores z = score(model_from_table(zeroed));

    // The output rows (weights and bias) rotated by one class: the network
    // hears the same, but names every shape wrongly.
    std::vector<unsigned char> shuffled = trained_bytes();
    auto rotate_rows = [&](size_t offset, size_t width) {
        auto first = shuffled.begin() + ptrdiff_t(offset * 4);
        std::rotate(first, first + ptrdiff_t(width * 4), first + ptrdiff_t(kClasses * width * 4));
    };
    rotate_rows(table::kOutW, kHidden);
    rotate_rows(table::kOutB, 1);
    Scores r = score(model_from_table(shuffled));
    std::printf("zeroed table %.3f, shuffled labels %.3f (baselines %.3f / %.3f)\n", z.model, r.model, z.majority,
                z.loudness);
    EXPECT_FALSE(z.gate());
    EXPECT_FALSE(r.gate());
}

}  // namespace
}  // namespace lumarro::lipsync
