#include "tests/game/battlefield_fixture.h"

#include "game/Scripts/Settings/settings.h"
#include "game/UIInputSystem/u_input.h"

#include "engine/ui/input_simulator.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/virtual_joystick.h"

#include <gtest/gtest.h>

namespace {

using engine::InputSimulator;
using engine::Vec2;
using Varnelo::UIInputSystem::UInput;

class FloatingStickTest : public testing_support::BattlefieldFixture {
protected:
    [[nodiscard]] engine::RectTransform& Base() const { return *At("HUD/Move")->GetComponent<engine::RectTransform>(); }
    // A thumb comes down at `at`, pushes up by `push` pixels and holds there for a frame.
    Vec2 Push(Vec2 at, float push) {
        InputSimulator::PointerDown(5, at);
        Step();
        InputSimulator::PointerMove(5, at + Vec2{0, push});
        Step();
        return UInput::GetAxis("Move");
    }
    void Lift(Vec2 at) {
        InputSimulator::PointerUp(5, at);
        Step();
    }
};

// On the first run's first step (the stick alone is on), the stick answers only inside its ring;
// with the setting on, a thumb anywhere on the left part of the screen walks, the stick drawn
// under it; let go, the stick is back where the map (or the player) put it.
TEST_F(FloatingStickTest, WithTheSettingOnAThumbAnywhereOnTheLeftWalks) {
    const Vec2 home = Base().screenRect().center();
    const Vec2 beside{home.x + 350, home.y + 250};
    ASSERT_FALSE(Settings::floatingStick()) << "the fixed stick is the first run's";
    EXPECT_EQ(Push(beside, 100), Vec2::zero()) << "beside the ring the fixed stick does not answer";
    Lift(beside);

    Settings::set_floatingStick(true);
    Step();
    const Vec2 walked = Push(beside, 100);
    EXPECT_NEAR(walked.y, 100.0f / 150.0f, 0.02f);
    EXPECT_NEAR(Base().screenRect().center().x, beside.x, 0.5f);
    EXPECT_NEAR(Base().screenRect().center().y, beside.y, 0.5f);
    Lift(beside);
    EXPECT_EQ(UInput::GetAxis("Move"), Vec2::zero());
    EXPECT_NEAR(Base().screenRect().center().x, home.x, 0.5f);
    EXPECT_NEAR(Base().screenRect().center().y, home.y, 0.5f);

    // The right part of the screen still looks.
    const Vec2 right{1500, 500};
    EXPECT_EQ(Push(right, 100), Vec2::zero());
    Lift(right);

    // Kept for the next run.
    RestartGame();
    EXPECT_TRUE(Settings::floatingStick());
    EXPECT_NEAR(Push(beside, -100).y, -100.0f / 150.0f, 0.02f);
    Lift(beside);
}

}  // namespace
