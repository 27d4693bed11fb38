#pragma once
// The Lumarro Image Server that a user runs on a machine of their own: its
// API address and key, the sentences of its error codes, and the health
// check behind the settings' test button.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "json/value.hpp"

namespace lumarro::images {

// "host:8000/" → "http://host:8000/v1": trimmed, trailing "/" removed,
// "http://" put in front when there is no web scheme, "/v1" appended.
std::string image_server_base_url(std::string_view address);

// LUMARRO_IMAGE_API_KEY as stored, when set and not blank.
std::optional<std::string> image_server_key();

// The advice for a refused request or a failed job.
std::string image_server_error_text(long status, std::string_view body);
std::string image_server_unreachable_text(std::string_view base, std::string_view error);

// The verdict of the health check.
struct ImageServerStatus {
    bool ok = false;
    std::string headline;
    std::optional<std::string> detail = std::nullopt;
    std::optional<std::string> warning = std::nullopt;
};
json::Out to_json(const ImageServerStatus& status);

// Asks the server's health address once; fails only without a server address
// ("Add the server URL first.").
Result<ImageServerStatus> lumarro_image_check();

}  // namespace lumarro::images
