#pragma once
// The render commands: render_video (the whole render job, asynchronous) and
// render_cancel (stops the running render at once).

#include "app/dispatcher.hpp"

namespace lumarro {

void register_render_commands(Dispatcher& d);

}  // namespace lumarro
