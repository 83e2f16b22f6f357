// Sprites drawn by the real renderer offscreen (Mesa's software GL) and read back: which colour
// lands in which part of the image, never exact pixels.
#include "tests/engine/ui_draw/ui_draw_fixture.h"

#include "engine/core/error.h"
#include "engine/data/asset.h"
#include "engine/platform/content_path.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/render/window.h"
#include "engine/ui_draw/ui_renderer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using engine::Image;
using engine::UIColor;
using engine::UIRect;
using ui_draw_testing::kScreenHeight;
using ui_draw_testing::kScreenWidth;

using Rgba = std::array<std::uint8_t, 4>;

struct Rgb {
    int r, g, b;
};

Rgb At(const Image& image, float x, float y) {
    const std::uint8_t* p = image.pixel(static_cast<int>(x), image.height - 1 - static_cast<int>(y));
    return {p[0], p[1], p[2]};
}

// Colour within 40 of the expected one in every channel.
::testing::AssertionResult Near(Rgb got, Rgb want, const char* where) {
    if (std::abs(got.r - want.r) < 40 && std::abs(got.g - want.g) < 40 && std::abs(got.b - want.b) < 40)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << where << ": expected (" << want.r << ", " << want.g << ", " << want.b
                                         << "), got (" << got.r << ", " << got.g << ", " << got.b << ")";
}

bool IsSky(Rgb c) { return c.b > c.r + 20; }

// A 16 x 16 picture of four quarters, top row first.
Image Quarters(Rgba topLeft, Rgba topRight, Rgba bottomLeft, Rgba bottomRight) {
    Image image;
    image.width = image.height = 16;
    image.rgba.resize(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const Rgba& c = y < 8 ? (x < 8 ? topLeft : topRight) : (x < 8 ? bottomLeft : bottomRight);
            std::copy(c.begin(), c.end(), image.rgba.begin() + (y * 16 + x) * 4);
        }
    return image;
}

Image Solid(Rgba c) { return Quarters(c, c, c, c); }

class SpriteRenderTest : public ui_draw_testing::UiDrawFixture {
protected:
    static void SetUpTestSuite() {
        // Draws through EGL on Mesa with no display server; a caller may pick another driver.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        try {
            engine::WindowSettings settings;
            settings.width = kScreenWidth;
            settings.height = kScreenHeight;
            settings.hidden = true;
            window = std::make_unique<engine::Window>(settings);
            renderer = std::make_unique<engine::Renderer>(*window);
        } catch (const engine::Error& e) {
            skipReason = e.what();
            renderer.reset();
            window.reset();
        }
    }
    static void TearDownTestSuite() {
        renderer.reset();
        window.reset();
    }

    void SetUp() override {
        if (!renderer) GTEST_SKIP() << "no GL window here: " << skipReason;
        system = std::make_unique<engine::RenderSystem>(renderer.get());
        system->SetRenderScale(1.0f);
        engine->AddModule(system.get());
        ui = std::make_unique<engine::UiRenderer>(*renderer, Fonts());
        ui->Install(*system, *window);
        Make("Camera")->AddComponent<engine::Camera>();
        // Sprites come from a folder of this test's own.
        content = std::filesystem::temp_directory_path() / ("crosswire_sprites_" + std::to_string(getpid()));
        std::filesystem::create_directories(content / "sprites");
        engine::RegisterSpriteAsset();
        engine::Assets::SetRoots({content});
    }
    void TearDown() override {
        if (!system) return;
        engine->ClearScene();
        engine->RemoveModule(system.get());
        ui.reset();
        engine::Assets::SetRoots(engine::ContentPath::DefaultRoots());
        std::filesystem::remove_all(content);
    }

    void Ship(const std::string& name, const Image& image) {
        ASSERT_TRUE(engine::WritePng(image, (content / "sprites" / (name + ".png")).string()));
    }
    engine::UIImage* SpriteImage(const std::string& name, engine::Vec2 pos, UIColor color, const std::string& sprite) {
        engine::UIImage* image = MakeImage(name, pos, {480, 480}, color);
        image->sprite = sprite;
        return image;
    }

    Image Frame() {
        Step(1);
        Image image = renderer->ReadPixels();
        window->Swap();
        return image;
    }

    // The middle of one quarter of an image's rectangle on screen.
    static void Quarter(const engine::UIImage& image, bool top, bool left, float& x, float& y) {
        const UIRect r = image.screenRect();
        x = r.x + r.width * (left ? 0.25f : 0.75f);
        y = r.y + r.height * (top ? 0.75f : 0.25f);
    }

    static inline std::unique_ptr<engine::Window> window;
    static inline std::unique_ptr<engine::Renderer> renderer;
    static inline std::string skipReason;

    std::unique_ptr<engine::RenderSystem> system;
    std::unique_ptr<engine::UiRenderer> ui;
    std::filesystem::path content;
};

TEST_F(SpriteRenderTest, SpriteShowsItsPixelsTintedByTheImageColour) {
    Ship("quarters", Quarters({255, 255, 255, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 0, 0}));
    // The same sprite untinted and tinted yellow: white turns yellow, red and green stay, and
    // the clear quarter shows the sky in both.
    struct Case {
        UIColor color;
        Rgb topLeft;
    };
    const Case cases[] = {{{1, 1, 1, 1}, {255, 255, 255}}, {{1, 1, 0, 1}, {255, 255, 0}}};
    engine::UIImage* images[2];
    for (int i = 0; i < 2; ++i)
        images[i] = SpriteImage("Image" + std::to_string(i), {150.0f + 900 * i, 300}, cases[i].color, "quarters");

    const Image frame = Frame();
    ASSERT_TRUE(engine::WritePng(frame, "/tmp/crosswire_ui_sprites.png"));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        float x, y;
        Quarter(*images[i], true, true, x, y);
        EXPECT_TRUE(Near(At(frame, x, y), cases[i].topLeft, "top left"));
        Quarter(*images[i], true, false, x, y);
        EXPECT_TRUE(Near(At(frame, x, y), {255, 0, 0}, "top right"));
        Quarter(*images[i], false, true, x, y);
        EXPECT_TRUE(Near(At(frame, x, y), {0, 255, 0}, "bottom left"));
        Quarter(*images[i], false, false, x, y);
        EXPECT_TRUE(IsSky(At(frame, x, y))) << "the clear quarter lets the sky through";
    }
    // Both images draw from one upload of the one asset, and nothing was reported.
    EXPECT_EQ(ui->sprites().textureCount(), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(SpriteRenderTest, MissingSpriteWarnsOnceAndDrawsThePlainShape) {
    engine::UIImage* image = SpriteImage("Missing", {300, 300}, {0.9f, 0.1f, 0.1f, 1}, "no_such_sprite");
    image->shape = engine::ImageShape::Circle;
    Frame();
    Frame();
    const Image frame = Frame();

    int warnings = 0;
    for (const auto& e : log.entries())
        if (e.level == engine::LogLevel::Warning && e.message.find("no_such_sprite") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
    const UIRect r = image->screenRect();
    EXPECT_TRUE(Near(At(frame, r.x + r.width * 0.5f, r.y + r.height * 0.5f), {230, 26, 26}, "centre"));
    // The shape is kept: a circle's corner is outside it.
    EXPECT_TRUE(IsSky(At(frame, r.x + 3, r.y + 3)));
    EXPECT_EQ(ui->sprites().textureCount(), 0u);
}

TEST_F(SpriteRenderTest, ReloadedSpriteReplacesItsTexture) {
    Ship("flag", Solid({255, 0, 0, 255}));
    engine::UIImage* image = SpriteImage("Flag", {300, 300}, {1, 1, 1, 1}, "flag");
    const UIRect r = image->screenRect();
    const float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
    EXPECT_TRUE(Near(At(Frame(), cx, cy), {255, 0, 0}, "first picture"));

    // The cache lets go (nobody else holds the sprite, so it is destroyed) and the file changes:
    // the next frame reads it again and the old texture goes.
    Ship("flag", Solid({0, 0, 255, 255}));
    engine::Assets::ClearCache();
    EXPECT_TRUE(Near(At(Frame(), cx, cy), {0, 0, 255}, "second picture"));
    EXPECT_EQ(ui->sprites().textureCount(), 1u);

    // Held elsewhere, the old asset lives on, but the name now loads a new one: it is drawn and
    // the old copy is freed.
    const std::shared_ptr<engine::Sprite> held = engine::Sprite::Load("flag");
    Ship("flag", Solid({0, 255, 0, 255}));
    engine::Assets::ClearCache();
    (void)engine::Sprite::Load("flag");
    EXPECT_TRUE(Near(At(Frame(), cx, cy), {0, 255, 0}, "third picture"));
    EXPECT_EQ(ui->sprites().textureCount(), 1u);
}

}  // namespace
