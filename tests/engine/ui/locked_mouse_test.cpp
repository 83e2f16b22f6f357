#include "tests/engine/ui/ui_fixture.h"

#include "engine/ui/button.h"
#include "engine/ui/cursor.h"

#include <gtest/gtest.h>

#include <SDL_events.h>

#include <functional>

namespace {

using engine::Cursor;
using engine::EventSystem;
using engine::InputSimulator;
using engine::UIImage;
using engine::Vec2;
using ui_testing::PointerRecorder;
using ui_testing::Strings;
using ui_testing::UiFixture;

constexpr int64_t kMouse = engine::PointerEventData::kMousePointer;
constexpr Vec2 kCentre{960, 540};

// The lock is process-wide; every test leaves it off for the next one.
class LockedMouseTest : public UiFixture {
protected:
    ~LockedMouseTest() override { Cursor::SetLocked(false); }

    // Window events as the platform sends them: window pixels, y down. In relative mode x and y
    // stay where the pointer was locked.
    void SdlMotion(int xrel, int yrel, int x = 100, int y = 980) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = xrel;
        e.motion.yrel = yrel;
        events.HandleSdlEvent(e);
    }
    void SdlButton(bool down, int x = 100, int y = 980) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        events.HandleSdlEvent(e);
    }
    void Lock() {
        Cursor::SetLocked(true);
        Step();
        Take();
    }
};

TEST_F(LockedMouseTest, LockedMotionDragsTheObjectAtTheCentreAtOnceWithDeltasThatAddUp) {
    UIImage* look = MakeImage("Look", {0, 0}, {1920, 1080});
    MakeImage("Corner", {0, 0}, {200, 200});  // above Look, where the mouse was when it was locked
    PointerRecorder* rec = RecorderOf(look);
    InputSimulator::PointerMove(kMouse, {100, 100});
    Step();
    EXPECT_EQ(Take(), (Strings{"Corner.Enter"}));
    Lock();

    // One pixel is enough: looking has no threshold. The begin-drag carries the first motion too.
    InputSimulator::LockedMouseMove({1, 0});
    Step();
    EXPECT_EQ(Take(), (Strings{"Look.BeginDrag", "Look.Drag"}));
    EXPECT_EQ(rec->received.front().delta, (Vec2{1, 0}));

    // Two platform motions in one frame (y down) arrive as one drag (y up).
    SdlMotion(4, 3);
    SdlMotion(-10, -20);
    Step();
    EXPECT_EQ(Take(), (Strings{"Look.Drag"}));
    EXPECT_EQ(rec->drags.back().delta, (Vec2{-6, 17}));

    InputSimulator::LockedMouseMove({0.5f, 2});
    Step();
    EXPECT_EQ(Take(), (Strings{"Look.Drag"}));
    EXPECT_TRUE(events.IsPointerDown(EventSystem::kLockedMouse));

    Vec2 sum;
    for (const auto& d : rec->drags) {
        sum += d.delta;
        EXPECT_EQ(d.pointerId, EventSystem::kLockedMouse);
        EXPECT_EQ(d.position, kCentre);
        EXPECT_EQ(d.pressPosition, kCentre);
    }
    EXPECT_EQ(sum, (Vec2{-4.5f, 19}));
    // The system pointer itself did not move.
    EXPECT_EQ(events.pointer(kMouse)->position, (Vec2{100, 100}));
}

TEST_F(LockedMouseTest, TheLookDragEndsWhenTheMouseRestsTheLockEndsOrFocusIsLost) {
    MakeImage("Look", {0, 0}, {1920, 1080});
    struct Case {
        const char* what;
        std::function<void()> afterMotion;  // in the frame of the motion
        Strings sameFrame;
        Strings nextFrame;
    };
    const Case cases[] = {
        {"a frame without motion", [] {}, {"Look.BeginDrag", "Look.Drag"}, {"Look.EndDrag"}},
        {"unlocking", [] { Cursor::SetLocked(false); }, {"Look.BeginDrag", "Look.Drag", "Look.EndDrag"}, {}},
        {"focus loss", [this] {
             SDL_Event e{};
             e.type = SDL_WINDOWEVENT;
             e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
             events.HandleSdlEvent(e);
         }, {"Look.BeginDrag", "Look.Drag", "Look.EndDrag"}, {}},
        // Motion queued before the unlock still drags; after the new lock a new drag begins.
        {"unlocking and locking again", [] {
             Cursor::SetLocked(false);
             Cursor::SetLocked(true);
             InputSimulator::LockedMouseMove({1, 1});
         }, {"Look.BeginDrag", "Look.Drag", "Look.EndDrag", "Look.BeginDrag", "Look.Drag"}, {"Look.EndDrag"}},
    };
    for (const Case& c : cases) {
        Lock();
        InputSimulator::LockedMouseMove({5, 5});
        c.afterMotion();
        Step();
        EXPECT_EQ(Take(), c.sameFrame) << c.what;
        Step();
        EXPECT_EQ(Take(), c.nextFrame) << c.what;
        EXPECT_FALSE(events.IsPointerDown(EventSystem::kLockedMouse)) << c.what;
    }

    // Unlocked, relative motion does not exist.
    Cursor::SetLocked(false);
    InputSimulator::LockedMouseMove({5, 5});
    Step();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "the cursor is not locked"));
    EXPECT_EQ(Take(), Strings{});
}

TEST_F(LockedMouseTest, ClicksWhileLockedGoToTheCentreAndTheMousePointsAgainOnceUnlocked) {
    MakeImage("Look", {0, 0}, {1920, 1080});
    UIImage* target = MakeImage("Target", {910, 490}, {100, 100});
    auto* button = target->gameObject()->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    UIImage* corner = MakeImage("Corner", {0, 0}, {200, 200});
    InputSimulator::PointerMove(kMouse, {100, 100});
    Step();
    Lock();

    // The platform reports the button where the pointer was locked, over Corner; looking between
    // press and release moves only the look pointer, so the press stays a click.
    SdlButton(true);
    SdlMotion(30, 0);
    SdlButton(false);
    Step();
    EXPECT_EQ(Take(), (Strings{"Corner.Exit", "Target.Enter", "Target.Down", "Target.BeginDrag", "Target.Drag",
                               "Target.Up", "Target.Click"}));
    EXPECT_EQ(clicks, 1);
    InputSimulator::LockedMouseDown();
    InputSimulator::LockedMouseUp();
    Step();
    // The look drag ends at the end of this frame's input, which brought no motion.
    EXPECT_EQ(Take(), (Strings{"Target.Down", "Target.Up", "Target.Click", "Target.EndDrag"}));
    EXPECT_EQ(clicks, 2);

    // Unlocked, the mouse points and drags with its threshold as before.
    Cursor::SetLocked(false);
    SdlMotion(0, 0, 100, 980);
    Step();
    InputSimulator::PointerDown(kMouse, {100, 100});
    InputSimulator::PointerMove(kMouse, {105, 100});  // below the threshold
    InputSimulator::PointerMove(kMouse, {100, 130});
    InputSimulator::PointerUp(kMouse, {100, 130});
    Step();
    EXPECT_EQ(Take(), (Strings{"Target.Exit", "Corner.Enter", "Corner.Down", "Corner.BeginDrag", "Corner.Drag",
                               "Corner.Up", "Corner.Click", "Corner.EndDrag"}));
    EXPECT_EQ(RecorderOf(corner)->drags.back().pointerId, kMouse);
    EXPECT_EQ(RecorderOf(corner)->drags.back().delta, (Vec2{0, 30}));
}

TEST_F(LockedMouseTest, LockingCancelsAMousePressWithoutAClick) {
    MakeImage("Look", {0, 0}, {1920, 1080});
    UIImage* use = MakeImage("Use", {0, 0}, {200, 200});
    auto* button = use->gameObject()->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    InputSimulator::PointerDown(kMouse, {100, 100});
    Step();
    EXPECT_EQ(Take(), (Strings{"Use.Enter", "Use.Down"}));

    Cursor::SetLocked(true);
    SdlButton(false);  // the real release comes while locked: it has nothing left to release
    Step();
    EXPECT_EQ(Take(), (Strings{"Use.Up"}));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->pressed());
    EXPECT_FALSE(events.IsPointerDown(kMouse));
}

}  // namespace
