#pragma once

#include <cstdint>

namespace engine {

// The size of the surface the user interface is laid out on, in pixels. The window sets it when
// it opens or resizes; headless runs and tests set it themselves (1920 x 1080 until then).
class Screen {
public:
    [[nodiscard]] static int width();
    [[nodiscard]] static int height();
    // [Limit: w, h >= 1] smaller values are raised to 1.
    static void SetSize(int w, int h);
    // Pixels per pixel of a reference screen (engine::DisplayDensity): a swipe of one finger's
    // length covers this many times the pixels it does there. 1 headless and until the window
    // says otherwise.
    [[nodiscard]] static float density();
    // [Limit: >= 1] anything else (not a number included) reads as 1.
    static void SetDensity(float density);
};

// Tells cached layouts that their inputs changed. Every layout setter, the screen size and
// canvas changes bump it; caches also expire at every new frame, so changes made through the
// Transform (or a canvas field) show from the next frame, or at once after MarkDirty.
class LayoutVersion {
public:
    [[nodiscard]] static uint64_t current();
    static void MarkDirty();
};

}  // namespace engine
