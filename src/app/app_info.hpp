#pragma once
// The app_info command: the product's identity for the interface.

#include "core/identity.hpp"

namespace lumarro {

class Dispatcher;
void register_app_commands(Dispatcher& d);

}  // namespace lumarro
