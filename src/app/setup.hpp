#pragma once
// The setup hook: runs once when the application's event loop is ready,
// before the first command is served.

#include "platform/host.hpp"
#include "core/result.hpp"

namespace lumarro {

Status app_setup(Host& host);

}  // namespace lumarro
