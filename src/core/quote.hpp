#pragma once
// Text quoted the way the reference reader quotes strings in messages: in
// double quotes, with quotes, backslashes and control characters escaped.
// Error sentences and panic reports show values this way.

#include <string>
#include <string_view>

namespace lumarro {

std::string debug_quote(std::string_view s);

}  // namespace lumarro
