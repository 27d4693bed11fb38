#pragma once
// The one English prompt a picture is asked for with: the shot's description
// in the project's picture style (a preset, or a custom style the user wrote),
// with sentences in front that tell the model who the reference pictures show
// and which of them only show the look. Every prompt forbids text in the
// picture. Pure: no file, network or clock.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "providers/images/request.hpp"

namespace lumarro::images {

// The labels of the reference pictures that go with the request, in order;
// a picture without a label is a style sample.
using ReferenceLabels = std::vector<std::optional<std::string>>;

std::string styled_prompt(const ImageGenRequest& request, const ReferenceLabels& labels);

// A custom style reshaped around the description: a "Medium:" clause becomes
// the subject's head ("watercolor illustration of ..."), the rest follows
// after "Visual style: ".
std::string custom_style_prompt(std::string_view custom_style, std::string_view description);

// "1", "1 and 2", "1, 2, 3 and 5".
std::string join_numbers(const std::vector<size_t>& positions);

// The longest custom style read, in characters.
inline constexpr size_t kCustomStyleCap = 2500;

}  // namespace lumarro::images
