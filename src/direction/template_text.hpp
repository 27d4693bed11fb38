#pragma once
// Filling the prompt templates: every "{}" of a template is one slot, filled
// in order with plain text (nothing escaped); every other brace is literal
// text, as the prompts hold JSON shapes. A template with a different number
// of slots than texts is a programming error and panics.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace lumarro::direction {

std::string fill(std::string_view tmpl, std::initializer_list<std::string_view> slots);

// The texts joined with the separator.
std::string join(const std::vector<std::string>& parts, std::string_view separator);
std::string join(std::initializer_list<std::string_view> parts, std::string_view separator);

}  // namespace lumarro::direction
