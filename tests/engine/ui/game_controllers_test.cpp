#include "tests/engine/ui/ui_fixture.h"

#include "engine/ui/button.h"
#include "engine/ui/game_controllers.h"
#include "engine/ui/input_control.h"
#include "engine/ui/input_journal.h"
#include "engine/ui/slider.h"
#include "engine/ui/virtual_joystick.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

namespace {

using engine::GameControllers;
using engine::GameObject;
using engine::PadAxis;
using engine::PadButton;
using engine::UIImage;
using engine::Vec2;
using ui_testing::Strings;
using ui_testing::UiFixture;

constexpr float kTolerance = 1e-3f;

// Controllers plugged in as SDL's virtual joysticks: their state set through SDL, their events
// pumped through SDL's game-controller layer and the module, as a real pad's would be.
class GameControllersTest : public UiFixture {
protected:
    GameControllersTest() { pads = GameControllers::Install(*engine); }
    ~GameControllersTest() override {
        for (int device : attached) SDL_JoystickDetachVirtual(device);
        Pump();
    }

    // A pad with every axis and button of the game-controller layout; returns its joystick.
    SDL_Joystick* Plug() {
        const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                     SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(device, 0) << SDL_GetError();
        attached.push_back(device);
        SDL_Joystick* j = SDL_JoystickOpen(device);
        Pump();
        return j;
    }
    void Unplug(SDL_Joystick* j) {
        const int device = attached.back();
        SDL_JoystickClose(j);
        SDL_JoystickDetachVirtual(device);
        attached.pop_back();
        Pump();
    }
    void Pump() {
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e)) pads->HandleSdlEvent(e);
    }
    static void Axis(SDL_Joystick* j, PadAxis axis, float value) {
        // The virtual pad's mapping reads a trigger over the whole raw range, rest at the bottom.
        const bool trigger = axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger;
        const float raw = trigger ? -32768.0f + value * 65535.0f : value * 32767.0f;
        SDL_JoystickSetVirtualAxis(j, static_cast<int>(axis), static_cast<Sint16>(raw));
    }
    static void Press(SDL_Joystick* j, PadButton b, bool down) {
        SDL_JoystickSetVirtualButton(j, static_cast<int>(b), down ? 1 : 0);
    }
    // Pumps what the pads did, then runs a frame.
    void Frame() {
        Pump();
        Step();
    }

    engine::VirtualJoystick* MakeStick() {
        UIImage* base = MakeImage("Stick", {100, 100}, {200, 200});
        return base->gameObject()->AddComponent<engine::VirtualJoystick>();
    }
    UIImage* MakeButton(const std::string& name, Vec2 pos, const char* control = nullptr) {
        UIImage* image = MakeImage(name, pos, {200, 100});
        if (control) image->gameObject()->AddComponent<engine::InputControl>(control);
        image->gameObject()->AddComponent<engine::Button>()->onClick.AddListener([this, name] { clicks.push_back(name); });
        return image;
    }

    GameControllers* pads = nullptr;
    std::vector<int> attached;
    Strings clicks;
};

TEST_F(GameControllersTest, TheLeftStickWalksPastItsDeadZone) {
    engine::VirtualJoystick* stick = MakeStick();
    SDL_Joystick* pad = Plug();
    ASSERT_EQ(pads->count(), 1);
    struct Case {
        float x, y;  // the stick, SDL's way (y down)
        Vec2 walk;
    };
    // Dead zone 0.2: the rest is stretched back to 0..1, straight (no curve for walking).
    const Case cases[] = {
        {0.1f, 0, {0, 0}},      // inside the dead zone
        {1, 0, {1, 0}},
        {0, -1, {0, 1}},        // pushed away: forward
        {-0.6f, 0, {-0.5f, 0}},
        {0, 0.6f, {0, -0.5f}},
        {0, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        Axis(pad, PadAxis::LeftX, c.x);
        Axis(pad, PadAxis::LeftY, c.y);
        Frame();
        EXPECT_NEAR(stick->direction().x, c.walk.x, kTolerance) << c.x << "," << c.y;
        EXPECT_NEAR(stick->direction().y, c.walk.y, kTolerance) << c.x << "," << c.y;
    }
    EXPECT_TRUE(events.controllerInUse());
}

TEST_F(GameControllersTest, TheRightStickDragsTheViewAlongItsCurveAndLetsGoAtRest) {
    UIImage* view = MakeImage("View", {0, 0}, {1920, 1080});
    SDL_Joystick* pad = Plug();
    events.padLookSpeed = 600;
    events.padLookCurve = 2;
    struct Case {
        float x, y;
        Vec2 perFrame;  // screen pixels of drag in a frame of 1/60 s, y up
    };
    const Case cases[] = {
        {1, 0, {10, 0}},        // full: 600 px/s
        {0.6f, 0, {2.5f, 0}},   // half way past the dead zone, squared: a quarter
        {0, -1, {0, 10}},       // pushed away looks up
    };
    for (const Case& c : cases) {
        Axis(pad, PadAxis::RightX, c.x);
        Axis(pad, PadAxis::RightY, c.y);
        Frame();
        const auto& drags = RecorderOf(view)->drags;
        ASSERT_FALSE(drags.empty());
        EXPECT_EQ(drags.back().pointerId, engine::EventSystem::kPadLook);
        EXPECT_NEAR(drags.back().delta.x, c.perFrame.x, 0.05f) << c.x << "," << c.y;
        EXPECT_NEAR(drags.back().delta.y, c.perFrame.y, 0.05f) << c.x << "," << c.y;
    }
    Take();
    Axis(pad, PadAxis::RightX, 0);
    Axis(pad, PadAxis::RightY, 0);
    Frame();
    EXPECT_EQ(Take(), (Strings{"View.EndDrag"}));
    Frame();
    EXPECT_TRUE(Take().empty());
}

TEST_F(GameControllersTest, TriggerFiresAndFaceButtonsPressTheirControls) {
    MakeButton("Fire", {1500, 100}, "Fire");
    MakeButton("Use", {1500, 300}, "Use");
    MakeButton("Exit", {1500, 500}, "Exit");
    SDL_Joystick* pad = Plug();
    Axis(pad, PadAxis::RightTrigger, 0.4f);  // not yet half way
    Frame();
    Axis(pad, PadAxis::RightTrigger, 0.9f);
    Frame();
    EXPECT_EQ(Take(), (Strings{"Fire.Down"}));
    Axis(pad, PadAxis::RightTrigger, 0.4f);  // still over a third: held
    Frame();
    EXPECT_TRUE(Take().empty());
    Axis(pad, PadAxis::RightTrigger, 0.0f);
    Frame();
    EXPECT_EQ(Take(), (Strings{"Fire.Up", "Fire.Click"}));
    Press(pad, PadButton::A, true);
    Press(pad, PadButton::B, true);
    Frame();
    Press(pad, PadButton::A, false);
    Press(pad, PadButton::B, false);
    Frame();
    EXPECT_EQ(clicks, (Strings{"Fire", "Use", "Exit"}));
    (void)Take();

    // A trigger pulled and let go between two frames is held for one frame, as a tapped key is.
    events.PadAxisMoved(0, PadAxis::RightTrigger, 1.0f);
    events.PadAxisMoved(0, PadAxis::RightTrigger, 0.0f);
    Frame();
    EXPECT_EQ(Take(), (Strings{"Fire.Down"}));
    Frame();
    EXPECT_EQ(Take(), (Strings{"Fire.Up", "Fire.Click"}));
}

TEST_F(GameControllersTest, AMenuIsDrivenWithTheDpadAndConfirm) {
    // A column of three buttons over a slider, a named control (pressed by its binding, never
    // focused) and a button hidden under a panel.
    MakeButton("Play", {800, 700});
    MakeButton("Settings", {800, 500});
    MakeButton("Quit", {800, 300});
    UIImage* sliderImage = MakeImage("Volume", {750, 100}, {300, 100});
    auto* slider = sliderImage->gameObject()->AddComponent<engine::Slider>();
    slider->set_value(0.5f);
    MakeButton("Fire", {1600, 700}, "Fire");
    MakeButton("Covered", {100, 900});
    MakeImage("Panel", {0, 850}, {400, 200});
    SDL_Joystick* pad = Plug();
    auto tap = [&](PadButton b) {
        Press(pad, b, true);
        Frame();
        Press(pad, b, false);
        Frame();
    };
    auto focusName = [&] { return events.focused() ? events.focused()->name : std::string("none"); };

    EXPECT_EQ(focusName(), "none");
    struct Case {
        PadButton button;
        const char* focus;
    };
    const Case moves[] = {
        {PadButton::DpadDown, "Play"},      // the first press focuses the top-left control
        {PadButton::DpadRight, "Play"},     // only the named control lies that way
        {PadButton::DpadDown, "Settings"},
        {PadButton::DpadDown, "Quit"},
        {PadButton::DpadDown, "Volume"},
        {PadButton::DpadRight, "Volume"},   // on a slider, sideways moves its value: 0.6
        {PadButton::DpadRight, "Volume"},   // 0.7
        {PadButton::DpadLeft, "Volume"},    // 0.6
        {PadButton::DpadDown, "Volume"},    // nothing below
        {PadButton::DpadUp, "Quit"},
        {PadButton::DpadUp, "Settings"},
    };
    for (const Case& m : moves) {
        tap(m.button);
        EXPECT_EQ(focusName(), m.focus) << static_cast<int>(m.button);
    }
    EXPECT_NEAR(slider->value(), 0.6f, kTolerance);
    tap(PadButton::A);
    EXPECT_EQ(clicks, (Strings{"Settings"}));
    // B lets the focus go; A then presses the bound control ("Use" here, none on screen).
    tap(PadButton::B);
    EXPECT_EQ(focusName(), "none");
    tap(PadButton::A);
    EXPECT_EQ(clicks, (Strings{"Settings"}));
    // A focused button that goes away takes the focus with it.
    tap(PadButton::DpadDown);
    ASSERT_EQ(focusName(), "Play");
    events.focused()->SetActive(false);
    Frame();
    EXPECT_EQ(focusName(), "none");
}

TEST_F(GameControllersTest, SeveralPadsAddUpAndAnUnpluggedOneLetsGo) {
    engine::VirtualJoystick* stick = MakeStick();
    MakeButton("Use", {1500, 300}, "Use");
    SDL_Joystick* first = Plug();
    SDL_Joystick* second = Plug();
    ASSERT_EQ(pads->count(), 2);
    Axis(first, PadAxis::LeftX, 0.6f);
    Axis(second, PadAxis::LeftY, 0.6f);
    Frame();
    EXPECT_NEAR(stick->direction().x, 0.5f, kTolerance);
    EXPECT_NEAR(stick->direction().y, -0.5f, kTolerance);
    Press(second, PadButton::A, true);
    Frame();
    EXPECT_EQ(Take(), (Strings{"Use.Down"}));
    // Pulled out mid-press: the press ends (no click) and its stick stops counting.
    Unplug(second);
    Frame();
    EXPECT_EQ(pads->count(), 1);
    EXPECT_EQ(Take(), (Strings{"Use.Up"}));
    EXPECT_TRUE(clicks.empty());
    EXPECT_NEAR(stick->direction().x, 0.5f, kTolerance);
    EXPECT_NEAR(stick->direction().y, 0.0f, kTolerance);
    // Plugged in again, it plays on.
    SDL_Joystick* again = Plug();
    EXPECT_EQ(pads->count(), 2);
    Press(again, PadButton::A, true);
    Frame();
    Press(again, PadButton::A, false);
    Frame();
    EXPECT_EQ(clicks, (Strings{"Use"}));
}

TEST_F(GameControllersTest, APadsInputIsRecordedAndReplayedLikeAnyOther) {
    UIImage* view = MakeImage("View", {0, 0}, {1920, 1080});
    MakeButton("Fire", {1500, 100}, "Fire");
    engine::InputJournal journal;
    events.set_journal(&journal);
    SDL_Joystick* pad = Plug();
    Axis(pad, PadAxis::RightX, 1);
    Frame();
    Axis(pad, PadAxis::RightTrigger, 1);
    Frame();
    Axis(pad, PadAxis::RightX, 0);
    Axis(pad, PadAxis::RightTrigger, 0);
    Frame();
    Frame();
    const Strings live = Take();
    const auto liveDrags = RecorderOf(view)->drags.size();
    events.set_journal(nullptr);
    ASSERT_FALSE(journal.records().empty());
    for (const engine::InputRecord& r : journal.records())
        EXPECT_TRUE(r.kind == engine::InputKind::PadAxis || r.kind == engine::InputKind::PadButton);

    // The same frames again, fed from the recording while the pad stays still.
    RecorderOf(view)->drags.clear();
    std::vector<engine::InputRecord> records = journal.records();
    const std::uint64_t shift = events.frameCount() - records.front().frame;
    for (auto& r : records) r.frame += shift;
    engine::InputJournal replay(std::move(records));
    events.set_journal(&replay);
    for (int i = 0; i < 4; ++i) {
        replay.Feed(events);
        Frame();
    }
    events.set_journal(nullptr);
    EXPECT_EQ(Take(), live);
    EXPECT_EQ(RecorderOf(view)->drags.size(), liveDrags);
}

// A pad with motors: what it was asked to shake with, as SDL hands it to the device.
struct Motors {
    int calls = 0;
    Uint16 low = 0, high = 0;
};

TEST_F(GameControllersTest, RumbleShakesEveryPadThatHasMotors) {
    Motors motors;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.userdata = &motors;
    desc.Rumble = [](void* user, Uint16 low, Uint16 high) {
        auto* m = static_cast<Motors*>(user);
        ++m->calls;
        m->low = low;
        m->high = high;
        return 0;
    };
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    attached.push_back(device);
    Plug();  // and one without motors, which is skipped quietly
    Pump();
    ASSERT_EQ(pads->count(), 2);
    GameControllers::Rumble(0.5f, 1.0f, 0.2f);
    EXPECT_EQ(motors.calls, 1);
    EXPECT_EQ(motors.low, 32768);
    EXPECT_EQ(motors.high, 65535);
    // Out of range strengths are held to the motors' range.
    GameControllers::Rumble(-1.0f, 7.0f, 0.2f);
    EXPECT_EQ(motors.low, 0);
    EXPECT_EQ(motors.high, 65535);
}

}  // namespace
