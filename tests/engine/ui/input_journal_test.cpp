/*
 * Checks that a journal attached to the event system records input with the frame it came in, and
 * that one built from records can stand in for live input. To record, a test attaches an empty
 * journal, sends input and steps the engine. To replay, it attaches a filled journal and calls
 * Feed before the Step of the frame concerned; live input stays out until the journal is detached.
 * The remaining tests cover the bound on a recording and the table that ties input kinds to names.
 */
#include "tests/engine/ui/ui_fixture.h"

#include "engine/ui/cursor.h"
#include "engine/ui/input_journal.h"
#include "engine/ui/screen.h"

#include <gtest/gtest.h>

#include <SDL_events.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Cursor;
using engine::InputJournal;
using engine::InputKind;
using engine::InputRecord;
using engine::InputSimulator;
using engine::Screen;
using engine::Vec2;
using ui_testing::Strings;
using ui_testing::UiFixture;


// The lock and the screen size are process-wide; every test leaves them as it found them.
class InputJournalTest : public UiFixture {
protected:
    // Runs after the test body, whose local journal is already destroyed by then, so the event
    // system must let go of its pointer here. The screen density is not restored: a test that
    // changes it puts it back to 1 itself.
    ~InputJournalTest() override {
        events.set_journal(nullptr);
        Cursor::SetLocked(false);
        Cursor::set_visible(true);
        Screen::SetSize(1920, 1080);
    }

    void Sdl(const SDL_Event& e) { events.HandleSdlEvent(e); }
    // Touch positions are fractions of the window with y down. The fixed finger id 42 is what
    // turns up as the pointer id in the records.
    static SDL_Event Finger(Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 3;
        e.tfinger.fingerId = 42;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event Key(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        return e;
    }
    static SDL_Event Motion(int xrel, int yrel) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = xrel;
        e.motion.yrel = yrel;
        return e;
    }

    // Frames of the scenario, each a list of inputs sent before it; what the handlers received,
    // frame by frame.
    std::vector<Strings> Play(const std::vector<std::function<void()>>& frames) {
        // Inputs must come before the Step that delivers them. Take empties the log after that
        // Step, so an entry belongs to one frame only, and a frame without events still adds an
        // empty list, which keeps the indices in line with the scenario.
        std::vector<Strings> seen;
        for (const auto& inputs : frames) {
            inputs();
            Step();
            seen.push_back(Take());
        }
        return seen;
    }
};

TEST_F(InputJournalTest, EveryLiveInputIsRecordedWithTheFrameItArrivedIn) {
    InputJournal journal;
    events.set_journal(&journal);
    const uint64_t start = engine->frameCount();
    // Simulated input and window events alike; a window event the interface ignores (a repeat,
    // a touch the platform made up from the mouse) never arrives.
    InputSimulator::PointerDown(7, {10, 20});
    Sdl(Finger(SDL_FINGERDOWN, 0.25f, 0.25f));
    Step();
    InputSimulator::PointerMove(7, {12.5f, 20});
    Sdl(Finger(SDL_FINGERUP, 0.5f, 0.25f));
    SDL_Event repeat = Key(SDL_KEYDOWN, SDLK_e);
    repeat.key.repeat = 1;
    Sdl(repeat);
    Sdl(Key(SDL_KEYDOWN, SDLK_w));
    SDL_Event gyro{};
    gyro.type = SDL_CONTROLLERSENSORUPDATE;
    gyro.csensor.sensor = SDL_SENSOR_GYRO;
    gyro.csensor.data[0] = 0.5f;
    gyro.csensor.data[1] = -0.25f;
    gyro.csensor.data[2] = 2;
    Sdl(gyro);
    InputSimulator::SensorUpdate({engine::SensorSource::Device, {0, 1, 0}});
    // Two steps leave frame start + 2 without input, so what follows is stamped start + 3. This
    // shows that the stamp is the engine's frame count and not a count of frames that had input.
    Step(2);
    Sdl(Key(SDL_KEYUP, SDLK_w));
    InputSimulator::PointerUp(7, {12.5f, 20});
    events.ScreenResized(1280, 720);
    events.ScreenDensityChanged(2.625f);
    // Has to come before the motion and the button press below: the lock takes hold at once, and
    // both are recorded as locked input in this same frame.
    events.RequestCursorLock(true);
    Sdl(Motion(3, 4));
    InputSimulator::LockedMouseDown();
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Sdl(focus);
    Step();

    // Records stand in order of arrival, simulated and window input mixed. Touch fractions become
    // screen pixels with y up: 0.25 of 1920 is 480, and 1080 - 0.25 * 1080 is 810.
    const std::vector<InputRecord> expected = {
        {start, InputKind::PointerDown, 7, 10, 20},
        {start, InputKind::PointerDown, 42, 480, 810},  // a quarter in, a quarter down: y up
        {start + 1, InputKind::PointerMove, 7, 12.5f, 20},
        {start + 1, InputKind::PointerUp, 42, 960, 810},
        {start + 1, InputKind::KeyDown, SDLK_w},
        {start + 1, InputKind::Gyro, 1, 0.5f, -0.25f, 2},  // a controller's
        {start + 1, InputKind::Gyro, 0, 0, 1, 0},         // the device's
        {start + 3, InputKind::KeyUp, SDLK_w},
        {start + 3, InputKind::PointerUp, 7, 12.5f, 20},
        {start + 3, InputKind::ScreenSize, 0, 1280, 720},
        {start + 3, InputKind::ScreenDensity, 0, 2.625f},
        {start + 3, InputKind::CursorLock, 1},
        {start + 3, InputKind::LockedMove, 0, 3, -4},  // relative mode reports y down
        {start + 3, InputKind::LockedButton, 1},
        {start + 3, InputKind::ReleaseAll},
    };
    EXPECT_EQ(journal.records(), expected);
    // What was recorded also took effect.
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_FLOAT_EQ(Screen::density(), 2.625f);
    EXPECT_TRUE(Cursor::locked());
    EXPECT_FALSE(Cursor::visible());
    Screen::SetDensity(1);
}

TEST_F(InputJournalTest, AReplayDeliversWhatTheLiveInputDeliveredFrameByFrame) {
    MakeImage("Button", {0, 0}, {200, 200});
    MakeImage("Look", {400, 0}, {800, 800});
    const std::vector<std::function<void()>> scenario = {
        [] { InputSimulator::PointerDown(1, {100, 100}); },
        [] { InputSimulator::PointerUp(1, {100, 100}); InputSimulator::PointerDown(2, {500, 500}); },
        [] { InputSimulator::PointerMove(2, {530, 500}); },
        [] {},
        [] { InputSimulator::PointerMove(2, {560, 520}); InputSimulator::PointerUp(2, {560, 520}); },
    };
    InputJournal recording;
    events.set_journal(&recording);
    const uint64_t recordedFrom = engine->frameCount();
    const std::vector<Strings> live = Play(scenario);
    events.set_journal(nullptr);
    // Stops the test if the live run was not a real click followed by a press elsewhere; otherwise
    // two empty runs would compare equal further down.
    ASSERT_EQ(live[1], (Strings{"Button.Up", "Button.Click", "Button.Exit", "Look.Enter", "Look.Down"}));

    // The same records, moved to the frames now ahead, in place of live input: a finger that
    // touches the button meanwhile is not heard.
    std::vector<InputRecord> records = recording.records();
    // Five frames were played since recordedFrom, so a record of frame 10 moves to frame 15.
    // Without the shift the records would name frames already past.
    const uint64_t shift = engine->frameCount() - recordedFrom;
    for (InputRecord& r : records) r.frame += shift;
    InputJournal replay(records);
    events.set_journal(&replay);
    std::vector<std::function<void()>> fed;
    for (size_t i = 0; i < scenario.size(); ++i)
        fed.push_back([this, &replay] {
            // Pointer 9 would add Button events to the log if it were heard, so the comparison
            // with the live run fails if live input leaks in.
            InputSimulator::Tap(9, {100, 100});
            replay.Feed(events);
        });
    EXPECT_EQ(replay.pending(), records.size());
    EXPECT_EQ(Play(fed), live);
    EXPECT_EQ(replay.pending(), 0u);

    // Taken back, live input is heard again.
    events.set_journal(nullptr);
    InputSimulator::Tap(9, {100, 100});
    Step();
    EXPECT_EQ(Take(), (Strings{"Button.Enter", "Button.Down", "Button.Up", "Button.Click", "Button.Exit"}));
}

TEST_F(InputJournalTest, AReplayPutsBackTheScreenSizeAndDensityTheCursorLockAndTheGyroAndKeepsTheLiveOnesOut) {
    const uint64_t now = engine->frameCount();
    // The first records wait for now + 1 because a gyroscope request only counts from the
    // following frame. The lock lies one frame later, to show that Feed hands over only what is
    // due.
    InputJournal replay({{now + 1, InputKind::ScreenSize, 0, 800, 600},
                         {now + 1, InputKind::ScreenDensity, 0, 2.5f},
                         {now + 1, InputKind::Gyro, 0, 0, 2, 0},
                         {now + 2, InputKind::CursorLock, 1}});
    events.set_journal(&replay);
    // The window's own resize, the player's click on a look area and a live reading are not the
    // replay's.
    events.ScreenResized(1024, 768);
    events.ScreenDensityChanged(3);
    events.RequestCursorLock(false);
    InputSimulator::SensorUpdate({engine::SensorSource::Controller, {5, 0, 0}});
    events.WantGyro();
    Step();  // the request holds from the next frame
    // A request lasts for one frame, so it is repeated before the next Step; otherwise the
    // replayed reading would be dropped.
    events.WantGyro();
    replay.Feed(events);
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 600);
    EXPECT_FLOAT_EQ(Screen::density(), 2.5f) << "the recorded density, not the live one";
    Screen::SetDensity(1);
    // The lock record belongs to now + 2, and the engine is still at now + 1.
    EXPECT_FALSE(Cursor::locked());
    Step();
    EXPECT_EQ(events.gyroAngularVelocity(), (engine::Vec3{0, 2, 0}));
    replay.Feed(events);
    EXPECT_TRUE(Cursor::locked());
    EXPECT_FALSE(Cursor::visible());
}

TEST_F(InputJournalTest, ARecordingStopsAtItsBoundAndSaysSo) {
    InputJournal journal(3);
    // Filling the journal exactly to its bound of three is not yet an overflow; the fourth Note
    // is.
    for (int i = 0; i < 3; ++i) journal.Note(0, {});
    EXPECT_FALSE(journal.overflowed());
    journal.Note(1, {0, InputKind::KeyDown, SDLK_w});
    EXPECT_TRUE(journal.overflowed());
    EXPECT_EQ(journal.records().size(), 3u);
    // The default records have the kind ReleaseAll, so finding it last shows that the late KeyDown
    // was dropped and did not push out an earlier record.
    EXPECT_EQ(journal.records().back().kind, InputKind::ReleaseAll);
}

TEST(InputKindsTest, EveryKindHasOneRowAndANameOfItsOwn) {
    const auto kinds = engine::InputKinds();
    for (size_t i = 0; i < kinds.size(); ++i) {
        // The table is indexed by the kind's numeric value, so its rows must stay in the order of
        // the enum.
        EXPECT_EQ(static_cast<size_t>(kinds[i].kind), i);
        // Compares addresses, not contents: if two rows shared a name, the lookup would return the
        // same row for both and one of them would fail.
        EXPECT_EQ(engine::FindInputKind(kinds[i].name), &kinds[i]) << kinds[i].name;
        EXPECT_EQ(&engine::InfoOf(kinds[i].kind), &kinds[i]);
    }
    EXPECT_EQ(engine::FindInputKind("pointer"), nullptr);
}

}  // namespace
