#include "tests/engine/ui/ui_fixture.h"

#include "engine/ui/button.h"
#include "engine/ui/input_control.h"
#include "engine/ui/label.h"
#include "engine/ui/stick_area.h"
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
        // With anchors and pivot at the centre, the knob's anchoredPosition is its offset from the
        // middle of the base, which the tests read directly.
        knob->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        knob->set_pivot({0.5f, 0.5f});
        // The knob lets presses through to the base image.
        knob->gameObject()->AddComponent<UIImage>()->raycastTarget = false;
        auto* stick = base->gameObject()->AddComponent<VirtualJoystick>();
        stick->handle = knob;
        return stick;
    }
    // A control bound to a key id, with a button and a recorder.
    UIImage* MakeKeyControl(const std::string& id, Vec2 pos) {
        UIImage* image = MakeImage(id, pos, {100, 100});
        image->gameObject()->AddComponent<engine::InputControl>(id);
        // The id is captured by value because the listener outlives this call and its parameter.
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
    // Offsets are divided by the radius of 100: (-30, 40) gives (-0.3, 0.4). Beyond the rim the
    // length is cut to 1 and the angle kept: (300, 400) is 500 long, giving (0.6, 0.8).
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
    // Released at full deflection, so the zero below comes from the release and not from the
    // finger's position.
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

// A finger stays on the stick while something switches the stick off: switched off and on in
// one go (two tutorial steps that both use it), off for a while, or covered by a panel that lets
// go of every held finger. When the stick is back it steers by that finger without a new touch,
// and only by that finger; a stick that a panel let go but never covered stays let go.
TEST_F(ControlsTest, AStickThatComesBackTakesTheFingerStillOnIt) {
    struct Case {
        const char* name;
        bool landOff;     // the finger comes down while the stick is already off
        int framesOff;    // 0: off and on again within one frame step
        bool panel;       // a panel comes up over the stick and lets go of what is held
        bool covers;      // the panel's image lies over the stick
        bool steersAfter;
    };
    const Case cases[] = {
        {"off and on in one go", false, 0, false, false, true},
        {"off for three frames", false, 3, false, false, true},
        {"touched while off", true, 3, false, false, true},
        {"under a panel", false, 3, true, true, true},
        {"let go by a panel beside it", false, 3, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualJoystick* stick = MakeStick();
        UIImage* panel = MakeImage("Panel", c.covers ? Vec2{0, 0} : Vec2{1000, 0}, c.covers ? Vec2{1920, 1080} : Vec2{900, 1080});
        panel->gameObject()->SetActive(false);
        if (c.landOff) stick->set_enabled(false);
        InputSimulator::PointerDown(7, {200, 200});
        InputSimulator::PointerMove(7, {200, 250});
        Step();
        if (!c.landOff) {
            ASSERT_NEAR(stick->direction().y, 0.5f, kTolerance);
            if (c.panel) {
                panel->gameObject()->SetActive(true);
                events.ReleaseHeld();
            } else {
                stick->set_enabled(false);
                if (c.framesOff == 0) stick->set_enabled(true);
            }
        }
        for (int i = 0; i < c.framesOff; ++i) {
            Step();
            EXPECT_EQ(stick->direction(), Vec2::zero()) << "nothing steers while it is away";
        }
        if (c.panel) panel->gameObject()->SetActive(false);
        else stick->set_enabled(true);
        Step();
        // Still pushed where it was: the direction counts again, before the finger moves.
        if (c.steersAfter) EXPECT_NEAR(stick->direction().y, 0.5f, kTolerance);
        InputSimulator::PointerMove(7, {250, 200});
        Step();
        EXPECT_NEAR(stick->direction().x, c.steersAfter ? 0.5f : 0.0f, kTolerance);
        EXPECT_EQ(stick->held(), c.steersAfter);
        if (c.steersAfter) {
            // A second finger coming down on it does not take it over.
            InputSimulator::PointerDown(8, {150, 150});
            InputSimulator::PointerMove(8, {100, 100});
            Step();
            EXPECT_NEAR(stick->direction().x, 0.5f, kTolerance);
            InputSimulator::PointerUp(8, {100, 100});
        }
        InputSimulator::PointerUp(7, {250, 200});
        Step();
        EXPECT_FALSE(stick->held());
        EXPECT_EQ(stick->direction(), Vec2::zero());
        stick->gameObject()->SetActive(false);
        panel->gameObject()->SetActive(false);
    }
}

// A finger that lands on a control switched off presses it once it comes back, but the press
// was never a tap, so lifting the finger does not click.
TEST_F(ControlsTest, AFingerWaitingOnASwitchedOffButtonPressesItWithoutAClick) {
    UIImage* image = MakeKeyControl("Fire", {500, 500});
    auto* button = image->GetComponent<engine::Button>();
    auto* recorder = RecorderOf(image);
    recorder->set_enabled(false);
    button->set_enabled(false);
    InputSimulator::PointerDown(4, {550, 550});
    Step(2);
    EXPECT_FALSE(button->pressed());
    recorder->set_enabled(true);
    button->set_enabled(true);
    Step();
    EXPECT_TRUE(button->pressed()) << "the waiting finger holds it";
    EXPECT_EQ(Take(), (Strings{"Fire.Enter", "Fire.Down"}));
    InputSimulator::PointerUp(4, {550, 550});
    Step();
    EXPECT_FALSE(button->pressed());
    EXPECT_TRUE(clicks.empty());
}

// With a floating stick a thumb that lands anywhere on its area brings the stick under it and
// steers from there; let go, the stick goes back where it is drawn. A thumb on the stick's own
// ring steers it where it stands.
TEST_F(ControlsTest, AFloatingStickComesToTheThumbAndGoesHomeWhenLetGo) {
    // The left part of the screen: 768 x 810 pixels.
    RectTransform* zone = MakeRect("Zone", {0, 0}, {0, 0});
    zone->SetAnchors({0, 0}, {0.4f, 0.75f});
    zone->gameObject()->AddComponent<UIImage>()->color = {1, 1, 1, 0};
    auto* area = zone->gameObject()->AddComponent<engine::StickArea>();
    VirtualJoystick* stick = MakeStick();
    area->stick = stick;
    RectTransform* base = stick->GetComponent<RectTransform>();
    const Vec2 home = base->anchoredPosition();

    InputSimulator::PointerDown(1, {600, 500});
    Step();
    EXPECT_TRUE(stick->held());
    EXPECT_TRUE(stick->landed());
    EXPECT_NEAR(base->screenRect().center().x, 600, kTolerance);
    EXPECT_NEAR(base->screenRect().center().y, 500, kTolerance);
    EXPECT_EQ(stick->direction(), Vec2::zero()) << "it lands at rest under the thumb";
    InputSimulator::PointerMove(1, {600, 430});
    Step();
    EXPECT_NEAR(stick->direction().y, -0.7f, kTolerance);
    InputSimulator::PointerUp(1, {600, 430});
    Step();
    EXPECT_FALSE(stick->held());
    EXPECT_EQ(base->anchoredPosition(), home);

    // Off, the area holds the thumb; back on, the stick comes to it at its next movement.
    stick->set_enabled(false);
    InputSimulator::PointerDown(2, {500, 600});
    Step();
    EXPECT_FALSE(stick->held());
    EXPECT_EQ(base->anchoredPosition(), home);
    stick->set_enabled(true);
    InputSimulator::PointerMove(2, {510, 600});
    Step();
    EXPECT_TRUE(stick->held());
    EXPECT_NEAR(base->screenRect().center().x, 510, kTolerance);
    InputSimulator::PointerUp(2, {510, 600});
    Step();

    // On its own ring the stick does not move.
    InputSimulator::PointerDown(3, {200, 200});
    InputSimulator::PointerMove(3, {250, 200});
    Step();
    EXPECT_FALSE(stick->landed());
    EXPECT_NEAR(stick->direction().x, 0.5f, kTolerance);
    InputSimulator::PointerUp(3, {250, 200});
    Step();

    // Switched off by the setting, the area passes nothing on.
    area->set_floating(false);
    InputSimulator::PointerDown(4, {600, 500});
    Step();
    EXPECT_FALSE(stick->held());
    EXPECT_EQ(base->anchoredPosition(), home);
    InputSimulator::PointerUp(4, {600, 500});

    // A left-handed layout puts the stick on the right: its area goes with it.
    area->set_floating(true);
    Step();
    EXPECT_EQ(zone->anchorMax(), (Vec2{0.4f, 0.75f}));
    base->set_anchoredPosition({1600, 100});
    Step();
    EXPECT_NEAR(zone->anchorMin().x, 0.6f, kTolerance);
    EXPECT_NEAR(zone->anchorMax().x, 1.0f, kTolerance);
    EXPECT_NEAR(zone->anchorMax().y, 0.75f, kTolerance);
    InputSimulator::PointerDown(5, {1500, 600});
    Step();
    EXPECT_TRUE(stick->landed());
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
    // Deltas of (30, 20) and (20, 20) add up to the (50, 40) checked below; finger 1's 60 px of
    // travel give the stick 0.6.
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
    EXPECT_EQ(Take(), (Strings{"Fire.Down"})) << "a tap within one frame is held through it";
    Step();
    EXPECT_EQ(Take(), (Strings{"Fire.Up", "Fire.Click"}));
}

// Reads, in its frame step, whether a button is held and where the stick points.
class HeldProbe : public engine::Component {
public:
    const engine::Button* button = nullptr;
    const VirtualJoystick* stick = nullptr;
    std::vector<bool> pressed;
    std::vector<Vec2> direction;
    void OnFrame() override {
        pressed.push_back(button->pressed());
        direction.push_back(stick->direction());
    }
};

// A key pressed and let go between two frames (a quick tap on a slow machine) is seen held by
// exactly one frame's steps, for a control's key and a direction key alike, and clicks once.
TEST_F(ControlsTest, AKeyTappedWithinOneFrameIsHeldForThatFrame) {
    UIImage* fire = MakeKeyControl("Fire", {1200, 100});
    auto* probe = Make("Probe")->AddComponent<HeldProbe>();
    probe->button = fire->GetComponent<engine::Button>();
    probe->stick = MakeStick();
    InputSimulator::KeyDown(SDLK_f);
    InputSimulator::KeyUp(SDLK_f);
    InputSimulator::KeyDown(SDLK_w);
    InputSimulator::KeyUp(SDLK_w);
    Step(3);
    EXPECT_EQ(probe->pressed, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(probe->direction, (std::vector<Vec2>{{0, 1}, {0, 0}, {0, 0}}));
    EXPECT_EQ(clicks, (Strings{"Fire"}));

    // Tapped twice within one frame: one press, one click.
    probe->pressed.clear();
    InputSimulator::KeyDown(SDLK_f);
    InputSimulator::KeyUp(SDLK_f);
    InputSimulator::KeyDown(SDLK_f);
    InputSimulator::KeyUp(SDLK_f);
    Step(3);
    EXPECT_EQ(probe->pressed, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(clicks, (Strings{"Fire", "Fire"}));

    // A key held across frames lets go in the frame its release comes, as before.
    probe->pressed.clear();
    InputSimulator::KeyDown(SDLK_f);
    Step();
    InputSimulator::KeyUp(SDLK_f);
    Step();
    EXPECT_EQ(probe->pressed, (std::vector<bool>{true, false}));
}

TEST_F(ControlsTest, AKeyDoesNothingWhileItsControlIsHiddenButItsReleaseAlwaysArrives) {
    UIImage* use = MakeKeyControl("Use", {1000, 100});
    use->set_enabled(false);
    InputSimulator::KeyDown(SDLK_e);
    Step();
    InputSimulator::KeyUp(SDLK_e);
    Step();
    // The press never reached the hidden control, so there is no release to deliver either.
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
    // Key and touch directions are summed, then limited to length 1. S with the finger at 50 px is
    // (0.5, -1), of length √1.25, about 1.118, which scales to about (0.447, -0.894).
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
    // No Step lies between showing the image and this check: direction() reflects the held key and
    // the image's state when called.
    EXPECT_EQ(stick->direction(), (Vec2{0, 1}));  // still held
}

class PauseMenu : public engine::Component {
public:
    int opened = 0;
    void Open() { ++opened; }
};

TEST_F(ControlsTest, EscapeAsksForThePauseMenu) {
    auto* menu = Make("Menu")->AddComponent<PauseMenu>();
    // onPause belongs to the class and outlasts this scene, so the listener must be taken off
    // before the menu is destroyed.
    engine::KeyboardControls::onPause.Add(menu, &PauseMenu::Open);
    InputSimulator::KeyDown(SDLK_ESCAPE);
    InputSimulator::KeyUp(SDLK_ESCAPE);
    Step();
    engine::KeyboardControls::onPause.Remove(menu, &PauseMenu::Open);
    EXPECT_EQ(menu->opened, 1);
}

TEST_F(ControlsTest, LabelStylesItsTextAndSizesItsBoxInCanvasUnits) {
    // This screen size gives a canvas scale of 2, while the label's box stays 400 x 80 in canvas
    // units.
    engine::Screen::SetSize(3840, 2160);
    RectTransform* r = MakeRect("Title", {0, 0}, {400, 80});
    auto* label = r->gameObject()->AddComponent<engine::Label>();
    EXPECT_FALSE(label->raycastTarget);
    EXPECT_TRUE(label->runs().empty());  // no text yet

    label->set_text("Hit <b>the tank</b>");
    // Assigned after the text with no Step in between; the next runs() call has to show the new
    // colour, and likewise the richText switch further down.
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
