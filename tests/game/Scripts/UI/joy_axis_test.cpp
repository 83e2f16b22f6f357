/*
 * Checks that a JoyAxis lets UInput read an on-screen stick's deflection as an axis, and that the
 * axis cannot be written. Simulated pointer and key events go in, Step() runs the frame, and the
 * result is read through UInput::GetAxis or from the stick itself. Other tests cover which stick
 * the direction keys move, a second stick with a taken id, and a JoyAxis that has no stick beside
 * it.
 */
#include "tests/game/UIInputSystem/input_fixture.h"

#include "game/Scripts/UI/joy_axis.h"
#include "game/UIInputSystem/u_axis.h"
#include "game/UIInputSystem/u_input.h"

#include "engine/core/error.h"
#include "engine/ui/virtual_joystick.h"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <string>

namespace {

using engine::InputSimulator;
using engine::Vec2;
using engine::VirtualJoystick;
using Varnelo::UIInputSystem::UAxis;
using Varnelo::UIInputSystem::UInput;

constexpr float kTolerance = 1e-4f;

class JoyAxisTest : public input_testing::InputFixture {
protected:
    // A 200 x 200 stick with its bottom-left corner at pos: full travel is 100 px from its
    // centre. The axis id is left empty when it is to come from the object's name.
    VirtualJoystick* MakeStick(const std::string& name, const std::string& id, Vec2 pos) {
        engine::RectTransform* base = MakeRect(name, pos, {200, 200});
        engine::GameObject* o = base->gameObject();
        // Kept inactive while the parts are added, so the id is already set when the axis becomes
        // active.
        o->SetActive(false);
        o->AddComponent<engine::UIImage>()->shape = engine::ImageShape::Circle;
        auto* stick = o->AddComponent<VirtualJoystick>();
        o->AddComponent<JoyAxis>();
        o->AddComponent<UAxis>()->id = id;
        o->SetActive(true);
        return stick;
    }
    // A failure is reported at these lines and not at the caller's, so look at the test name and
    // the values to find the check.
    static void ExpectNear(Vec2 actual, Vec2 expected) {
        EXPECT_NEAR(actual.x, expected.x, kTolerance);
        EXPECT_NEAR(actual.y, expected.y, kTolerance);
    }
};

TEST_F(JoyAxisTest, MoveReadsTheSticksDeflection) {
    MakeStick("Move", "", {100, 100});
    // The corner {100, 100} plus half of the 200 px size.
    const Vec2 centre{200, 200};
    EXPECT_EQ(UInput::GetAxis("Move"), Vec2::zero());
    InputSimulator::PointerDown(1, centre);
    // 30 px right and 40 px down out of 100 px of travel read as {0.3, -0.4}.
    InputSimulator::PointerMove(1, centre + Vec2{30, -40});
    Step();
    ExpectNear(UInput::GetAxis("Move"), {0.3f, -0.4f});
    // Far beyond the travel, so the deflection is cut to length 1 and keeps its direction.
    InputSimulator::PointerMove(1, centre + Vec2{0, 500});
    Step();
    ExpectNear(UInput::GetAxis("Move"), {0, 1});
    InputSimulator::PointerUp(1, centre);
    Step();
    EXPECT_EQ(UInput::GetAxis("Move"), Vec2::zero());
}

TEST_F(JoyAxisTest, WritingTheStickIsRefusedAndLeavesItAsItWas) {
    // The object's name differs from the id here, so "Move" can come from the given id alone.
    VirtualJoystick* stick = MakeStick("Stick", "Move", {100, 100});
    InputSimulator::PointerDown(1, {200, 200});
    InputSimulator::PointerMove(1, {250, 200});
    Step();
    // Writing zero is refused just like any other value.
    for (const Vec2 written : {Vec2{0, 1}, Vec2::zero()}) {
        try {
            // A try block is used because the message is compared as well as the type.
            UInput::SetAxis("Move", written);
            ADD_FAILURE() << "the write went through";
        } catch (const engine::Error& e) {
            EXPECT_STREQ(e.what(), "Not supported!");
        }
        ExpectNear(stick->direction(), {0.5f, 0});
        ExpectNear(UInput::GetAxis("Move"), {0.5f, 0});
    }
    // The same refusal on the component itself, without UInput in between.
    EXPECT_THROW(stick->GetComponent<JoyAxis>()->set_direction({1, 0}), engine::Error);
}

TEST_F(JoyAxisTest, DirectionKeysMoveTheMoveStickOnlyNeverASecondStick) {
    VirtualJoystick* move = MakeStick("Move", "", {100, 100});
    VirtualJoystick* aim = MakeStick("Aim", "Aim", {1500, 100});
    struct Case {
        SDL_Keycode key;
        Vec2 direction;
    };
    // Each key is released before the next is pressed, so the directions do not add up. Letters
    // and arrows both count.
    for (const Case c : {Case{SDLK_w, {0, 1}}, Case{SDLK_LEFT, {-1, 0}}, Case{SDLK_s, {0, -1}}}) {
        InputSimulator::KeyDown(c.key);
        Step();
        ExpectNear(UInput::GetAxis("Move"), c.direction);
        EXPECT_EQ(UInput::GetAxis("Aim"), Vec2::zero());
        EXPECT_EQ(aim->direction(), Vec2::zero());
        InputSimulator::KeyUp(c.key);
        Step();
        EXPECT_EQ(move->direction(), Vec2::zero());
    }
    // The second stick still follows its own finger.
    InputSimulator::PointerDown(1, {1600, 200});
    // The second stick's centre is {1600, 200}, so 50 px down reads as -0.5 while D pushes the
    // first stick fully right.
    InputSimulator::PointerMove(1, {1600, 150});
    InputSimulator::KeyDown(SDLK_d);
    Step();
    ExpectNear(UInput::GetAxis("Aim"), {0, -0.5f});
    ExpectNear(UInput::GetAxis("Move"), {1, 0});
}

TEST_F(JoyAxisTest, ARefusedSecondMoveStickTakesNoKeys) {
    ExpectError("refused: the id is already taken");
    VirtualJoystick* first = MakeStick("Move", "", {100, 100});
    // Its id repeats the one the first stick took from its object's name, so this registration is
    // the one refused.
    VirtualJoystick* second = MakeStick("Move again", "Move", {1500, 100});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'Move' on 'Move again' refused"));
    log.Clear();
    InputSimulator::KeyDown(SDLK_w);
    Step();
    ExpectNear(first->direction(), {0, 1});
    EXPECT_EQ(second->direction(), Vec2::zero());
}

TEST_F(JoyAxisTest, WithoutAJoystickTheAxisReadsZeroAndIsReportedOnce) {
    ExpectError("has no VirtualJoystick");
    engine::GameObject* o = Make("Move", nullptr, false);
    o->AddComponent<JoyAxis>();
    o->AddComponent<UAxis>();
    o->SetActive(true);
    // Read twice on purpose: both reads give zero, and the log still holds a single error.
    EXPECT_EQ(UInput::GetAxis("Move"), Vec2::zero());
    EXPECT_EQ(UInput::GetAxis("Move"), Vec2::zero());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has no VirtualJoystick"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    log.Clear();
}

}  // namespace
