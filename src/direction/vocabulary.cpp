/*
 * Tells whether a name is in the fixed lists, comparing exact bytes one entry after another.
 */
#include "direction/vocabulary.hpp"

namespace lumarro::direction {

bool is_icon_name(std::string_view name) { return listed(kIconNames, name); }

// Objects match by name alone. Motions and kFigureActions are not searched, so "walk" is no figure
// name.
bool is_figure_name(std::string_view name) {
    if (listed(kFigurePeople, name)) return true;
    for (const auto& object : kFigureObjects)
        if (object.name == name) return true;
    return false;
}

bool is_picture_kind(std::string_view kind) { return listed(kPictureKinds, kind); }
bool is_graphic_footage(std::string_view kind) { return listed(kGraphicKinds, kind); }
bool is_stock_footage(std::string_view kind) { return kind == "stock-image" || kind == "stock-video"; }

}  // namespace lumarro::direction
