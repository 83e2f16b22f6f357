// Sprites drawn by the real renderer offscreen (Mesa's software GL) and read back: which colour
// lands in which part of the image, never exact pixels.
#include "tests/engine/ui_draw/ui_render_suite.h"

#include "engine/data/asset.h"
#include "engine/platform/content_path.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/ui_draw/ui_renderer.h"
#include "tests/support/gl_fixture.h"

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
using testing_support::AtPixel;
using testing_support::Rgb;
using ui_draw_testing::kScreenHeight;
using ui_draw_testing::kScreenWidth;

using Rgba = std::array<std::uint8_t, 4>;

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

class SpriteRenderTest : public ui_draw_testing::UiRenderSuite {
protected:
    void SetUp() override {
        UiRenderSuite::SetUp();
        if (!system) return;
        Make("Camera")->AddComponent<engine::Camera>();
        // Sprites come from a folder of this test's own.
        content = std::filesystem::temp_directory_path() / ("crosswire_sprites_" + std::to_string(getpid()));
        std::filesystem::create_directories(content / "sprites");
        engine::RegisterSpriteAsset();
        engine::Assets::SetRoots({content});
    }
    void TearDown() override {
        if (!system) return;
        UiRenderSuite::TearDown();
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

    // The screen pixel in the middle of one quarter of an image's rectangle.
    static Rgb Quarter(const Image& frame, const engine::UIImage& image, bool top, bool left) {
        const UIRect r = image.screenRect();
        return AtPixel(frame, static_cast<int>(r.x + r.width * (left ? 0.25f : 0.75f)),
                       static_cast<int>(r.y + r.height * (top ? 0.75f : 0.25f)));
    }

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
        EXPECT_TRUE(Near(Quarter(frame, *images[i], true, true), cases[i].topLeft, "top left"));
        EXPECT_TRUE(Near(Quarter(frame, *images[i], true, false), {255, 0, 0}, "top right"));
        EXPECT_TRUE(Near(Quarter(frame, *images[i], false, true), {0, 255, 0}, "bottom left"));
        EXPECT_TRUE(IsSky(Quarter(frame, *images[i], false, false))) << "the clear quarter lets the sky through";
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
    const int cx = static_cast<int>(r.x + r.width * 0.5f), cy = static_cast<int>(r.y + r.height * 0.5f);
    EXPECT_TRUE(Near(AtPixel(frame, cx, cy), {230, 26, 26}, "centre"));
    // The shape is kept: a circle's corner is outside it.
    EXPECT_TRUE(IsSky(AtPixel(frame, static_cast<int>(r.x + 3), static_cast<int>(r.y + 3))));
    EXPECT_EQ(ui->sprites().textureCount(), 0u);
}

TEST_F(SpriteRenderTest, ReloadedSpriteReplacesItsTexture) {
    Ship("flag", Solid({255, 0, 0, 255}));
    engine::UIImage* image = SpriteImage("Flag", {300, 300}, {1, 1, 1, 1}, "flag");
    const UIRect r = image->screenRect();
    const int cx = static_cast<int>(r.x + r.width * 0.5f), cy = static_cast<int>(r.y + r.height * 0.5f);
    EXPECT_TRUE(Near(AtPixel(Frame(), cx, cy), {255, 0, 0}, "first picture"));

    // The cache lets go (nobody else holds the sprite, so it is destroyed) and the file changes:
    // the next frame reads it again and the old texture goes.
    Ship("flag", Solid({0, 0, 255, 255}));
    engine::Assets::ClearCache();
    EXPECT_TRUE(Near(AtPixel(Frame(), cx, cy), {0, 0, 255}, "second picture"));
    EXPECT_EQ(ui->sprites().textureCount(), 1u);

    // Held elsewhere, the old asset lives on, but the name now loads a new one: it is drawn and
    // the old copy is freed.
    const std::shared_ptr<engine::Sprite> held = engine::Sprite::Load("flag");
    Ship("flag", Solid({0, 255, 0, 255}));
    engine::Assets::ClearCache();
    (void)engine::Sprite::Load("flag");
    EXPECT_TRUE(Near(AtPixel(Frame(), cx, cy), {0, 255, 0}, "third picture"));
    EXPECT_EQ(ui->sprites().textureCount(), 1u);
}

TEST_F(SpriteRenderTest, OpaqueEdgesShowOnlyTheirOwnSide) {
    // Red on one side, blue on the other, stretched large: the pixels just inside each edge
    // sample half a texel beyond it, which must read that edge again, never the opposite one.
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    struct Case {
        const char* name;
        Image picture;
        bool columns;  // red left and blue right, else red top and blue bottom
    };
    const Case cases[] = {{"columns", Quarters(red, blue, red, blue), true},
                          {"rows", Quarters(red, red, blue, blue), false}};
    engine::UIImage* images[2];
    for (int i = 0; i < 2; ++i) {
        Ship(cases[i].name, cases[i].picture);
        images[i] = SpriteImage(cases[i].name, {150.0f + 900 * i, 300}, {1, 1, 1, 1}, cases[i].name);
    }

    const Image frame = Frame();
    ASSERT_TRUE(engine::WritePng(frame, "/tmp/crosswire_ui_sprite_edges.png"));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].name);
        const UIRect r = images[i]->screenRect();
        const int x0 = static_cast<int>(r.x) + 1, x1 = static_cast<int>(r.x + r.width) - 2;
        const int y0 = static_cast<int>(r.y) + 1, y1 = static_cast<int>(r.y + r.height) - 2;
        // Along the whole of both edges, each pixel a step in from the outline; the first wrong
        // one of each edge is reported.
        const auto edge = [&](Rgb want, const char* where, auto pixel) {
            for (int t = 0; t <= 100; ++t) {
                ::testing::AssertionResult result = Near(pixel(t / 100.0f), want, where);
                if (!result) return result << " at " << t << "% along";
            }
            return ::testing::AssertionSuccess();
        };
        const auto along = [](int from, int to, float f) { return static_cast<int>(from + (to - from) * f); };
        if (cases[i].columns) {
            EXPECT_TRUE(edge({255, 0, 0}, "left edge", [&](float f) { return AtPixel(frame, x0, along(y0, y1, f)); }));
            EXPECT_TRUE(edge({0, 0, 255}, "right edge", [&](float f) { return AtPixel(frame, x1, along(y0, y1, f)); }));
        } else {
            EXPECT_TRUE(edge({255, 0, 0}, "top edge", [&](float f) { return AtPixel(frame, along(x0, x1, f), y1); }));
            EXPECT_TRUE(edge({0, 0, 255}, "bottom edge", [&](float f) { return AtPixel(frame, along(x0, x1, f), y0); }));
        }
    }
}

}  // namespace
