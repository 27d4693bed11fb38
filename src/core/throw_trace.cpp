// Wraps the C++ runtime's throw entry point so every throw records the
// frames of the throwing thread. This file must not include <cxxabi.h>,
// whose declaration of the entry point differs in attributes.
#include "core/throw_trace.hpp"

#include <dlfcn.h>
#include <execinfo.h>

#include <typeinfo>

namespace lumarro {

namespace {
thread_local ThrowTrace t_trace;
}

namespace detail {
const ThrowTrace& last_throw_trace() { return t_trace; }
}  // namespace detail

}  // namespace lumarro

extern "C" {

using CxaThrow = void (*)(void*, std::type_info*, void (*)(void*));

[[noreturn]] void __cxa_throw(void* obj, std::type_info* type, void (*dest)(void*)) {
    static CxaThrow real = reinterpret_cast<CxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    lumarro::t_trace.depth = ::backtrace(lumarro::t_trace.frames, 48);
    real(obj, type, dest);
    __builtin_unreachable();
}
}
