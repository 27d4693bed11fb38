/*
 * Keeps the accepted names in compile-time tables, one definition shared by each file that
 * includes them, with small yes-or-no checks on top. listed() does the comparing for tables of
 * plain names, so a name added to such a table is accepted without further code. The size of each
 * array is written out and has to change with its entries: one too large would leave empty entries
 * at the end, and an empty name would then count as listed.
 */
#pragma once
// The fixed names the director works with: footage kinds, the icons of
// motion-graphic cards and pictogram charts, the stick-figure library
// (people, actions, objects with their motions), and the names a shot's card,
// chart, map and host fields may take. The prompts list them to the model and
// the shot reader accepts only them.

#include <array>
#include <string_view>

namespace lumarro::direction {

// Footage kinds.
inline constexpr std::array<std::string_view, 3> kPictureKinds = {"ai-image", "stock-image", "stock-video"};
// The kinds that carry a graphic record of the same name.
inline constexpr std::array<std::string_view, 4> kGraphicKinds = {"map", "chart", "figures", "timeline"};

// One drawable object of the figure library and its motions (", "-joined).
struct FigureObject {
    // The key is_figure_name() compares, byte for byte.
    std::string_view name;
    // One text and not a list: "pile-up, fall" holds two motions and has to be split at ", " to
    // test one of them. Empty when the object has no motion, as for "bank".
    std::string_view motions;
};

// Some of these names, such as "anchor", "dog" and "rocket", are also figure names, so a name
// alone does not tell which library is meant. The alphabetical order helps people only; the lookup
// does not rely on it.
inline constexpr std::array<std::string_view, 159> kIconNames = {
    "anchor", "apple", "arrow-down-right", "arrow-up-right", "atom", "baby", "ban", "banknote",
    "battery-charging", "bell", "bike", "bird", "bomb", "book-open", "bot", "brain", "briefcase", "bug",
    "building", "building-2", "bus", "calendar", "camera", "car", "castle", "cat", "chart-bar",
    "chart-line", "chart-pie", "check", "circle-check", "circle-help", "circle-x", "clock", "cloud",
    "cloud-lightning", "cloud-rain", "code", "coffee", "cog", "coins", "compass", "cpu", "credit-card",
    "crown", "database", "dna", "dog", "dollar-sign", "droplet", "dumbbell", "earth", "euro", "eye",
    "factory", "fish", "flag", "flame", "flask-conical", "flower", "footprints", "fuel", "gamepad-2",
    "gavel", "gem", "globe", "graduation-cap", "hammer", "hand-heart", "handshake", "headphones", "heart",
    "history", "hospital", "hourglass", "house", "infinity", "info", "key", "landmark", "laptop", "leaf",
    "lightbulb", "link", "lock", "lock-open", "map", "map-pin", "medal", "megaphone", "message-circle",
    "mic", "microscope", "monitor", "moon", "mountain", "music", "newspaper", "orbit", "package",
    "paw-print", "pen-tool", "piggy-bank", "pill", "plane", "pound-sterling", "puzzle", "radio", "recycle",
    "repeat", "rocket", "route", "satellite", "scale", "school", "search", "server", "shield",
    "shield-check", "ship", "shirt", "shopping-cart", "skull", "smartphone", "snowflake", "sparkles",
    "sprout", "star", "stethoscope", "store", "sun", "swords", "syringe", "target", "telescope", "tent",
    "thumbs-down", "thumbs-up", "timer", "train-front", "tree-pine", "trees", "trending-down",
    "trending-up", "triangle-alert", "trophy", "tv", "user", "users", "utensils", "video", "wallet",
    "waves", "wheat", "wifi", "wind", "wrench", "x", "zap",
};
// Not just humans: "robot", "dog" and "alien" are here as well. Unlike the objects, these entries
// carry no motions of their own.
inline constexpr std::array<std::string_view, 75> kFigurePeople = {
    "anchor", "soldier", "scientist", "detective", "teacher", "robot", "builder", "stick", "historian",
    "explorer", "pilot", "doctor", "chef", "farmer", "business", "police", "student", "parent",
    "shopkeeper", "dog", "caveman", "cavewoman", "pharaoh", "egyptian-queen", "egyptian-worker",
    "mesopotamian-king", "greek-philosopher", "hoplite", "legionary", "roman-emperor", "persian-king",
    "mughal-emperor", "chinese-emperor", "chinese-scholar", "samurai", "maya-noble", "mongol-warrior",
    "viking", "knight", "king", "queen", "peasant", "monk", "pirate", "redcoat", "gentleman", "lady",
    "ww1-soldier", "grey-soldier", "modern-soldier", "general", "spy", "firefighter", "nurse", "astronaut",
    "judge", "sailor", "mechanic", "miner", "artist", "reporter", "office-worker", "banker", "athlete",
    "grandfather", "grandmother", "child", "woman-headscarf", "man-turban", "tourist", "villain", "wizard",
    "hero", "alien", "zombie",
};
// Separate from the motions of objects, though "walk" and "fall" occur in both: a horse can
// "walk", while "run" is an action and no object's motion.
inline constexpr std::array<std::string_view, 11> kFigureActions = {
    "walk", "run", "jump", "fall", "sit", "point", "wave", "celebrate", "carry", "push", "argue",
};
// The outer braces are for std::array and the inner ones for the plain array inside it, which
// elements written in braces need. No name here is also in kFigurePeople, so a figure name leads
// to one entry.
inline constexpr std::array<FigureObject, 70> kFigureObjects = {{
    {"tank-ww2", "drive, fire"},
    {"decoy-tank", "deflate"},
    {"tank-modern", "drive, fire"},
    {"jeep", "drive"},
    {"army-truck", "drive"},
    {"cannon", "fire"},
    {"fighter-jet", "fly"},
    {"helicopter", "fly"},
    {"battleship", "sail, sink, fire"},
    {"submarine", "sail, sink"},
    {"car", "drive"},
    {"plane", "fly"},
    {"ship", "sail, sink"},
    {"bus", "drive"},
    {"train", "drive, smoke"},
    {"bicycle", "drive"},
    {"sailboat", "sail, sink"},
    {"rocket", "launch"},
    {"truck", "drive"},
    {"factory", "smoke, lights"},
    {"house", "smoke, lights"},
    {"office-tower", "lights"},
    {"bank", ""},
    {"school", "lights"},
    {"hospital", "lights"},
    {"castle", "flutter"},
    {"pyramid", ""},
    {"bridge", ""},
    {"tent", "flutter"},
    {"temple", ""},
    {"hut", "smoke"},
    {"money-bag", "rise, fall"},
    {"coins", "pile-up, fall"},
    {"cash-stack", "pile-up, fall"},
    {"chart-board", "rise, fall"},
    {"briefcase", ""},
    {"credit-card", ""},
    {"price-tag", "rise, fall"},
    {"gold-bars", "pile-up"},
    {"phone", "glow, pulse"},
    {"laptop", "glow"},
    {"light-bulb", "glow"},
    {"battery", "charge"},
    {"microscope", ""},
    {"atom", "spin"},
    {"satellite", "fly, spin"},
    {"tree", "fall"},
    {"mountain", ""},
    {"sun", "spin, glow"},
    {"cloud", "rain, pulse"},
    {"fire", "burn, smoke"},
    {"waves", "pulse, rise"},
    {"volcano", "erupt, smoke"},
    {"clock", "tick"},
    {"book", ""},
    {"megaphone", "pulse"},
    {"flag", "flutter, rise"},
    {"newspaper", ""},
    {"scroll", ""},
    {"sword", ""},
    {"explosion", "pulse"},
    {"question-mark", "pulse"},
    {"exclamation", "pulse"},
    {"sound-waves", "pulse"},
    {"t-rex", "walk, roar"},
    {"long-neck", "walk"},
    {"triceratops", "walk, roar"},
    {"pterosaur", "fly"},
    {"horse", "walk"},
    {"mammoth", "walk, roar"},
}};


// This table and those after it have no check function of their own; code can pass them to
// listed() directly, as in listed(kTemplateNames, "quote").
inline constexpr std::array<std::string_view, 16> kTemplateNames = {
    "statement", "stat", "quote", "underline-title", "two-tone", "boxed", "framed", "rise",
    "slide", "drop", "icon-title", "number-label", "list", "rank", "flow", "date",
};
// "footage" is a backdrop here and not a footage kind: is_picture_kind("footage") is false.
inline constexpr std::array<std::string_view, 8> kBackdropNames = {"plain", "glow",   "gradient", "grain",
                                                                    "grid",  "shapes", "sweep",    "footage"};
// To listed(), "auto" is a name like the others, so code that uses an accepted entrance has to
// expect it.
inline constexpr std::array<std::string_view, 5> kEntranceNames = {"auto", "words", "typewriter", "scramble", "wipe"};
// Kinds within the footage kind "chart". "scale" is an icon name too, so the field it came from
// decides its meaning.
inline constexpr std::array<std::string_view, 12> kChartKinds = {"bar",    "hbar",      "line",  "donut",
                                                                 "counter", "progress", "versus", "pictogram",
                                                                 "scale",  "split",     "race",  "kpi"};
// Kinds within the footage kind "map". "route" and "globe" are icon names as well.
inline constexpr std::array<std::string_view, 12> kMapKinds = {"focus", "pins",   "route",  "spread",
                                                               "globe", "shade",  "dive",   "flows",
                                                               "arrows", "truesize", "bubbles", "distance"};
// All four are figure objects too, but "train" is no icon name: the icon list has "train-front".
inline constexpr std::array<std::string_view, 4> kVehicles = {"plane", "ship", "car", "train"};
inline constexpr std::array<std::string_view, 5> kHostPlaces = {"left", "right", "center", "corner", "full"};
// "point" and "wave" are figure actions as well; the other four are not, so the two lists cannot
// stand in for each other.
inline constexpr std::array<std::string_view, 6> kPoses = {"idle", "point", "present", "shrug", "explain", "wave"};
inline constexpr std::array<std::string_view, 5> kMoods = {"neutral", "happy", "worried", "angry", "sad"};

// True when the name is one of the list (exact bytes).
template <size_t N>
constexpr bool listed(const std::array<std::string_view, N>& list, std::string_view name) {
    // A scan from the front, so order does not matter and a duplicate would do no harm. It
    // compares plain names, which is why is_figure_name() walks the FigureObject table itself.
    for (auto entry : list)
        if (entry == name) return true;
    return false;
}

// Case counts: "anchor" is an icon name, "Anchor" is not.
bool is_icon_name(std::string_view name);
// One of the figure people or figure objects.
bool is_figure_name(std::string_view name);
// The stock kinds pass here as well as in is_stock_footage(); "ai-image" passes here alone.
bool is_picture_kind(std::string_view kind);
// Shares no name with the picture kinds. "motion-graphic" is in neither table, so both checks
// refuse it.
bool is_graphic_footage(std::string_view kind);
// Its two names are written in the function itself and not read from a table, so a new stock kind
// has to be added there as well as to kPictureKinds.
bool is_stock_footage(std::string_view kind);

}  // namespace lumarro::direction
