#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace engine {

// Conversions that are defined for every input: a value from data may be NaN, infinite or far
// outside the target's range, and a plain cast of such a value is undefined behaviour.

// The whole part of `v` as an int, or nothing when it does not fit (NaN, infinities, |v| >= 2^31).
[[nodiscard]] inline std::optional<int> CheckedInt(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return std::nullopt;
    return static_cast<int>(v);
}

// `v` as a float, or nothing when it is beyond float range (finite values only).
[[nodiscard]] inline std::optional<float> CheckedFloat(double v) {
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(v);
}

}  // namespace engine
