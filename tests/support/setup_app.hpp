#pragma once
// A test application whose setup hook has run: the recorded application data
// folder and the library root lie in its temporary folder. The process-wide
// state is cleared before and after, so tests in one binary stay independent.

#include "support/call.hpp"

namespace lumarro::testing {

// Clears the recorded application data folder and the chosen library root.
void forget_app_state();

struct SetUpApp : TestApp {
    SetUpApp();
    ~SetUpApp();
    std::filesystem::path data() const { return dir / "data"; }
    std::filesystem::path root() const;  // the library root in force
};

}  // namespace lumarro::testing
