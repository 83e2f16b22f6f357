/*
 * Follows on-screen buttons and axes from a touch, key or written value to the answers UInput
 * gives by id. Input is simulated between frames. A frame then runs, readers record down, held and
 * up during it, and the fixture's UInput closes the edges so that the next frame sees a press as
 * merely held. Controls enter a registry at activation and leave it at deactivation. Those
 * registries are shared by all tests, so a control has to be gone before its id can be used again.
 */
#include "tests/game/UIInputSystem/input_fixture.h"

#include "game/Scripts/UI/eyes_axis.h"
#include "game/UIInputSystem/u_axis.h"
#include "game/UIInputSystem/u_button.h"
#include "game/UIInputSystem/u_input.h"

#include "engine/ui/input_control.h"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <string>
#include <vector>

namespace {

using engine::InputSimulator;
using engine::Vec2;
using input_testing::InputFixture;
using Varnelo::UIInputSystem::UAxis;
using Varnelo::UIInputSystem::UButton;
using Varnelo::UIInputSystem::UInput;

// What the game's frame steps see of one button: down, held, up.
struct Seen {
    bool down = false;
    bool held = false;
    bool up = false;
    // Comparing all three flags at once means a check also fails on an extra edge, not just on a
    // missing one.
    friend bool operator==(const Seen&, const Seen&) = default;
};

// Lets a failed comparison print the flags by name.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{down " << s.down << ", held " << s.held << ", up " << s.up << "}";
}

// Reads one id in its frame step, as the player and the launcher do.
class ButtonReader : public engine::Component {
public:
    std::string id;
    std::vector<Seen> frames;

    // The reading has to happen inside the frame. Once the step is over the edge has been closed,
    // and a test asking then would miss the down or up it is looking for.
    void OnFrame() override { frames.push_back({UInput::GetButtonDown(id), UInput::GetButton(id), UInput::GetButtonUp(id)}); }
};

class UInputTest : public InputFixture {
protected:
    // Two readers, so every check also shows that reading changes nothing.
    void MakeReaders(const std::string& id) {
        // Taken by reference so the loop fills the array itself. The objects belong to the scene,
        // and a test that calls this repeatedly destroys the old readers first.
        for (ButtonReader*& r : readers) {
            r = Make("Reader")->AddComponent<ButtonReader>();
            r->id = id;
        }
    }
    // Runs one frame and returns what both readers saw in it (they must agree).
    Seen Frame() {
        // Needs MakeReaders to have run, since it takes the last entry each reader recorded in
        // this step. If reading an edge consumed it, the second reader would differ from the
        // first.
        Step();
        EXPECT_EQ(readers[0]->frames.back(), readers[1]->frames.back());
        return readers[0]->frames.back();
    }

    ButtonReader* readers[2] = {};
};

// What happens to the button before a frame's steps.
enum class Before { Nothing, Press, Release, PressAndRelease, ReleaseAndPress, DisableButton, EnableButton, Set, Clear };

// The action is applied first, then one frame runs, and seen is what the readers must report in
// that frame.
struct FrameCase {
    Before before;
    Seen seen;
};

struct EdgeCase {
    const char* name;
    std::vector<FrameCase> frames;
};

TEST_F(UInputTest, EveryPressAndEveryReleaseIsSeenForExactlyOneFrame) {
    const Seen none{}, down{true, true, false}, held{false, true, false}, up{false, false, true};
    // An edge is the difference between a button's state now and at the previous frame, not a
    // count of events. Press and release before one frame go from up to up, so nothing is seen.
    // Release and press go from held to held, so the button stays held with neither edge. With a
    // finger kept on a disabled button, the frame in which it is enabled still reads nothing, and
    // the press shows one frame later.
    const EdgeCase cases[] = {
        {"press, hold, release", {{Before::Press, down}, {Before::Nothing, held}, {Before::Nothing, held},
                                  {Before::Release, up}, {Before::Nothing, none}}},
        {"press and release before the same frame: no edge", {{Before::PressAndRelease, none}, {Before::Nothing, none}}},
        {"release and press again before the same frame: still held",
         {{Before::Press, down}, {Before::ReleaseAndPress, held}, {Before::Release, up}}},
        {"a press on a disabled button is ignored",
         {{Before::DisableButton, none}, {Before::Press, none}, {Before::Release, none}}},
        {"a finger kept on a disabled button presses it once it is enabled",
         {{Before::DisableButton, none}, {Before::Press, none}, {Before::Nothing, none}, {Before::EnableButton, none},
          {Before::Nothing, down}, {Before::Nothing, held}, {Before::Release, up}}},
        {"a finger lifted from a disabled button leaves it alone",
         {{Before::DisableButton, none}, {Before::Press, none}, {Before::Release, none}, {Before::EnableButton, none},
          {Before::Nothing, none}}},
        {"a button disabled while held still lets go",
         {{Before::Press, down}, {Before::DisableButton, held}, {Before::Release, up}, {Before::EnableButton, none}}},
        {"a written press is an edge like a touch", {{Before::Set, down}, {Before::Nothing, held}, {Before::Clear, up},
                                                     {Before::Nothing, none}}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own button, because an earlier one may have ended disabled.
        UButton* fire = MakeButton("Fire", {1000, 100});
        const Vec2 at = CentreOf(fire);
        auto* button = fire->gameObject()->GetComponent<engine::Button>();
        MakeReaders("Fire");
        Step();
        for (size_t i = 0; i < c.frames.size(); ++i) {
            switch (c.frames[i].before) {
            case Before::Nothing: break;
            case Before::Press: InputSimulator::PointerDown(1, at); break;
            case Before::Release: InputSimulator::PointerUp(1, at); break;
            // A tap is both the press and the release, delivered before the frame runs.
            case Before::PressAndRelease: InputSimulator::Tap(1, at); break;
            case Before::ReleaseAndPress:
                InputSimulator::PointerUp(1, at);
                InputSimulator::PointerDown(1, at);
                break;
            case Before::DisableButton: button->set_enabled(false); break;
            case Before::EnableButton: button->set_enabled(true); break;
            // Writes the state by id without any pointer, and is expected to give the same edges
            // as a touch.
            case Before::Set: UInput::SetButton("Fire", true); break;
            case Before::Clear: UInput::SetButton("Fire", false); break;
            }
            EXPECT_EQ(Frame(), c.frames[i].seen) << "frame " << i;
        }
        // Lifts the finger whatever the case did, so it cannot carry over to the next button at
        // the same place.
        InputSimulator::PointerUp(1, at);
        Step();
        engine::Destroy(fire->gameObject());
        for (ButtonReader* r : readers) engine::Destroy(r->gameObject());
        // Destroy takes effect during a step, so the button is still registered until this one has
        // run.
        Step();
        // The next case reuses the id "Fire". If the old button were still registered the new one
        // would be refused, and every later result would be misleading, so the test stops here.
        ASSERT_EQ(UInput::FindButton("Fire"), nullptr);
    }
}

TEST_F(UInputTest, AButtonDeactivatedWhileHeldReadsAsHeldAgainUntilAReleaseReachesIt) {
    UButton* use = MakeButton("Use", {1000, 100});
    MakeReaders("Use");
    InputSimulator::PointerDown(1, CentreOf(use));
    EXPECT_EQ(Frame(), (Seen{true, true, false}));

    // The button keeps its pressed state while it is away. Nothing resets it on deactivation,
    // which is why it comes back as held.
    use->gameObject()->SetActive(false);
    // Gone from the registry: every question gets the empty answer, and the release made
    // meanwhile never reaches it.
    EXPECT_EQ(Frame(), Seen{});
    InputSimulator::PointerUp(1, CentreOf(use));
    EXPECT_EQ(Frame(), Seen{});

    use->gameObject()->SetActive(true);
    // Held without a down edge: both the current and the previous state were kept as pressed, so
    // coming back is no new press.
    EXPECT_EQ(Frame(), (Seen{false, true, false}));
    EXPECT_EQ(Frame(), (Seen{false, true, false}));
    // A press and release in one frame: only the release is new to it.
    InputSimulator::Tap(1, CentreOf(use));
    // The button already counts as pressed, so the press in the tap changes nothing and the
    // release gives the up edge.
    EXPECT_EQ(Frame(), (Seen{false, false, true}));
    EXPECT_EQ(Frame(), Seen{});
}

TEST_F(UInputTest, UnknownIdsGetTheEmptyAnswerAndWritesToThemDoNothing) {
    MakeButton("Use", {1000, 100});
    Step();
    // Ids must match exactly: a different case, a trailing space and the empty string are all
    // unknown here.
    for (const char* id : {"Fire", "use", "Use ", ""}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(UInput::GetButtonDown(id));
        EXPECT_FALSE(UInput::GetButton(id));
        EXPECT_FALSE(UInput::GetButtonUp(id));
        EXPECT_EQ(UInput::GetAxis(id), Vec2::zero());
        EXPECT_EQ(UInput::GetButtonComponent<engine::UIImage>(id), nullptr);
        EXPECT_EQ(UInput::GetAxisComponent<engine::UIImage>(id), nullptr);
        EXPECT_NO_THROW(UInput::SetAxis(id, {1, 1}));
        EXPECT_NO_THROW(UInput::SetButton(id, true));
    }
    Step();
    // The writes above must neither reach the one registered button nor create an entry, and none
    // of the calls may log an error.
    EXPECT_FALSE(UInput::GetButton("Use"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(UInputTest, LookUpsFindTheComponentsOnTheControlsOwnObject) {
    UButton* take = MakeButton("Take", {1000, 100});
    engine::UIImage* eyesImage = MakeImage("Eyes", {500, 500});
    eyesImage->gameObject()->AddComponent<EyesAxis>();
    eyesImage->gameObject()->AddComponent<UAxis>();

    // The look-up goes from the id to the control and from there to its game object, so it returns
    // the very component that sits beside it.
    EXPECT_EQ(UInput::GetButtonComponent<engine::UIImage>("Take"), take->gameObject()->GetComponent<engine::UIImage>());
    EXPECT_EQ(UInput::GetButtonComponent<engine::Button>("Take"), take->gameObject()->GetComponent<engine::Button>());
    EXPECT_EQ(UInput::GetAxisComponent<engine::UIImage>("Eyes"), eyesImage);
    // A kind the object does not have.
    EXPECT_EQ(UInput::GetButtonComponent<EyesAxis>("Take"), nullptr);
    // A known id with a missing component gives null, just as an unknown id does, so callers check
    // one result.
    EXPECT_EQ(UInput::GetAxisComponent<engine::Button>("Eyes"), nullptr);

    // Hiding the image through the look-up hides the control and stops it catching touches.
    UInput::GetButtonComponent<engine::UIImage>("Take")->set_enabled(false);
    InputSimulator::PointerDown(1, CentreOf(take));
    Step();
    EXPECT_FALSE(UInput::GetButton("Take"));
}

TEST_F(UInputTest, AnAxisWithoutAnIdTakesItsObjectsNameAndKeepsIt) {
    engine::GameObject* o = MakeImage("Move", {500, 500})->gameObject();
    auto* source = o->AddComponent<EyesAxis>();
    auto* axis = o->AddComponent<UAxis>();
    // The object is already active, so the axis takes its name as id while it is being added.
    EXPECT_EQ(axis->id, "Move");

    UInput::SetAxis("Move", {0.25f, -0.5f});
    // The axis holds no value apart from its source: a write by id lands in the EyesAxis on the
    // same object, and a read by id gives it back.
    EXPECT_EQ(source->direction(), (Vec2{0.25f, -0.5f}));
    EXPECT_EQ(UInput::GetAxis("Move"), (Vec2{0.25f, -0.5f}));

    // Renamed while inactive: it comes back under the name it took first.
    o->SetActive(false);
    EXPECT_EQ(UInput::FindAxis("Move"), nullptr);
    o->name = "Stick";
    // The id was filled at the first activation and is no longer empty, so the new name is not
    // considered.
    o->SetActive(true);
    EXPECT_EQ(UInput::FindAxis("Move"), axis);
    EXPECT_EQ(UInput::FindAxis("Stick"), nullptr);

    // An id set in the scene is used as it is.
    engine::GameObject* other = Make("Eyes element", nullptr, false);
    other->AddComponent<EyesAxis>();
    other->AddComponent<UAxis>()->id = "Eyes";
    other->SetActive(true);
    EXPECT_NE(UInput::FindAxis("Eyes"), nullptr);
    EXPECT_EQ(UInput::FindAxis("Eyes element"), nullptr);
}

TEST_F(UInputTest, ASecondControlUnderATakenIdIsRefusedAndItsLeavingKeepsTheFirst) {
    ExpectError("refused: the id is already taken");
    UButton* first = MakeButton("Fire", {1000, 100}, "Fire A");
    // Both buttons share one id but differ in object name, because the error has to say which
    // object was refused.
    UButton* second = MakeButton("Fire", {1200, 100}, "Fire B");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'Fire' on 'Fire B' refused"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    // Cleared so that the later counts of zero cover just the steps after the refusal.
    log.Clear();
    EXPECT_EQ(UInput::FindButton("Fire"), first);

    // The refused one's presses are its own business; the registry answers for the first.
    InputSimulator::PointerDown(1, CentreOf(second));
    Step();
    EXPECT_FALSE(UInput::GetButton("Fire"));
    InputSimulator::PointerUp(1, CentreOf(second));
    // The refused button leaves under an id that belongs to the first. Removal must compare the
    // registered control, not just the id, or the first would vanish with it.
    second->gameObject()->SetActive(false);
    EXPECT_EQ(UInput::FindButton("Fire"), first);
    first->gameObject()->SetActive(false);
    EXPECT_EQ(UInput::FindButton("Fire"), nullptr);

    // With the id free again, the second one takes it at its next activation.
    second->gameObject()->SetActive(true);
    EXPECT_EQ(UInput::FindButton("Fire"), second);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);

    // Axes are a registry of their own.
    engine::GameObject* a = Make("Eyes A", nullptr, false);
    a->AddComponent<EyesAxis>();
    a->AddComponent<UAxis>()->id = "Fire";
    engine::GameObject* b = Make("Eyes B", nullptr, false);
    b->AddComponent<EyesAxis>();
    b->AddComponent<UAxis>()->id = "Fire";
    a->SetActive(true);
    // A button named "Fire" is registered at this moment, so an axis with that id is accepted only
    // because the two kinds are kept apart.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    b->SetActive(true);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'Fire' on 'Eyes B' refused"));
    b->SetActive(false);
    EXPECT_EQ(UInput::FindAxis("Fire"), a->GetComponent<UAxis>());
    log.Clear();
}

TEST_F(UInputTest, AKeyBoundToAButtonPressesItThroughTheSameHandlersAsAFinger) {
    // The three ways an object can come by its InputControl: with the id already given, without
    // one, or not at all, in which case the button has to add it.
    enum class Control { Scenes, ScenesWithoutId, None };
    struct Case {
        const char* name;
        Control control;
    };
    for (const Case c : {Case{"the scene's own InputControl", Control::Scenes},
                         Case{"the scene's InputControl without an id", Control::ScenesWithoutId},
                         Case{"one the button adds", Control::None}}) {
        SCOPED_TRACE(c.name);
        engine::UIImage* image = MakeImage("Fire", {1000, 100});
        engine::GameObject* o = image->gameObject();
        o->SetActive(false);
        // Added before the button and before activation, so that the button finds it there and
        // does not add another.
        if (c.control == Control::Scenes) o->AddComponent<engine::InputControl>("Fire");
        if (c.control == Control::ScenesWithoutId) o->AddComponent<engine::InputControl>();
        o->AddComponent<engine::Button>();
        o->AddComponent<UButton>()->id = "Fire";
        o->SetActive(true);
        MakeReaders("Fire");

        // Keys reach the button through the control's id, so all three variants must end up bound
        // to "Fire" and show the same edges as a finger.
        InputSimulator::KeyDown(SDLK_f);
        EXPECT_EQ(Frame(), (Seen{true, true, false}));
        EXPECT_EQ(Frame(), (Seen{false, true, false}));
        InputSimulator::KeyUp(SDLK_f);
        EXPECT_EQ(Frame(), (Seen{false, false, true}));
        // A second key bound to the same control.
        InputSimulator::KeyDown(SDLK_SPACE);
        EXPECT_EQ(Frame(), (Seen{true, true, false}));
        InputSimulator::KeyUp(SDLK_SPACE);
        EXPECT_EQ(Frame(), (Seen{false, false, true}));

        // Hidden, the control takes no key, as no finger could reach it.
        image->set_enabled(false);
        InputSimulator::KeyDown(SDLK_f);
        EXPECT_EQ(Frame(), Seen{});
        InputSimulator::KeyUp(SDLK_f);
        EXPECT_EQ(Frame(), Seen{});

        // An existing control is reused, also when it had no id. A second one on the object would
        // receive the same key twice.
        EXPECT_EQ(o->GetComponents<engine::InputControl>().size(), 1u);
        engine::Destroy(o);
        for (ButtonReader* r : readers) engine::Destroy(r->gameObject());
        Step();
    }
}

TEST_F(UInputTest, WithoutItsButtonAControlIsReportedOnceAndNeverHeld) {
    ExpectError("has no Button on its object");
    engine::GameObject* o = MakeImage("Use", {1000, 100})->gameObject();
    o->SetActive(false);
    o->AddComponent<UButton>()->id = "Use";
    o->SetActive(true);
    // Two rounds of touches show that the error is logged once for the control and not again for
    // each touch.
    for (int i = 0; i < 2; ++i) {
        InputSimulator::Tap(1, CentreOf(o->transform()));
        InputSimulator::PointerDown(1, CentreOf(o->transform()));
        Step();
        EXPECT_FALSE(UInput::GetButton("Use"));
        InputSimulator::PointerUp(1, CentreOf(o->transform()));
        Step();
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has no Button"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    log.Clear();
}

TEST_F(UInputTest, WithoutAUInputInTheScenePressesAreNeverClosed) {
    // Removed at once, before any frame runs, so that no step closes an edge in this test.
    engine::DestroyImmediate(input->gameObject());
    UButton* use = MakeButton("Use", {1000, 100});
    InputSimulator::PointerDown(1, CentreOf(use));
    Step(3);
    // Down means pressed now but not at the last closed frame. With nothing to close frames, it is
    // still true after three steps.
    EXPECT_TRUE(UInput::GetButtonDown("Use"));
    InputSimulator::PointerUp(1, CentreOf(use));
    Step();
    EXPECT_FALSE(UInput::GetButtonUp("Use"));  // last never followed value
}

}  // namespace
