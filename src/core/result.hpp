#pragma once
// Result type shared by every command and helper: a value, or the one English
// sentence that the interface shows to the user.

#include <expected>
#include <string>
#include <utility>

namespace lumarro {

template <class T>
using Result = std::expected<T, std::string>;

using Status = std::expected<void, std::string>;

inline std::unexpected<std::string> fail(std::string message) {
    return std::unexpected<std::string>(std::move(message));
}

}  // namespace lumarro

// Evaluates a Result expression; on failure returns its error from the
// enclosing function, otherwise yields the value (GCC statement expression).
#define LUM_TRY(expr)                                                                       \
    ({                                                                                      \
        auto&& lum_try_result_ = (expr);                                                    \
        if (!lum_try_result_) return ::std::unexpected(std::move(lum_try_result_).error()); \
        std::move(*lum_try_result_);                                                        \
    })

// Same for Status (no value).
#define LUM_CHECK(expr)                                                                         \
    do {                                                                                        \
        auto&& lum_check_result_ = (expr);                                                      \
        if (!lum_check_result_) return ::std::unexpected(std::move(lum_check_result_).error()); \
    } while (0)
