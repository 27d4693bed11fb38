#pragma once
// Editor notes: the user's note on a scene ("map: Paris to Berlin",
// "card: the end of an era", "chart: 12 ships", "timeline: the war years")
// checked against the narration it is attached to. A note survives only when
// the palette offers its kind and the narration really says what it asks to
// show, and it comes out in a normalised form. Also the text operations the
// check rests on: the words of a text and the numbers said in it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumarro::direction {

// The lower-case words of a text: runs of letters, digits and "%", with ",",
// "." and ":" kept between two digits ("4.2", "10:30").
std::vector<std::string> text_words(std::string_view text);

// The text before the note's first ":", trimmed (the whole note when none).
std::string note_kind(std::string_view note);

struct SpokenNumber {
    std::string text;  // the words as said ("4.2 billion", "twenty five")
    double value = 0;
    bool operator==(const SpokenNumber&) const = default;
};

// The numbers said in a text, in order: numerals and numbers in words, with
// their scale words, leaving out years, days of a month and a lone "one".
std::vector<SpokenNumber> spoken_numbers(std::string_view text);

// The note as shown with this narration, or none. `before` is the text of
// the narrations just before the scene.
std::optional<std::string> match_editor_note(const std::optional<std::string>& note, std::string_view narration,
                                             std::string_view before, const std::vector<std::string>& palette);

}  // namespace lumarro::direction
