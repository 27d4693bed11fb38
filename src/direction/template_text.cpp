/*
 * Plain text assembly for the prompts: fill puts texts into the "{}" slots of a template in order,
 * and join strings parts together with a separator.
 */
#include "direction/template_text.hpp"

#include "core/panic.hpp"

namespace lumarro::direction {

// Slots and texts must match in number, or it panics. Inserted text is not searched again, so a
// "{}" inside it stays as written.
std::string fill(std::string_view tmpl, std::initializer_list<std::string_view> slots) {
    std::string out;
    size_t size = tmpl.size();
    for (auto s : slots) size += s.size();
    out.reserve(size);
    auto next = slots.begin();
    size_t at = 0;
    for (;;) {
        size_t slot = tmpl.find("{}", at);
        if (slot == std::string_view::npos) break;
        if (next == slots.end()) panic("template has more slots than texts");
        out.append(tmpl.substr(at, slot - at));
        out.append(*next++);
        at = slot + 2;
    }
    if (next != slots.end()) panic("template has fewer slots than texts");
    out.append(tmpl.substr(at));
    return out;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out.append(separator);
        out.append(parts[i]);
    }
    return out;
}

std::string join(std::initializer_list<std::string_view> parts, std::string_view separator) {
    std::string out;
    bool first = true;
    for (auto p : parts) {
        // A flag, not a test for empty output, keeps the separator after an empty first part: ""
        // and "a" with "," give ",a".
        if (!first) out.append(separator);
        out.append(p);
        first = false;
    }
    return out;
}

}  // namespace lumarro::direction
