#pragma once
// Snapping a narration's own words onto the word times of a transcript of its
// recording: words are matched ignoring case and punctuation, tolerating
// words the service joined, split, added or missed; unmatched words share the
// time between their matched neighbours by length, and the result is made
// monotonic with every word at least 40 ms long.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/request.hpp"

namespace lumarro::snap {

// The letters and digits of a text (any script), lower-cased; everything else
// dropped ("Don't!" -> "dont").
std::string normalize_word(std::string_view text);

struct NarrationWord {
    std::string text;  // as written, punctuation included
    std::string norm;
    uint64_t weight = 1;  // characters of norm, at least 1
};

// The narration split at runs of Unicode white space.
std::vector<NarrationWord> narration_words(std::string_view narration);

// One (startMs, endMs) per narration word.
std::vector<std::pair<uint64_t, uint64_t>> snap_words(const std::vector<NarrationWord>& narration,
                                                      const std::vector<render::WordTiming>& transcript);

}  // namespace lumarro::snap
