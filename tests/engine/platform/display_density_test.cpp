/*
 * Checks DisplayDensity against a table of pixel ratios and dpi readings, with unusable readings
 * falling back and extreme ones held to a range.
 */
#include "engine/platform/display_density.h"

#include <gtest/gtest.h>

#include <limits>

namespace engine {
namespace {

TEST(DisplayDensityTest, TheScaledWindowOrTheDisplaysDotsWhicheverSaysMore) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float pixelRatio, dpi, density;
    };
    // 416 dpi giving 2.6 means 160 dpi per unit: 280 dpi gives 1.75 and loses to the ratio 2, and
    // 96 gives 0.6 and loses to 1.
    const Case cases[] = {
        {"a desktop monitor", 1, 96, 1},
        {"a phone's browser, device pixel ratio 2.6", 2.6f, 0, 2.6f},
        {"a phone drawing in its own pixels, 416 dpi", 1, 416, 2.6f},
        {"a scaled window on a dense laptop panel", 2, 280, 2},
        {"nothing known", 0, 0, 1},
        {"readings that are not numbers", nan, inf, 1},
        {"a driver's absurd dpi", 1, 100000, 8},
        {"a negative ratio", -3, 96, 1},
    };
    for (const Case& c : cases) EXPECT_NEAR(DisplayDensity(c.pixelRatio, c.dpi), c.density, 1e-5f) << c.what;
}

}  // namespace
}  // namespace engine
