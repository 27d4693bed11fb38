#pragma once
// Frames of the most recent throw on this thread, captured where the
// exception was thrown so a panic record shows where it came from.

namespace lumarro {

struct ThrowTrace {
    void* frames[48];
    int depth = 0;
};

namespace detail {
const ThrowTrace& last_throw_trace();
}

}  // namespace lumarro
