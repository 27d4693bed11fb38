/*
 * Rewrites the notes on a list of scenes in three passes: match, move, then add hints. The first
 * two share the arrays matched, own and before, indexed by scene, and finish before the third
 * starts, since a note may still move one scene back or forward. The third walks the scenes in
 * order and carries last_card and last_figures along, which keep cards and drawing hints apart.
 * Its hints come from helpers that work on the narration's words: chart_candidate picks a number,
 * group_of a counted group, and chosen_icons the things that can be drawn.
 */
#include "direction/scene_notes.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "direction/editor_notes.hpp"
#include "direction/template_text.hpp"
#include "direction/vocabulary.hpp"

namespace lumarro::direction {

namespace {

// A number right after one of these is a rank or a label, as in "top 10", so it is not offered for
// a chart.
constexpr std::array<std::string_view, 3> kNumberBeforeWords = {"number", "no", "top"};
constexpr std::array<std::string_view, 3> kTimeWords = {"later", "earlier", "ago"};
// One of these anywhere in the narration lets a single icon make a drawing hint, which otherwise
// takes two icons or a counted group.
constexpr std::array<std::string_view, 4> kComparisonWords = {"than", "imagine", "versus", "compared"};

// Only the word straight after the number is checked against this list: "300 soldiers" makes a
// group, "300 brave soldiers" does not.
constexpr std::array<std::string_view, 41> kGroupWords = {
    "men",        "women",     "people",    "workers",  "soldiers",   "troops",    "children",
    "kids",       "families",  "engineers", "artists",  "actors",     "employees", "staff",
    "sailors",    "prisoners", "villagers", "citizens", "residents",  "survivors", "passengers",
    "miners",     "slaves",    "farmers",   "students", "scientists", "officers",  "commanders",
    "crew",       "guards",    "spies",     "knights",  "warriors",   "persons",   "adults",
    "volunteers", "doctors",   "nurses",    "teachers", "pilots",     "builders",
};

// Some of these, such as "men" and "children", are also in kGroupWords, so they can still complete
// a counted group though they never bring an icon.
constexpr std::array<std::string_view, 80> kGeneralWords = {
    "time",    "news",     "war",     "power",    "energy",  "work",     "job",   "career",    "deal",    "city",
    "man",     "men",      "woman",   "women",    "money",   "business", "staff", "people",    "army",    "nature",
    "day",     "press",    "boss",    "company",  "family",  "home",     "space", "magic",     "light",   "water",
    "law",     "change",   "idea",    "ideas",    "report",  "cost",     "price", "prices",    "history", "world",
    "country", "nation",   "minutes", "hours",    "late",    "waiting",  "card",  "credit",    "gold",    "bill",
    "app",     "apps",     "online",  "internet", "music",   "loud",     "heat",  "climate",   "weather", "sale",
    "goods",   "victory",  "battle",  "attack",   "monster", "hero",     "boy",   "girl",      "kid",     "kids",
    "child",   "children", "mother",  "father",   "mum",     "mom",      "dad",   "employees", "visitor", "visitors",
};

// chosen_icons reads every row and sorts what it finds by position, so the row order does not
// affect its result.
const std::vector<IconKeyword> kIconKeywords = {
#include "direction/icon_keywords.inc"
};

// The first position at which the words of c stand in n one after another.
std::optional<size_t> find_run(const std::vector<std::string>& n, const std::vector<std::string>& c) {
    // An empty c would otherwise match at position 0.
    if (c.empty() || c.size() > n.size()) return std::nullopt;
    for (size_t p = 0; p + c.size() <= n.size(); ++p)
        if (std::equal(c.begin(), c.end(), n.begin() + static_cast<std::ptrdiff_t>(p))) return p;
    return std::nullopt;
}

// Returns the first number of 3 or more that is neither a rank nor a span of time. The scan ends
// at that number whether or not the palette has charts.
std::optional<std::string> chart_candidate(const std::vector<SpokenNumber>& numbers, const std::vector<std::string>& n,
                                           bool chart) {
    for (const auto& entry : numbers) {
        if (entry.value < 3.0) continue;
        auto c = text_words(entry.text);
        // A number whose words are not found as a run skips the context tests and can still be
        // chosen.
        if (auto p = find_run(n, c)) {
            if (*p > 0 && listed(kNumberBeforeWords, n[*p - 1])) continue;
            size_t after = *p + c.size();
            bool time = false;
            // The window is the two words after the number: in "40 years later" the number is word
            // 0, so words 1 and 2 are checked and "later" rules it out.
            for (size_t k = after; k < after + 2 && k < n.size(); ++k)
                if (listed(kTimeWords, n[k])) time = true;
            if (time) continue;
        }
        if (chart) return entry.text;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> group_of(const std::vector<SpokenNumber>& numbers, const std::vector<std::string>& n) {
    for (const auto& entry : numbers) {
        auto c = text_words(entry.text);
        auto p = find_run(n, c);
        if (!p) continue;
        size_t after = *p + c.size();
        if (after < n.size() && listed(kGroupWords, n[after])) return entry.text;
    }
    return std::nullopt;
}

// The first three icons whose keywords the narration says, in the order said.
std::vector<std::string_view> chosen_icons(const std::vector<std::string>& n) {
    // The spaces at both ends let a keyword match as whole words even at the start or end of the
    // narration, so "car" is not found inside "scar".
    const std::string h = fill(" {} ", {join(n, " ")});
    std::vector<std::pair<size_t, std::string_view>> found;
    std::string needle;
    for (const auto& row : kIconKeywords) {
        if (is_general_word(row.keyword)) continue;
        needle.assign(" ").append(row.keyword).append(" ");
        size_t at = h.find(needle);
        if (at == std::string::npos) continue;
        // Several keywords can name the same icon. It is kept once, at the earliest place any of
        // them is said.
        auto same = std::find_if(found.begin(), found.end(), [&](const auto& f) { return f.second == row.icon; });
        if (same == found.end())
            found.emplace_back(at, row.icon);
        else
            same->first = std::min(same->first, at);
    }
    // Pairs sort by position first, and by icon name when two keywords start at the same place.
    std::sort(found.begin(), found.end());
    std::vector<std::string_view> icons;
    for (size_t i = 0; i < found.size() && i < 3; ++i) icons.push_back(found[i].second);
    return icons;
}

}  // namespace

const std::vector<IconKeyword>& icon_keywords() { return kIconKeywords; }

bool is_general_word(std::string_view word) { return listed(kGeneralWords, word); }

void rewrite_scene_notes(std::vector<DirectSceneInput>& scenes, const std::vector<std::string>& palette) {
    const size_t count = scenes.size();
    auto before_text = [&](size_t i) {
        std::vector<std::string> parts;
        // Joins up to five narrations before scene i: scene 7 gets scenes 2 to 6, scene 0 gets an
        // empty text. The test on i keeps the unsigned subtraction from wrapping.
        for (size_t j = i >= 5 ? i - 5 : 0; j < i; ++j) parts.push_back(scenes[j].narration);
        return join(parts, " ");
    };

    // 1. Matching against the scene's own narration.
    std::vector<std::optional<std::string>> matched(count);
    std::vector<std::optional<std::string>> own(count);
    std::vector<std::string> before(count);
    for (size_t i = 0; i < count; ++i) {
        own[i] = scenes[i].note;
        before[i] = before_text(i);
        matched[i] = match_editor_note(own[i], scenes[i].narration, before[i], palette);
    }

    // 2. A note that does not fit its scene moves to a free neighbour it fits.
    for (size_t i = 0; i < count; ++i) {
        if (matched[i] || !own[i]) continue;
        // The scene before is tried first. For scene 0, i - 1 wraps round to a huge index, which
        // the next test skips.
        for (size_t j : {i - 1, i + 1}) {
            if ((j == i - 1 && i == 0) || j >= count) continue;
            // A neighbour with a note of its own is not free, even when that note failed to match
            // there.
            if (own[j]) continue;
            auto m = match_editor_note(own[i], scenes[j].narration, before[j], palette);
            if (!m) continue;
            matched[j] = std::move(m);
            // Moving ownership marks the neighbour as taken and this scene as free, so the next
            // scene's note may still move back here. A note that finds no place is dropped,
            // because matched[i] stays empty.
            own[j] = std::move(own[i]);
            own[i].reset();
            break;
        }
    }

    // 3. Hints and the final notes.
    std::optional<size_t> last_card, last_figures;
    const bool chart = palette_has(palette, "chart");
    const bool figures = palette_has(palette, "figures");
    for (size_t i = 0; i < count; ++i) {
        auto& scene = scenes[i];
        const auto n = text_words(scene.narration);
        std::optional<std::string> note = matched[i];
        // With a card on scene 4, card notes on scenes 5 and 6 are dropped and scene 7 may have
        // one again.
        if (note && note_kind(*note) == "card" && last_card && i - *last_card < 3) note.reset();

        const auto numbers = spoken_numbers(scene.narration);
        auto candidate = chart_candidate(numbers, n, chart);

        std::optional<std::string> figures_hint, group;
        // After a drawing hint on scene 4, scene 5 gets none and scene 6 may.
        if (figures && !(last_figures && i - *last_figures < 2)) {
            group = group_of(numbers, n);
            auto icons = chosen_icons(n);
            bool comparison =
                std::any_of(n.begin(), n.end(), [](const auto& w) { return listed(kComparisonWords, w); });
            std::vector<std::string> parts;
            if (!icons.empty() && (group || icons.size() >= 2 || comparison)) {
                std::string list;
                for (auto icon : icons) {
                    if (!list.empty()) list += ", ";
                    list += icon;
                }
                parts.push_back(fill("draw {}", {list}));
            }
            if (group) parts.push_back(fill("a group for \"{}\" with its number on a label", {*group}));
            if (!parts.empty()) figures_hint = fill("figures: {}", {join(parts, "; ")});
        }
        // The drawing already shows this number on its group's label, so a chart of the same
        // number is not asked for as well.
        if (candidate && figures_hint && group && *group == *candidate) candidate.reset();

        const bool few_shots = scene.minShots <= 1;
        if (candidate) {
            std::string hint = fill("chart: the figure \"{}\" said here", {*candidate});
            if (!note)
                note = std::move(hint);
            else if (note_kind(*note) != "chart" && !few_shots)
                note = fill("{}; {}", {*note, hint});
        }
        // The note may be the chart hint added just above. A scene of few shots then keeps the
        // chart and leaves the drawing out.
        if (figures_hint) {
            bool used = true;
            if (!note)
                note = std::move(figures_hint);
            else if (!few_shots)
                note = fill("{}; {}", {*note, *figures_hint});
            else
                used = false;
            // Only a hint that was really written counts towards the spacing, so one left out here
            // does not block the next scene.
            if (used) last_figures = i;
        }
        if (note && note->find("card:") != std::string::npos) last_card = i;
        scene.note = std::move(note);
    }
}

}  // namespace lumarro::direction
