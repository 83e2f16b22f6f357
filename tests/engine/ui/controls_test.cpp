#include "tests/engine/ui/ui_fixture.h"

#include "engine/ui/button.h"
#include "engine/ui/input_control.h"
#include "engine/ui/label.h"
#include "engine/ui/virtual_joystick.h"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

namespace {

using engine::GameObject;
using engine::InputSimulator;
using engine::RectTransform;
using engine::UIImage;
using engine::Vec2;
using engine::VirtualJoystick;
using ui_testing::Strings;
using ui_testing::UiFixture;

constexpr float kTolerance = 1e-4f;

class ControlsTest : public UiFixture {
protected:
    // A 200 x 200 stick base centred on (200, 200) with a knob child; full travel is 100 px.
    VirtualJoystick* MakeStick() {
        RectTransform* base = MakeRect("Stick", {100, 100}, {200, 200});
        stickImage = base->gameObject()->AddComponent<UIImage>();
        stickImage->shape = engine::ImageShape::Circle;
        RectTransform* knob = MakeRect("Knob", {}, {80, 80}, base->gameObject());
        knob->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        knob->set_pivot({0.5f, 0.5f});
        knob->gameObject()->AddComponent<UIImage>()->raycastTarget = false;
        auto* stick = base->gameObject()->AddComponent<VirtualJoystick>();
        stick->handle = knob;
        return stick;
    }
    // A control bound to a key id, with a button and a recorder.
    UIImage* MakeKeyControl(const std::string& id, Vec2 pos) {
        UIImage* image = MakeImage(id, pos, {100, 100});
        image->gameObject()->AddComponent<engine::InputControl>(id);
        image->gameObject()->AddComponent<engine::Button>()->onClick.AddListener([this, id] { clicks.push_back(id); });
        return image;
    }

    UIImage* stickImage = nullptr;
    Strings clicks;
};

TEST_F(ControlsTest, StickDirectionIsTheKnobOffsetOverTheRadiusAtMostOne) {
    VirtualJoystick* stick = MakeStick();
    const Vec2 centre{200, 200};
    struct Case {
        Vec2 offset;
        Vec2 direction;
    };
    const Case cases[] = {
        {{50, 0}, {0.5f, 0}},
        {{0, -100}, {0, -1}},
        {{300, 400}, {0.6f, 0.8f}},    // far beyond the rim
        {{-30, 40}, {-0.3f, 0.4f}},
        {{-1000, 0}, {-1, 0}},
    };
    InputSimulator::PointerDown(1, centre);
    Step();
    EXPECT_EQ(stick->direction(), Vec2::zero());
    for (const Case& c : cases) {
        InputSimulator::PointerMove(1, centre + c.offset);
        Step();
        EXPECT_NEAR(stick->direction().x, c.direction.x, kTolerance) << c.offset.x << "," << c.offset.y;
        EXPECT_NEAR(stick->direction().y, c.direction.y, kTolerance) << c.offset.x << "," << c.offset.y;
        EXPECT_LE(stick->direction().magnitude(), 1.0f + kTolerance);
        // The knob shows the deflection after the frame's late steps.
        const Vec2 knob = stick->handle->anchoredPosition();
        EXPECT_NEAR(knob.x, c.direction.x * 100, 0.01f);
        EXPECT_NEAR(knob.y, c.direction.y * 100, 0.01f);
    }
    InputSimulator::PointerUp(1, centre + Vec2{-1000, 0});
    Step();
    EXPECT_EQ(stick->direction(), Vec2::zero());
    EXPECT_FALSE(stick->held());
}

TEST_F(ControlsTest, AStickSwitchedOffWhilePushedReadsAndShowsRest) {
    VirtualJoystick* stick = MakeStick();
    InputSimulator::PointerDown(1, {200, 200});
    InputSimulator::PointerMove(1, {200, 300});
    Step();
    ASSERT_NEAR(stick->handle->anchoredPosition().y, 100, 0.01f);
    stick->set_enabled(false);
    Step();
    EXPECT_EQ(stick->direction(), Vec2::zero());
    EXPECT_EQ(stick->handle->anchoredPosition(), Vec2::zero());
}

TEST_F(ControlsTest, StickAndDragAreaFollowTheirOwnFingers) {
    // The look area covers the screen under the stick.
    UIImage* look = MakeImage("Look", {0, 0}, {1920, 1080});
    look->gameObject()->transform()->SetSiblingIndex(0);
    VirtualJoystick* stick = MakeStick();

    InputSimulator::PointerDown(1, {200, 200});   // on the stick
    InputSimulator::PointerDown(2, {1200, 500});  // on the look area
    Step();
    InputSimulator::PointerMove(1, {200, 260});
    InputSimulator::PointerMove(2, {1230, 520});
    InputSimulator::PointerMove(2, {1250, 540});
    // A second finger on the stick does not take it over.
    InputSimulator::PointerDown(3, {150, 200});
    InputSimulator::PointerMove(3, {100, 100});
    Step();

    EXPECT_NEAR(stick->direction().y, 0.6f, kTolerance);
    EXPECT_NEAR(stick->direction().x, 0.0f, kTolerance);
    Vec2 looked;
    for (const auto& d : ui_testing::UiFixture::RecorderOf(look)->drags) {
        EXPECT_EQ(d.pointerId, 2);
        looked += d.delta;
    }
    EXPECT_EQ(looked, (Vec2{50, 40}));

    InputSimulator::PointerUp(3, {100, 100});
    Step();
    EXPECT_TRUE(stick->held());  // the other finger's release changes nothing
    InputSimulator::PointerUp(1, {200, 260});
    Step();
    EXPECT_FALSE(stick->held());
}

TEST_F(ControlsTest, KeyPressesAndReleasesReachTheirControlThroughItsHandlers) {
    MakeKeyControl("Use", {1000, 100});
    MakeKeyControl("Fire", {1200, 100});
    InputSimulator::KeyDown(SDLK_e);
    Step();
    EXPECT_EQ(Take(), (Strings{"Use.Down"}));
    InputSimulator::KeyUp(SDLK_e);
    Step();
    EXPECT_EQ(Take(), (Strings{"Use.Up", "Use.Click"}));
    EXPECT_EQ(clicks, (Strings{"Use"}));

    // Two keys on one control: the first one holds it.
    InputSimulator::KeyDown(SDLK_f);
    InputSimulator::KeyDown(SDLK_SPACE);
    InputSimulator::KeyUp(SDLK_SPACE);
    InputSimulator::KeyUp(SDLK_f);
    // Keys with no control on screen do nothing.
    InputSimulator::KeyDown(SDLK_t);
    InputSimulator::KeyUp(SDLK_t);
    Step();
    EXPECT_EQ(Take(), (Strings{"Fire.Down", "Fire.Up", "Fire.Click"}));
}

TEST_F(ControlsTest, AKeyDoesNothingWhileItsControlIsHiddenButItsReleaseAlwaysArrives) {
    UIImage* use = MakeKeyControl("Use", {1000, 100});
    use->set_enabled(false);
    InputSimulator::KeyDown(SDLK_e);
    Step();
    InputSimulator::KeyUp(SDLK_e);
    Step();
    EXPECT_EQ(Take(), Strings{});

    // Shown at the press, hidden in that frame: the release still comes, but no click.
    use->set_enabled(true);
    InputSimulator::KeyDown(SDLK_e);
    Step();
    use->set_enabled(false);
    InputSimulator::KeyUp(SDLK_e);
    Step();
    EXPECT_EQ(Take(), (Strings{"Use.Down", "Use.Up"}));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ControlsTest, DirectionKeysAddToTheStickWhileItIsShown) {
    VirtualJoystick* stick = MakeStick();
    struct Case {
        std::vector<SDL_Keycode> keys;
        Vec2 touchOffset;  // from the stick's centre; zero = no finger
        Vec2 direction;
    };
    const float d = 0.70710678f;
    const Case cases[] = {
        {{SDLK_w}, {}, {0, 1}},
        {{SDLK_LEFT}, {}, {-1, 0}},
        {{SDLK_w, SDLK_d}, {}, {d, d}},
        {{SDLK_a, SDLK_d}, {}, {0, 0}},  // opposite keys cancel
        {{SDLK_s}, {50, 0}, {0.5f / std::sqrt(1.25f), -1 / std::sqrt(1.25f)}},
        {{}, {0, 60}, {0, 0.6f}},
    };
    for (const Case& c : cases) {
        for (SDL_Keycode k : c.keys) InputSimulator::KeyDown(k);
        if (c.touchOffset != Vec2::zero()) {
            InputSimulator::PointerDown(1, {200, 200});
            InputSimulator::PointerMove(1, Vec2{200, 200} + c.touchOffset);
        }
        Step();
        EXPECT_NEAR(stick->direction().x, c.direction.x, kTolerance);
        EXPECT_NEAR(stick->direction().y, c.direction.y, kTolerance);
        for (SDL_Keycode k : c.keys) InputSimulator::KeyUp(k);
        InputSimulator::PointerUp(1, {200, 200});
        Step();
        EXPECT_EQ(stick->direction(), Vec2::zero());
    }

    stickImage->set_enabled(false);
    InputSimulator::KeyDown(SDLK_w);
    Step();
    EXPECT_EQ(stick->direction(), Vec2::zero());
    stickImage->set_enabled(true);
    EXPECT_EQ(stick->direction(), (Vec2{0, 1}));  // still held
}

class PauseMenu : public engine::Component {
public:
    int opened = 0;
    void Open() { ++opened; }
};

TEST_F(ControlsTest, EscapeAsksForThePauseMenu) {
    auto* menu = Make("Menu")->AddComponent<PauseMenu>();
    engine::KeyboardControls::onPause.Add(menu, &PauseMenu::Open);
    InputSimulator::KeyDown(SDLK_ESCAPE);
    InputSimulator::KeyUp(SDLK_ESCAPE);
    Step();
    engine::KeyboardControls::onPause.Remove(menu, &PauseMenu::Open);
    EXPECT_EQ(menu->opened, 1);
}

TEST_F(ControlsTest, LabelStylesItsTextAndSizesItsBoxInCanvasUnits) {
    engine::Screen::SetSize(3840, 2160);
    RectTransform* r = MakeRect("Title", {0, 0}, {400, 80});
    auto* label = r->gameObject()->AddComponent<engine::Label>();
    EXPECT_FALSE(label->raycastTarget);
    EXPECT_TRUE(label->runs().empty());  // no text yet

    label->set_text("Hit <b>the tank</b>");
    label->color = {1, 0, 0, 1};
    ASSERT_EQ(label->runs().size(), 2u);
    EXPECT_TRUE(label->runs()[1].style.bold);
    EXPECT_EQ(label->runs()[0].style.color, label->color);

    label->richText = false;
    ASSERT_EQ(label->runs().size(), 1u);
    EXPECT_EQ(label->runs()[0].text, "Hit <b>the tank</b>");

    const engine::LayoutParams p = label->layoutParams();
    EXPECT_FLOAT_EQ(p.boxWidth, 400);
    EXPECT_FLOAT_EQ(p.boxHeight, 80);
    EXPECT_FLOAT_EQ(label->canvasScale(), 2);
}

}  // namespace
