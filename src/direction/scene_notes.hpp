#pragma once
// The scene-notes pass that runs before any direction batch: every scene's
// editor note is matched against its own narration (a note that fits a
// neighbouring scene instead moves there), then hints are added where the
// narration says a number worth charting or names things the stick-figure
// library can draw. Hints are kept apart: a card at most once in three
// scenes, figures never on two neighbouring scenes, and at most one hint on a
// scene that needs fewer than two shots. Text only; it cannot fail.

#include <string>
#include <string_view>
#include <vector>

#include "direction/request.hpp"

namespace lumarro::direction {

// One row of the icon keyword table.
struct IconKeyword {
    std::string_view keyword;
    std::string_view icon;
};

// The table, sorted by keyword bytes.
const std::vector<IconKeyword>& icon_keywords();

// Keywords too general to be searched for icons.
bool is_general_word(std::string_view word);

// Replaces every scene's note with the note the director is shown.
void rewrite_scene_notes(std::vector<DirectSceneInput>& scenes, const std::vector<std::string>& palette);

}  // namespace lumarro::direction
