#include "tests/game/battlefield_fixture.h"

#include "game/Scripts/Settings/settings.h"
#include "game/TAP/taker.h"

#include "engine/render/material.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kSwitch = "SettingsPanel/Window/Right/PreviewColours/Toggle";

class PreviewColoursTest : public game_testing::BattlefieldFixture {
protected:
    Taker* PlayersTaker() const { return At("Player")->GetComponent<Taker>(); }
};

// Rec. 709 luma: what a greyscale screen or a colour-blind eye keeps apart.
float Luma(const engine::Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// The shipped pairs: green and red by default; blue and orange (striped) with the switch on,
// which also differ in lightness and in pattern, so they read without colour.
TEST_F(PreviewColoursTest, TheShippedPaintsOfBothModes) {
    const Taker* t = PlayersTaker();
    ASSERT_TRUE(t->green && t->red && t->blue && t->orange);
    EXPECT_FALSE(t->colourSafe) << "off by default";
    EXPECT_EQ(t->canPutPaint(), t->green);
    EXPECT_EQ(t->blockedPaint(), t->red);

    const engine::Color blue = t->blue->color;
    const engine::Color orange = t->orange->color;
    EXPECT_GT(blue.b, blue.r);
    EXPECT_GT(blue.b, blue.g);
    EXPECT_GT(orange.r, orange.g);
    EXPECT_GT(orange.g, orange.b);
    EXPECT_GT(Luma(orange) - Luma(blue), 0.25f) << "apart in lightness too";
    EXPECT_TRUE(t->orange->texture) << "the blocked paint is striped";
    EXPECT_FALSE(t->blue->texture);
}

// The settings screen's switch turns it on at once on the battlefield, and a restart keeps it.
TEST_F(PreviewColoursTest, TheSwitchPaintsThePreviewBlueAndOrangeAndIsKept) {
    Tap("PauseMenu/PauseButton");
    Tap("PauseMenu/Panel/Settings");
    EXPECT_FALSE(At(std::string(kSwitch) + "/Check")->activeSelf());
    Tap(kSwitch);
    EXPECT_TRUE(Settings::previewColourSafe());
    EXPECT_TRUE(At(std::string(kSwitch) + "/Check")->activeSelf());
    const Taker* t = PlayersTaker();
    EXPECT_TRUE(t->colourSafe);
    EXPECT_EQ(t->canPutPaint(), t->blue);
    EXPECT_EQ(t->blockedPaint(), t->orange);

    RestartGame();
    EXPECT_TRUE(PlayersTaker()->colourSafe) << "the setting reaches the taker at creation";
    Tap("PauseMenu/PauseButton");
    Tap("PauseMenu/Panel/Settings");
    EXPECT_TRUE(At(std::string(kSwitch) + "/Check")->activeSelf());
    Tap(kSwitch);
    EXPECT_FALSE(PlayersTaker()->colourSafe);
    EXPECT_EQ(PlayersTaker()->blockedPaint(), PlayersTaker()->red);
}

}  // namespace
