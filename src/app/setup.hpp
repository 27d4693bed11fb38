#pragma once
// The setup hook: runs once when the application's event loop is ready,
// before the first command is served.

#include "core/result.hpp"
#include "platform/host.hpp"

namespace lumarro {

Status app_setup(Host& host);

}  // namespace lumarro
