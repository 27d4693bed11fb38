#pragma once
// The key-limits probe: one minimal chat request whose only purpose is to
// make a provider answer with its rate-limit headers, which are stored as
// the key's limits. The answer's body is never read.

#include <string_view>

#include "core/result.hpp"
#include "json/value.hpp"

namespace lumarro::providers {

// The probe's body: the model, one user message "ok", and the smallest
// answer budget the model family accepts (16 as "max_completion_tokens",
// else 1 as "max_tokens").
json::Out probe_request_body(std::string_view model);

// Probes the key stored for the provider. Every answer's limits are stored,
// whatever its status; 401 and 403 fail with "{} refused this key ({}).".
Status probe_key_limits(std::string_view provider, std::string_view model);

}  // namespace lumarro::providers
