/*
 * Opens a hidden window with its renderer for tests and picks colours out of the frame read back
 * from it. When engine::Error stops Open halfway, both pointers end up empty and failure holds the
 * reason.
 */
#include "tests/support/gl_fixture.h"

#include "engine/core/error.h"

#include <cstdlib>

namespace testing_support {

Rgb At(const engine::Image& image, float fx, float fy) {
    // Scaling by the size minus one keeps 1.0 on the last pixel: with width 101, fx 0.5 gives
    // column 50 and 1.0 gives 100.
    const std::uint8_t* p =
        image.pixel(static_cast<int>(fx * (image.width - 1)), static_cast<int>(fy * (image.height - 1)));
    return {p[0], p[1], p[2]};
}

Rgb AtPixel(const engine::Image& image, int x, int y) {
    // Image rows run from the top, so y is flipped: with height 100, y 0 reads row 99.
    const std::uint8_t* p = image.pixel(x, image.height - 1 - y);
    return {p[0], p[1], p[2]};
}

::testing::AssertionResult Looks(bool ok, Rgb c, const char* what) {
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << what << ", got (" << c.r << ", " << c.g << ", " << c.b << ")";
}

void OffscreenGl::Open(int width, int height) {
    // SDL reads the variable once, when video starts; a driver the caller named wins.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    failure.clear();
    try {
        engine::WindowSettings settings;
        settings.width = width;
        settings.height = height;
        settings.hidden = true;
        window = std::make_unique<engine::Window>(settings);
        renderer = std::make_unique<engine::Renderer>(*window);
    } catch (const engine::Error& e) {
        failure = e.what();
        // The window may already exist when the renderer throws, so it is dropped too.
        Close();
    }
}

void OffscreenGl::Close() {
    // The renderer's GL objects go while their context still exists.
    renderer.reset();
    window.reset();
}

engine::Image OffscreenGl::ReadFrame() const {
    // Read before Swap, since the back buffer's content is undefined after one.
    engine::Image image = renderer->ReadPixels();
    window->Swap();
    return image;
}

}  // namespace testing_support
