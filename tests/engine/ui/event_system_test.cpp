/*
 * Checks how pointer, touch and key input becomes events on UI objects, and how the button and
 * slider components react to them. A typical test places images on a 1920x1080 screen, sends input
 * through InputSimulator or as SDL events, and calls Step() to run the frame that handles it.
 * PointerRecorder components write what they receive as "Name.Event" strings, and Take() hands
 * these back for comparison with the exact expected order. A test reads its results after Step(),
 * since input sent between two steps belongs to the next frame.
 */
#include "tests/engine/ui/ui_fixture.h"

#include "engine/core/guard.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"

#include <gtest/gtest.h>

#include <SDL_events.h>
#include <SDL_touch.h>

#include <functional>
#include <limits>
#include <set>
#include <stdexcept>

namespace {

using engine::EventSystem;
using engine::GameObject;
using engine::Graphic;
using engine::InputSimulator;
using engine::UIImage;
using engine::Vec2;
using ui_testing::PointerRecorder;
using ui_testing::Strings;
using ui_testing::UiFixture;

constexpr int64_t kMouse = engine::PointerEventData::kMousePointer;
// A finger differs from kMouse once it is lifted: a finger leaves the screen, so its sequences end
// in an Exit, while the mouse goes on hovering where it was released.
constexpr int64_t kFinger = 7;

using EventSystemTest = UiFixture;

TEST_F(EventSystemTest, RaycastPicksTheTopmostShownTargetAndSkipsHiddenOnes) {
    // Back covers the screen; Middle and its child Front overlap in the centre; a second canvas
    // sorted above holds Popup over the same spot.
    UIImage* back = MakeImage("Back", {0, 0}, {1920, 1080});
    UIImage* middle = MakeImage("Middle", {800, 400}, {300, 300});
    // The position is relative to Middle, so Front covers 850 to 950 by 450 to 550 on screen, and
    // the test point (900, 500) is its centre.
    UIImage* front = MakeImage("Front", {50, 50}, {100, 100}, middle->gameObject());
    GameObject* overlayObject = Make("Overlay");
    auto* overlay = overlayObject->AddComponent<engine::Canvas>();
    overlayObject->AddComponent<engine::RectTransform>();
    overlay->sortingOrder = 5;
    UIImage* popup = MakeImage("Popup", {880, 480}, {20, 20}, overlayObject);
    UIImage* round = MakeImage("Round", {1500, 100}, {200, 200});
    // The circle has its centre at (1600, 200) and a radius of 100. The point (1510, 110) is
    // inside the rectangle but about 127 px from the centre, so it must miss.
    round->shape = engine::ImageShape::Circle;

    struct Case {
        const char* what;
        Vec2 point;
        std::function<void()> change;
        const char* expected;  // nullptr = nothing
    };
    // The cases run in order on one scene and each change stays in force for those after it, so
    // they can't be reordered or dropped one at a time. For instance, the disabled canvas case
    // expects Back rather than Middle only because Middle was moved to sibling index 0 three cases
    // earlier.
    const Case cases[] = {
        {"the popup's canvas sorts above", {890, 490}, [] {}, "Popup"},
        {"a child draws over its parent", {900, 500}, [&] { popup->set_enabled(false); }, "Front"},
        {"not a raycast target", {900, 500}, [&] { front->raycastTarget = false; }, "Middle"},
        {"a disabled image is skipped", {900, 500}, [&] { middle->set_enabled(false); }, "Back"},
        {"shown again on top", {900, 500}, [&] { middle->set_enabled(true); }, "Middle"},
        {"an earlier sibling draws below a later one", {900, 500},
         [&] { middle->gameObject()->transform()->SetSiblingIndex(0); }, "Back"},
        {"inside the circle", {1600, 200}, [] {}, "Round"},
        {"a circle's corner falls through", {1510, 110}, [] {}, "Back"},
        {"a disabled canvas hides its tree", {890, 490}, [&] {
             popup->set_enabled(true);
             overlay->set_enabled(false);
         }, "Back"},
        {"an inactive object is skipped", {10, 10}, [&] { back->gameObject()->SetActive(false); }, nullptr},
    };
    for (const Case& c : cases) {
        c.change();
        Graphic* hit = events.Raycast(c.point);
        // A null on either side is turned into the text "nothing", so a miss can be compared and
        // printed like any name without dereferencing a null hit or building a string from a null
        // pointer.
        EXPECT_EQ(hit ? hit->name() : std::string("nothing"), c.expected ? c.expected : "nothing") << c.what;
    }
}

// Records, from its own frame step, how many clicks the button had by then.
class ClickProbe : public engine::Component {
public:
    // Must point at a live counter before the first Step(), because OnFrame dereferences it
    // without a check.
    int* clicks = nullptr;
    std::vector<int> seen;
    void OnFrame() override { seen.push_back(*clicks); }
};

TEST_F(EventSystemTest, PressAndReleaseInOneFrameClickBeforeThatFramesSteps) {
    UIImage* image = MakeImage("Use", {100, 100}, {200, 100});
    auto* button = image->gameObject()->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    auto* probe = Make("Probe")->AddComponent<ClickProbe>();
    probe->clicks = &clicks;
    // Runs one frame with no input, which gives the probe its first entry, 0, to compare the frame
    // of the tap against.
    Step();

    InputSimulator::Tap(kFinger, {150, 150});
    Step();
    // The 1 shows that the click was delivered before the components' own steps in the same frame.
    // Were input handled after them, the probe would have seen {0, 0}.
    EXPECT_EQ(probe->seen, (std::vector<int>{0, 1}));
    EXPECT_EQ(Take(), (Strings{"Use.Enter", "Use.Down", "Use.Up", "Use.Click", "Use.Exit"}));
}

TEST_F(EventSystemTest, ClickNeedsTheReleaseOverTheSameHandler) {
    MakeImage("A", {0, 0}, {100, 100});
    MakeImage("B", {200, 0}, {100, 100});
    InputSimulator::PointerDown(kMouse, {50, 50});
    // The release carries a new position 200 px away, so it first counts as a move: the hover
    // passes from A to B and a drag begins on A. The Up then goes to A, which took the press, and
    // no Click follows because the pointer is over B.
    InputSimulator::PointerUp(kMouse, {250, 50});
    Step();
    // The mouse stays as a hovering pointer over B after the release.
    EXPECT_EQ(Take(), (Strings{"A.Enter", "A.Down", "A.Exit", "B.Enter", "A.BeginDrag", "A.Drag", "A.Up", "A.EndDrag"}));
}

TEST_F(EventSystemTest, DragBeginsAfterTheThresholdAndItsDeltasAddUpToTheMovement) {
    UIImage* area = MakeImage("Look", {0, 0}, {1920, 1080});
    PointerRecorder* rec = RecorderOf(area);
    const Vec2 press{500, 500};
    InputSimulator::PointerDown(kFinger, press);
    Step();
    // Short steps first: the finger is still within 10 px of the press after three of them.
    const Vec2 path[] = {{503, 500}, {503, 504}, {507, 504}, {512, 508}, {530, 490}, {530, 490}, {420, 610}};
    for (Vec2 p : path) InputSimulator::PointerMove(kFinger, p);
    // The release point differs from the last move by (1, 1), so it adds a fourth drag before the
    // Up.
    InputSimulator::PointerUp(kFinger, {421, 611});
    Step();

    // Having dragged doesn't cancel the click: the finger is released over the object it pressed,
    // so Click still comes, between Up and EndDrag.
    EXPECT_EQ(Take(), (Strings{"Look.Enter", "Look.Down", "Look.BeginDrag", "Look.Drag", "Look.Drag", "Look.Drag",
                               "Look.Drag", "Look.Up", "Look.Click", "Look.EndDrag", "Look.Exit"}));
    ASSERT_EQ(rec->drags.size(), 4u);  // begins at (512, 508); the repeated point is no movement
    EXPECT_EQ(rec->drags.front().position, (Vec2{512, 508}));
    // The first drag carries the whole distance from the press, including the moves below the
    // threshold. The deltas are (12, 8), (18, -18), (-110, 120) and (1, 1), which add up to (-79,
    // 111). If the first delta counted only from the previous point, the sum would fall short.
    Vec2 sum;
    for (const auto& d : rec->drags) {
        sum += d.delta;
        EXPECT_EQ(d.pressPosition, press);
        EXPECT_EQ(d.pointerId, kFinger);
    }
    EXPECT_EQ(sum, (Vec2{421, 611}) - press);
}

TEST_F(EventSystemTest, EventOrderOfADrag) {
    MakeImage("Look", {0, 0}, {1920, 1080});
    InputSimulator::PointerDown(kFinger, {100, 100});
    InputSimulator::PointerMove(kFinger, {100, 105});  // below the threshold
    InputSimulator::PointerMove(kFinger, {100, 130});
    // Another 10 px beyond the last move, which accounts for the second Drag in the expected list.
    // The 5 px move leaves no event of its own.
    InputSimulator::PointerUp(kFinger, {100, 140});
    Step();
    EXPECT_EQ(Take(), (Strings{"Look.Enter", "Look.Down", "Look.BeginDrag", "Look.Drag", "Look.Drag", "Look.Up",
                               "Look.Click", "Look.EndDrag", "Look.Exit"}));
}

TEST_F(EventSystemTest, ReleaseAndDragsReachThePressedObjectAfterItsImageIsHidden) {
    UIImage* use = MakeImage("Use", {100, 100}, {200, 200});
    // Under is created last and would draw over Use and take the press, so it is moved to the
    // first sibling index, behind Use.
    MakeImage("Under", {0, 0}, {1920, 1080})->gameObject()->transform()->SetSiblingIndex(0);
    InputSimulator::PointerDown(kFinger, {150, 150});
    Step();
    use->set_enabled(false);  // the player hides the control in the frame it is pressed
    InputSimulator::PointerMove(kFinger, {150, 190});
    // Released where the last move ended, so there is a single Drag, for the 40 px from the press.
    InputSimulator::PointerUp(kFinger, {150, 190});
    Step();
    // The release and the drags still go to Use; it is no click, since Use is not under the
    // finger any more.
    EXPECT_EQ(Take(), (Strings{"Use.Enter", "Use.Down", "Use.Exit", "Under.Enter", "Use.BeginDrag", "Use.Drag",
                               "Use.Up", "Use.EndDrag", "Under.Exit"}));
}

TEST_F(EventSystemTest, PressesGoToTheNearestAncestorWithAHandler) {
    GameObject* panel = MakeRect("Panel", {0, 0}, {400, 400})->gameObject();
    panel->AddComponent<PointerRecorder>(&journal, "Panel");
    // An image with no handlers of its own: its parent takes the events.
    MakeRect("Icon", {10, 10}, {50, 50}, panel)->gameObject()->AddComponent<UIImage>();
    // The point is inside Icon, which spans 10 to 60 on both axes. Only Panel has a recorder, so
    // the journal shows the events under Panel's name.
    InputSimulator::Tap(kFinger, {20, 20});
    Step();
    EXPECT_EQ(Take(), (Strings{"Panel.Enter", "Panel.Down", "Panel.Up", "Panel.Click", "Panel.Exit"}));
}

TEST_F(EventSystemTest, TwoFingersEachReachTheirOwnControl) {
    UIImage* left = MakeImage("Left", {0, 0}, {960, 1080});
    UIImage* right = MakeImage("Right", {960, 0}, {960, 1080});
    InputSimulator::PointerDown(1, {100, 100});
    InputSimulator::PointerDown(2, {1000, 100});
    InputSimulator::PointerMove(2, {1100, 100});
    InputSimulator::PointerMove(1, {100, 300});
    // Finger 1 wanders over the right half: its drag stays with Left.
    InputSimulator::PointerMove(1, {1500, 300});
    // Lifted at the point of its last move, so it adds no drag and Right ends with one. Finger 1
    // is not lifted at all, which is why it still counts as down after the step.
    InputSimulator::PointerUp(2, {1100, 100});
    Step();
    EXPECT_TRUE(events.IsPointerDown(1));
    EXPECT_FALSE(events.IsPointerDown(2));
    // These two loops would also pass over empty lists; the size checks below make them mean
    // something.
    for (const auto& d : RecorderOf(left)->drags) EXPECT_EQ(d.pointerId, 1);
    for (const auto& d : RecorderOf(right)->drags) EXPECT_EQ(d.pointerId, 2);
    EXPECT_EQ(RecorderOf(left)->drags.size(), 2u);
    EXPECT_EQ(RecorderOf(right)->drags.size(), 1u);
    EXPECT_EQ(RecorderOf(right)->drags[0].delta, (Vec2{100, 0}));
}

// Floods of pointer input that no screen sends but a file can: each is delivered in time
// proportional to its length, the pointers held stay bounded, and a finger pressed before the
// flood (and one pressed after it has been let go) still works.
TEST_F(EventSystemTest, FloodsOfPointersAreBoundedAndLeaveTheRealFingersWorking) {
    constexpr int64_t kFlood = 20000;
    UIImage* image = MakeImage("Use", {100, 100}, {200, 100});
    auto* button = image->gameObject()->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    const Vec2 away{1500, 900};
    const auto plain = [](int64_t i) { return 1000 + i; };
    // Even indices count up from the smallest id and odd ones count down from the largest, so the
    // ids are all distinct and none of the sums overflows: 0 gives the minimum, 1 the maximum less
    // one.
    const auto ends = [](int64_t i) {
        return i % 2 ? std::numeric_limits<int64_t>::max() - i : std::numeric_limits<int64_t>::min() + i;
    };
    struct Case {
        const char* what;
        std::function<int64_t(int64_t)> id;  // the i-th pointer of the flood
        std::function<void(int64_t)> send;   // what the flood does with it
        std::size_t heldAfter;               // of the flood's pointers, besides the real finger
    };
    // Where the flood fills the table, it holds one less than kMaxPointers, because the real
    // finger, pressed in an earlier frame, keeps its place.
    const Case cases[] = {
        {"distinct fingers pressed in one frame", plain, [&](int64_t id) { InputSimulator::PointerDown(id, away); },
         EventSystem::kMaxPointers - 1},
        {"distinct fingers pressed and lifted", plain,
         [&](int64_t id) {
             InputSimulator::PointerDown(id, away);
             InputSimulator::PointerUp(id, away);
         },
         0},
        {"one finger pressed over and over", [](int64_t) { return int64_t{1000}; },
         [&](int64_t id) { InputSimulator::PointerDown(id, away); }, 1},
        {"moves and lifts of fingers never pressed", plain,
         [&](int64_t id) {
             InputSimulator::PointerMove(id, away);
             InputSimulator::PointerUp(id, away);
         },
         0},
        {"ids at the ends of their range", ends, [&](int64_t id) { InputSimulator::PointerDown(id, away); },
         EventSystem::kMaxPointers - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicks = 0;
        // Pressed and stepped before the flood so that it is already tracked when the limit is
        // reached.
        InputSimulator::PointerDown(kFinger, {150, 150});
        Step();
        for (int64_t i = 0; i < kFlood; ++i) c.send(c.id(i));
        Step();
        // A set, since one case sends the same id 20000 times and must count as one held pointer.
        std::set<int64_t> held;
        for (int64_t i = 0; i < kFlood; ++i)
            if (events.IsPointerDown(c.id(i))) held.insert(c.id(i));
        EXPECT_EQ(held.size(), c.heldAfter);
        InputSimulator::PointerUp(kFinger, {150, 150});
        Step();
        // The flood is sent to (1500, 900), well off the button, so the only click comes from the
        // real finger's press before it and release after it.
        EXPECT_EQ(clicks, 1);
        // Once everything is let go, a new finger is tracked again.
        events.ReleaseAll();
        Step();
        InputSimulator::Tap(kFinger, {150, 150});
        Step();
        // The count runs on from the check above: one click for the finger held through the flood
        // and one for this tap. It starts from zero again with the next case, which also needs the
        // pointers let go here.
        EXPECT_EQ(clicks, 2);
        EXPECT_FALSE(events.IsPointerDown(c.id(0)));
    }
}

class ThrowingHandler : public engine::Component, public engine::IPointerDownHandler {
public:
    void OnPointerDown(engine::PointerEventData&) override { throw std::runtime_error("broken handler"); }
};

TEST_F(EventSystemTest, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
    // The logged text has to name the handler method, the object and the exception's own message.
    ExpectError("OnPointerDown on 'Both' threw: broken handler");
    UIImage* image = MakeImage("Both", {0, 0}, {100, 100});
    // The recorder was added first; the thrower comes after it on the same object.
    image->gameObject()->AddComponent<ThrowingHandler>();
    InputSimulator::Tap(kFinger, {50, 50});
    Step();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "broken handler"));
    // Down is recorded although the other handler for it throws, and Up and Click still follow, so
    // the exception ends neither the press nor the frame.
    EXPECT_EQ(Take(), (Strings{"Both.Enter", "Both.Down", "Both.Up", "Both.Click", "Both.Exit"}));
}

TEST_F(EventSystemTest, SliderFollowsPressAndDragAlongItsWidth) {
    engine::RectTransform* r = MakeRect("Volume", {100, 100}, {400, 40});
    r->gameObject()->AddComponent<UIImage>();
    auto* slider = r->gameObject()->AddComponent<engine::Slider>();
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    InputSimulator::PointerDown(kMouse, {200, 120});  // a quarter along
    InputSimulator::PointerMove(kMouse, {203, 120});  // follows before the drag threshold
    InputSimulator::PointerMove(kMouse, {900, 120});  // past the right end
    InputSimulator::PointerUp(kMouse, {900, 120});
    Step();
    // The slider spans x from 100 to 500, so 203 gives 103 / 400 = 0.2575 and 900 gives 2, which
    // is held to 1. The release at the same point changes nothing and raises no fourth value.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_FLOAT_EQ(values[0], 0.25f);
    EXPECT_FLOAT_EQ(values[1], 0.2575f);
    EXPECT_FLOAT_EQ(values[2], 1.0f);
    slider->set_value(-3);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
}

TEST_F(EventSystemTest, ASliderWithARangeSpreadsItAlongItsWidth) {
    engine::RectTransform* r = MakeRect("Factor", {100, 100}, {400, 40});
    r->gameObject()->AddComponent<UIImage>();
    engine::RectTransform* handle = MakeRect("Handle", {0, 0}, {20, 40}, r->gameObject());
    auto* slider = r->gameObject()->AddComponent<engine::Slider>();
    slider->minValue = 0.25f;
    slider->maxValue = 2;
    slider->handleRect = handle;
    InputSimulator::PointerDown(kMouse, {200, 120});  // a quarter along
    InputSimulator::PointerUp(kMouse, {200, 120});
    Step();
    // A quarter of the range is 0.25 + 0.25 * 1.75 = 0.6875. The handle's anchor takes the
    // fraction of the width, 0.25, and not the value.
    EXPECT_FLOAT_EQ(slider->value(), 0.6875f);
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0.25f);
    struct Case {
        float set, value, handleAt;
    };
    // A value of 1 lies (1 - 0.25) / 1.75 = 3/7 along. 5 and 0 are outside the range, so they are
    // held to its ends and the handle goes to 1 and 0.
    for (const Case& c : {Case{1, 1, 3.0f / 7}, Case{5, 2, 1}, Case{0, 0.25f, 0}}) {
        slider->set_value(c.set);
        EXPECT_FLOAT_EQ(slider->value(), c.value) << c.set;
        EXPECT_FLOAT_EQ(handle->anchorMin().x, c.handleAt) << c.set;
    }
    // A range of no width holds its one value instead of dividing by nothing.
    slider->maxValue = slider->minValue;
    // The value is already 0.25 from the last case, so asking for 1 is what shows that it can't
    // leave the range.
    slider->set_value(1);
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0);
}

TEST_F(EventSystemTest, AWholeNumberSliderLandsOnTheNearestStep) {
    engine::RectTransform* r = MakeRect("Levels", {100, 100}, {400, 40});
    r->gameObject()->AddComponent<UIImage>();
    auto* slider = r->gameObject()->AddComponent<engine::Slider>();
    // The 400 px now cover 0 to 2, or 0.005 for each pixel: x = 220 is 120 px along and gives 0.6,
    // which rounds to 1.
    slider->maxValue = 2;
    slider->wholeNumbers = true;
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    InputSimulator::PointerDown(kMouse, {220, 120});  // 0.6 of the range
    InputSimulator::PointerMove(kMouse, {240, 120});  // 0.7: the same step, nothing raised
    InputSimulator::PointerMove(kMouse, {360, 120});  // 1.3 -> 1 still
    InputSimulator::PointerMove(kMouse, {400, 120});  // 1.5 rounds up
    InputSimulator::PointerUp(kMouse, {400, 120});
    Step();
    // Four positions give only two entries, because the listener is called when the rounded value
    // changes and not for each move.
    EXPECT_EQ(values, (std::vector<float>{1, 2}));
    slider->set_value(0.4f);
    EXPECT_FLOAT_EQ(slider->value(), 0);
    slider->set_value(9);
    EXPECT_FLOAT_EQ(slider->value(), 2);
}

TEST_F(EventSystemTest, ButtonTintFollowsPressAndInteractable) {
    UIImage* image = MakeImage("Fire", {0, 0}, {100, 100});
    auto* button = image->gameObject()->AddComponent<engine::Button>();
    InputSimulator::PointerDown(kFinger, {50, 50});
    Step();
    EXPECT_TRUE(button->pressed());
    EXPECT_EQ(image->drawColor(), button->pressedColor);
    InputSimulator::PointerUp(kFinger, {50, 50});
    Step();
    EXPECT_EQ(image->drawColor(), button->normalColor);

    int clicks = 0;
    // Added only after the first press and release, so the click those make isn't counted and the
    // 0 below speaks for the disabled button alone.
    button->onClick.AddListener([&] { ++clicks; });
    button->set_interactable(false);
    // Checked with no Step() in between: set_interactable has to change the tint at once.
    EXPECT_EQ(image->drawColor(), button->disabledColor);
    InputSimulator::Tap(kFinger, {50, 50});
    Step();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->pressed());
}

TEST_F(EventSystemTest, ASwitchedOffButtonLooksDeadUntilSwitchedOnAgain) {
    UIImage* image = MakeImage("Use", {0, 0}, {100, 100});
    auto* button = image->gameObject()->AddComponent<engine::Button>();
    Step();
    ASSERT_EQ(image->drawColor(), button->normalColor);
    button->set_enabled(false);
    Step();
    EXPECT_EQ(image->drawColor(), button->disabledColor);
    button->set_enabled(true);
    Step();
    EXPECT_EQ(image->drawColor(), button->normalColor);
    // Hidden and shown again while switched off: still dead.
    button->set_enabled(false);
    // Hiding and showing the object doesn't touch the button's own enabled flag, so coming back
    // must not restore the normal tint.
    image->gameObject()->SetActive(false);
    image->gameObject()->SetActive(true);
    Step();
    EXPECT_EQ(image->drawColor(), button->disabledColor);
}

TEST_F(EventSystemTest, WindowEventsBecomePointersInScreenPixelsWithYUp) {
    UIImage* image = MakeImage("Area", {0, 0}, {1920, 1080});
    PointerRecorder* rec = RecorderOf(image);

    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 3;
    e.tfinger.fingerId = 42;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.25f;  // a quarter from the top
    events.HandleSdlEvent(e);
    // A touch the platform made up from the mouse, and a mouse click made up from a touch.
    SDL_Event fake = e;
    fake.tfinger.touchId = SDL_MOUSE_TOUCHID;
    // A different id from the real finger's, so that if this event got through it would show up as
    // a second pointer and change the count below.
    fake.tfinger.fingerId = 43;
    events.HandleSdlEvent(fake);
    SDL_Event mouse{};
    mouse.type = SDL_MOUSEBUTTONDOWN;
    mouse.button.which = SDL_TOUCH_MOUSEID;
    mouse.button.button = SDL_BUTTON_LEFT;
    events.HandleSdlEvent(mouse);
    Step();

    ASSERT_EQ(rec->received.size(), 2u);  // enter and down of finger 42 only
    EXPECT_EQ(rec->received[1].pointerId, 42);
    // SDL gives touch positions as fractions with y down: x is 0.25 * 1920 = 480, and y is (1 -
    // 0.25) * 1080 = 810 counted from the bottom.
    EXPECT_EQ(rec->received[1].position, (Vec2{480, 810}));

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_d;
    events.HandleSdlEvent(key);
    key.key.repeat = 1;
    key.key.keysym.sym = SDLK_w;
    events.HandleSdlEvent(key);  // a repeat: ignored
    Step();
    // Only D counts. Had the repeated W been taken as a press, the direction would have an upward
    // part as well.
    EXPECT_EQ(events.keyboardDirection(), (Vec2{1, 0}));

    // No finger-up or key-up is sent for what is still held, so losing the focus alone has to
    // release finger 42 and D; otherwise both would stay down.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    events.HandleSdlEvent(focus);
    Step();
    EXPECT_FALSE(events.IsPointerDown(42));
    EXPECT_EQ(events.keyboardDirection(), Vec2::zero());
    EXPECT_EQ(rec->received.back().pointerId, 42);
}

}  // namespace
