#include "engine/platform/display_density.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kReferenceDpi = 160;
// Beyond any screen made; a larger reading is a driver's mistake, not a density.
constexpr float kMost = 8;

float Usable(float v) { return std::isfinite(v) && v > 0 ? v : 0; }

}  // namespace

float DisplayDensity(float pixelRatio, float dotsPerInch) {
    const float density = std::max(Usable(pixelRatio), Usable(dotsPerInch) / kReferenceDpi);
    return std::clamp(density, 1.0f, kMost);
}

}  // namespace engine
