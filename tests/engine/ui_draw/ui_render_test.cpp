// The interface drawn over a scene by the real renderer (Mesa's software GL, no display
// server) and read back: coarse features only, which colour is where, never exact pixels.
#include "tests/engine/ui_draw/ui_render_suite.h"

#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui_draw/ui_renderer.h"
#include "tests/support/gl_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using engine::Image;
using engine::UIColor;
using engine::UIRect;
using testing_support::AtPixel;
using testing_support::CountPixels;
using testing_support::Looks;
using testing_support::Rgb;
using ui_draw_testing::kScreenHeight;
using ui_draw_testing::kScreenWidth;

bool IsRed(Rgb c) { return c.r > 180 && c.g < 60 && c.b < 60; }
bool IsGreen(Rgb c) { return c.g > 150 && c.r < 60 && c.b < 60; }
bool IsTrack(Rgb c) { return c.r > 40 && c.r < 90 && std::abs(c.r - c.g) < 10 && std::abs(c.r - c.b) < 10; }
bool IsYellow(Rgb c) { return c.r > 150 && c.g > 150 && c.b < 80; }
bool IsWhite(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool IsSky(Rgb c) { return c.b > c.r + 20; }

class UiRenderTest : public ui_draw_testing::UiRenderSuite {
protected:
    void SetUp() override {
        UiRenderSuite::SetUp();
        if (!system) return;
        ASSERT_EQ(window->width(), kScreenWidth);
        ASSERT_EQ(window->height(), kScreenHeight);
        // A camera with nothing in view: the sky behind the interface.
        Make("Camera")->AddComponent<engine::Camera>();
    }

};

TEST_F(UiRenderTest, ButtonSliderAndLabelShowWhereTheyAre) {
    const UIColor red{0.9f, 0.1f, 0.1f, 1};
    const UIColor white{1, 1, 1, 1};
    // A rounded red button with its caption.
    engine::UIImage* button = MakeImage("Button", {90, 90}, {420, 180}, red);
    button->shape = engine::ImageShape::RoundedRect;
    button->cornerRadius = 40;
    button->gameObject()->AddComponent<engine::Button>();
    engine::Label* caption = MakeStretched("Button/Caption", button->gameObject())->gameObject()->AddComponent<engine::Label>();
    caption->set_text("<b>OK</b>");
    caption->fontSize = 110;
    caption->color = white;
    caption->horizontalAlignment = engine::HorizontalAlignment::Center;
    caption->verticalAlignment = engine::VerticalAlignment::Middle;
    // A slider half way.
    engine::Slider* slider = MakeSlider("Slider", {750, 150}, {960, 60}, {0.25f, 0.25f, 0.25f, 1}, {0.1f, 0.85f, 0.1f, 1}, white);
    slider->set_value(0.5f);
    // Yellow text over a dark panel.
    MakeImage("Panel", {60, 600}, {1800, 300}, {0.05f, 0.05f, 0.1f, 1});
    engine::Label* greeting = MakeLabel("Greeting", {90, 630}, {1740, 240}, "Привет ğüşİ", 150, {1, 0.9f, 0.1f, 1});

    const Image image = Frame();
    ASSERT_TRUE(engine::WritePng(image, "/tmp/crosswire_ui_draw.png"));
    EXPECT_EQ(ui->stats().missingGlyphs, 0);
    EXPECT_EQ(ui->stats().glyphs, 12);
    // Shapes and text share the atlas: the whole interface is one draw call.
    EXPECT_EQ(renderer->stats().overlayDrawCalls, 1);

    // The button: red at its left end, white caption letters in its middle, sky past its
    // rounded corner (the radius is 13 px here).
    const UIRect b = button->screenRect();
    EXPECT_TRUE(Looks(IsRed(AtPixel(image, static_cast<int>(b.x + 8), static_cast<int>(b.center().y))),
                      AtPixel(image, static_cast<int>(b.x + 8), static_cast<int>(b.center().y)), "red button"));
    EXPECT_TRUE(Looks(IsSky(AtPixel(image, static_cast<int>(b.x + 1), static_cast<int>(b.y + 1))),
                      AtPixel(image, static_cast<int>(b.x + 1), static_cast<int>(b.y + 1)), "sky at the rounded corner"));
    const int captionPixels = CountPixels(image, caption->screenRect(), IsWhite);
    EXPECT_GT(captionPixels, 150);
    EXPECT_GT(CountPixels(image, b, IsRed), b.width * b.height * 0.5f);

    // The slider: along its track, the green fill covers about half of what is not handle.
    const UIRect s = slider->GetComponent<engine::RectTransform>()->screenRect();
    int green = 0, track = 0;
    for (int x = static_cast<int>(s.x) + 1; x < static_cast<int>(s.x + s.width) - 1; ++x) {
        const Rgb c = AtPixel(image, x, static_cast<int>(s.center().y));
        green += IsGreen(c);
        track += IsTrack(c);
        if (x < s.x + s.width * 0.4f) {
            EXPECT_TRUE(Looks(IsGreen(c), c, "fill on the left")) << x;
        } else if (x > s.x + s.width * 0.6f) {
            EXPECT_TRUE(Looks(IsTrack(c), c, "track on the right")) << x;
        }
    }
    EXPECT_NEAR(static_cast<float>(green) / static_cast<float>(green + track), 0.5f, 0.05f);
    EXPECT_TRUE(Looks(IsWhite(AtPixel(image, static_cast<int>(s.center().x), static_cast<int>(s.center().y))),
                      AtPixel(image, static_cast<int>(s.center().x), static_cast<int>(s.center().y)), "handle in the middle"));

    // The greeting: yellow letters inside its rectangle, none outside the panel.
    const UIRect g = greeting->screenRect();
    const int letters = CountPixels(image, g, IsYellow);
    EXPECT_GT(letters, 1000);
    EXPECT_LT(letters, g.width * g.height * 0.6f);
    EXPECT_EQ(CountPixels(image, UIRect{0, g.y + g.height + 12, static_cast<float>(kScreenWidth), 20}, IsYellow), 0);
}

TEST_F(UiRenderTest, NewTextAfterTheFirstFrameReachesTheScreen) {
    // Glyphs first rasterised in a later frame must be uploaded before they are drawn.
    engine::Label* label = MakeLabel("Label", {100, 400}, {1700, 300}, "a", 200, {1, 1, 1, 1});
    Frame();
    label->set_text("\xE2\x82\xAC\xE2\x88\x9E\xE2\x99\xA5");  // euro, infinity, heart: not prewarmed
    const Image image = Frame();
    EXPECT_EQ(ui->stats().missingGlyphs, 0);
    EXPECT_GT(CountPixels(image, label->screenRect(), IsWhite), 500);
}

}  // namespace
