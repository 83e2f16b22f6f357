#pragma once

// Shared set-up for tests that draw with the real renderer through Mesa's software GL and read
// the frame back. Checks stay coarse (which colour is where), never exact pixels, since driver
// versions round differently.

#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testing_support {

// A colour read back from a frame, 0..255 per channel.
struct Rgb {
    int r, g, b;
};

// The pixel at fractions of the image: (0, 0) the top left, (1, 1) the bottom right.
[[nodiscard]] Rgb At(const engine::Image& image, float fx, float fy);
// The pixel at (x, y) counted from the bottom left, as GL and the interface count screen pixels.
[[nodiscard]] Rgb AtPixel(const engine::Image& image, int x, int y);

// Success, or a failure naming what was expected and the colour that was there.
::testing::AssertionResult Looks(bool ok, Rgb c, const char* what);

// How many pixels inside a screen rectangle (x, y from the bottom left, width, height in
// pixels) pass pred. The outermost ring is left out, where edges blend into what is behind.
template <typename Rect, typename Pred>
[[nodiscard]] int CountPixels(const engine::Image& image, const Rect& r, Pred&& pred) {
    int n = 0;
    for (int y = static_cast<int>(r.y) + 1; y < static_cast<int>(r.y + r.height) - 1; ++y)
        for (int x = static_cast<int>(r.x) + 1; x < static_cast<int>(r.x + r.width) - 1; ++x)
            if (pred(AtPixel(image, x, y))) ++n;
    return n;
}

// A hidden window of the given size with its renderer. Without a display server this needs
// SDL's offscreen driver (EGL on Mesa), chosen here before SDL starts unless the environment
// already names a driver (the same tests run under a real X server that way). When GL cannot
// start, window and renderer stay empty and failure says why.
struct OffscreenGl {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    std::string failure;

    void Open(int width, int height);
    void Close();
    // What the window shows after the frame drawn so far, then presented.
    [[nodiscard]] engine::Image ReadFrame() const;
};

// A test suite sharing one OffscreenGl of Width x Height for all its tests, on top of Base
// (::testing::Test, or a fixture such as EngineFixture). A test's SetUp begins with
//     if (!renderer) GTEST_SKIP() << SkipReason();
template <typename Base, int Width, int Height>
class GlSuite : public Base {
protected:
    static void SetUpTestSuite() {
        gl.Open(Width, Height);
        window = gl.window.get();
        renderer = gl.renderer.get();
    }
    static void TearDownTestSuite() {
        window = nullptr;
        renderer = nullptr;
        gl.Close();
    }
    [[nodiscard]] static std::string SkipReason() { return "no GL window here: " + gl.failure; }
    [[nodiscard]] static engine::Image ReadFrame() { return gl.ReadFrame(); }

    static inline OffscreenGl gl;
    // The suite's window and renderer, or nullptr when GL is not available here.
    static inline engine::Window* window = nullptr;
    static inline engine::Renderer* renderer = nullptr;
};

}  // namespace testing_support
