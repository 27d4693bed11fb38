/*
 * Compile-time constants for the product's name, version, identifier and platform; support_info
 * puts kVersion into its report.
 */
#pragma once
// The product's fixed identity.

#include <string_view>

namespace lumarro {

inline constexpr std::string_view kProductName = "Lumarro";
inline constexpr std::string_view kVersion = "4.5.0";
inline constexpr std::string_view kIdentifier = "com.lumarro.app";
inline constexpr std::string_view kPlatform = "Linux";

}  // namespace lumarro
