#include "app/setup.hpp"

namespace lumarro {

Status app_setup(Host&) { return {}; }

}  // namespace lumarro
