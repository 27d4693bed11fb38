/*
 * Draws prompt material from two independent sources: ids from the bible's JSON text and a block
 * of lines from the cast. Unusable input is skipped without an error, so callers just get shorter
 * or empty results.
 */
#include "direction/story_bible.hpp"

#include "core/utf8.hpp"
#include "direction/template_text.hpp"
#include "json/value.hpp"

namespace lumarro::direction {

namespace {

std::vector<std::string> ids_of(const json::Value& bible, std::string_view key) {
    std::vector<std::string> out;
    const json::Value* list = bible.find(key);
    if (!list || !list->is_array()) return out;
    for (const auto& entry : list->as_array()) {
        const json::Value* id = entry.find("id");
        if (!id || !id->is_string()) continue;
        // The view points into the parsed bible, which is gone once bible_id_lists returns, so the
        // list stores its own copy. Repeated ids are kept.
        std::string_view t = trim_unicode(id->as_string());
        if (!t.empty()) out.emplace_back(t);
    }
    return out;
}

}  // namespace

BibleIds bible_id_lists(const std::optional<std::string>& bible) {
    if (!bible) return {};
    auto value = json::parse(*bible);
    if (!value || !value->is_object()) return {};
    return {ids_of(*value, "locations"), ids_of(*value, "characters")};
}

std::string cast_block(const std::vector<CastMember>& cast) {
    std::vector<std::string> lines;
    for (const auto& member : cast) {
        std::string_view name = trim_unicode(member.name);
        // A member whose name is blank is left out together with its description.
        if (name.empty()) continue;
        std::string_view description = trim_unicode(member.description);
        lines.push_back(description.empty() ? fill("- {}", {name}) : fill("- {}: {}", {name, description}));
    }
    // Without this, the heading and its instructions would appear with nobody listed.
    if (lines.empty()) return "";
    return fill(
        "Recurring characters:\n{}\nPut one of them in an ai-image shot only when the line is about them; every "
        "other shot leaves them out. When they do appear, call them by name exactly as written above, never \"the "
        "man\" or \"she\", and do not describe how they look; their appearance is applied later.\n\n",
        {join(lines, "\n")});
}

}  // namespace lumarro::direction
