/*
 * Runs the tutorial's step checks against a live scene. A test arranges a stick, fingers, boxes or
 * vehicles, lets frames pass with Step() where the scene has to react, then calls a check through
 * a member pointer and reads the record it was given. A check may write true, write false or leave
 * the record alone, so several tests prefill it to tell these apart. The stick and trip checks
 * also remember earlier asks, so their tables hold whole sequences and start from a new checks
 * object per case. The last tests wire checks by name from scene JSON and let the real step
 * machine or an enemy's death drive them.
 */
#include "tests/game/Scripts/Player/player_fixture.h"

#include "game/Scripts/Enemy/enemy.h"
#include "game/Scripts/Ptyr/bomb.h"
#include "game/Scripts/Ptyr/ptyr.h"
#include "game/Scripts/Teleporter/car.h"
#include "game/Scripts/Vehicle/vehicle.h"
#include "game/Scripts/Tutorial/tutorial_checks.h"
#include "game/TutorialManager/tutorial.h"

#include "engine/core/engine.h"
#include "engine/data/registry.h"
#include "engine/data/scene_file.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::InputSimulator;
using engine::Vec2;
using engine::Vec3;
using Varnelo::TutorialManager::Tutorial;
using Check = void (TutorialChecks::*)(BoolReference&);

// An axis source that keeps what is written, so the stick's exact values can be set.
class HeldAxis : public engine::Component, public Varnelo::UIInputSystem::IAxis {
public:
    [[nodiscard]] Vec2 direction() const override { return _direction; }
    void set_direction(Vec2 value) override { _direction = value; }

    static void Register(engine::TypeBuilder<HeldAxis>& t) { t.Name("HeldAxis"); }

private:
    Vec2 _direction;
};
CROSSWIRE_REGISTER(HeldAxis)

class TutorialChecksTest : public player_testing::PlayerFixture {
protected:
    // Fire and Exit are made here, while the `take` and `use` images that later tests read come
    // from the fixture. The checks are added last, when the buttons already exist.
    TutorialChecksTest() {
        fire = MakeButton("Fire", {1600, 700});
        exit = MakeButton("Exit", {1750, 900});
        checks = Make("Checks")->AddComponent<TutorialChecks>();
    }

    // Takes "Move" from the fixture's stick and gives it to a source that holds exact values.
    void HoldStick(Vec2 value) {
        // The swap happens on the first call in a test; later calls just write a new value to the
        // same source.
        if (!held) {
            // The fixture's stick goes off first, which leaves "Move" to the source made below.
            canvasObject->transform()->Find("Move")->gameObject()->SetActive(false);
            // Built inactive so that the axis has its id before it is switched on.
            engine::GameObject* o = MakeInactive("HeldStick");
            held = o->AddComponent<HeldAxis>();
            o->AddComponent<Varnelo::UIInputSystem::UAxis>()->id = "Move";
            o->SetActive(true);
        }
        // The value goes in by the axis's name, and HeldAxis stores it unchanged, so limits such
        // as 0.5 and -0.9 can be tested exactly.
        Varnelo::UIInputSystem::UInput::SetAxis("Move", value);
    }

    // One ask as the step machine makes it: the record cleared first. `before` lets a test see
    // a check that writes nothing.
    bool Ask(Check check, bool before = false) {
        BoolReference r;
        // With `before` false, a true result proves that the check wrote. With `before` true, a
        // false result proves it, while a true one may mean that nothing was written.
        r.value = before;
        (checks->*check)(r);
        return r.value;
    }

    // A box in front of the eyes, at eye height, `distance` ahead.
    engine::GameObject* Ahead(const std::string& name, float distance, const std::string& tag = "Untagged") {
        // The box is 1 deep and placed by its centre, so the extra 0.5 puts its near face at
        // `distance`: for 3 the centre is at 3.5 and the face at 3.
        return Box(name, {0, kEyeHeight, distance + 0.5f}, {2, 2, 1}, tag);
    }

    engine::UIImage* fire = nullptr;
    engine::UIImage* exit = nullptr;
    // Replaced by the tests whose cases must not inherit what an earlier case made the checks
    // remember.
    TutorialChecks* checks = nullptr;
    // Null until the first HoldStick, which uses that to know whether the swap is still to be
    // done.
    HeldAxis* held = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The stick

struct StickCase {
    const char* name;
    std::vector<float> asks;     // the stick's y at each ask
    std::vector<bool> answers;   // what each ask answers
};

// StickTested keeps one bit of memory: a y above 0.5 arms it, and a y below -0.9 at a later ask
// passes. In the second case two pulls come before the first push and answer false, 0.6 arms, and
// the fourth ask passes.
TEST_F(TutorialChecksTest, StickMustGoForwardAtOneAskAndBackAtALaterOne) {
    const StickCase cases[] = {
        {"forward then back", {0.6f, -0.95f}, {false, true}},
        {"back first does not count", {-0.95f, -0.95f, 0.6f, -0.95f}, {false, false, false, true}},
        {"exactly 0.5 does not arm", {0.5f, -0.95f}, {false, false}},
        {"exactly -0.9 is not back", {0.6f, -0.9f, -0.95f}, {false, false, true}},
        {"the forward push is remembered", {0.6f, 0, 0.2f, -0.95f}, {false, false, false, true}},
        {"still forward after arming", {0.6f, 0.6f, -1}, {false, false, true}},
    };
    for (const StickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Arming lives in the component, so each case gets a new one; otherwise a push from one
        // case could let the next case's first pull pass.
        checks->gameObject()->SetActive(false);
        Step();
        checks = Make(std::string("Checks ") + c.name)->AddComponent<TutorialChecks>();
        // `answers` is indexed by the ask's number, so a case must list an answer for each ask.
        for (size_t i = 0; i < c.asks.size(); ++i) {
            HoldStick({0, c.asks[i]});
            EXPECT_EQ(Ask(&TutorialChecks::StickTested), c.answers[i]) << "ask " << i;
        }
    }
}

TEST_F(TutorialChecksTest, StickTestWritesNothingUntilArmed) {
    HoldStick({0, 0.6f});
    // The record was true beforehand and stays true: the ask that arms the check leaves it alone.
    EXPECT_TRUE(Ask(&TutorialChecks::StickTested, true));
    HoldStick({0, 0});
    // Now armed, with the stick at rest rather than pulled back, the check does write, and its
    // false replaces the prefilled true.
    EXPECT_FALSE(Ask(&TutorialChecks::StickTested, true));
}

// The cases place the limit between 0.000001, which counts as zero, and 0.001, which does not.
// Negative values pass as well, so the size of the push matters and not its direction.
TEST_F(TutorialChecksTest, StickIsNotZeroAboveAHundredthOfAMillimetre) {
    const struct {
        Vec2 stick;
        bool notZero;
    } cases[] = {
        {{0.001f, 0}, true}, {{0.000001f, 0}, false}, {{0, 0}, false}, {{0, -0.001f}, true}, {{-1, 0}, true},
    };
    for (const auto& c : cases) {
        HoldStick(c.stick);
        EXPECT_EQ(Ask(&TutorialChecks::JoystickInputNotZero), c.notZero) << c.stick.x << ", " << c.stick.y;
    }
}

TEST_F(TutorialChecksTest, TheRealStickPushedAndPulledPassesTheStickTest) {
    // Goes through the fixture's own stick, so a frame has to pass before the checks see the
    // value. The 0.8 is above 0.5 and arms; the -1 later is below -0.9 and passes.
    Stick({0, 0.8f});
    Step();
    EXPECT_TRUE(Ask(&TutorialChecks::JoystickInputNotZero));
    EXPECT_FALSE(Ask(&TutorialChecks::StickTested));
    Stick({0, -1});
    Step();
    EXPECT_TRUE(Ask(&TutorialChecks::StickTested));
}

// ---------------------------------------------------------------------------------------------
// Dragging the view

TEST_F(TutorialChecksTest, DragCountsWhileADragMovesAndStopsWhenItEnds) {
    const Vec2 at{1400, 540};
    EXPECT_FALSE(Ask(&TutorialChecks::DragCheck));
    InputSimulator::PointerDown(1, at);
    Step();
    EXPECT_FALSE(Ask(&TutorialChecks::DragCheck)) << "a finger that has not moved is no drag";
    InputSimulator::PointerMove(1, at + Vec2(30, 0));
    Step();
    EXPECT_TRUE(Ask(&TutorialChecks::DragCheck));
    InputSimulator::PointerMove(1, at + Vec2(30, 20));
    Step();
    EXPECT_TRUE(Ask(&TutorialChecks::DragCheck));
    // The finger lifts where it last was, so this frame brings no new movement and the false
    // answer comes from the drag's end.
    InputSimulator::PointerUp(1, at + Vec2(30, 20));
    Step();
    EXPECT_FALSE(Ask(&TutorialChecks::DragCheck));
}

TEST_F(TutorialChecksTest, SwitchedOffChecksHearNoDrags) {
    const Vec2 at{1400, 540};
    checks->set_enabled(false);
    InputSimulator::PointerDown(1, at);
    InputSimulator::PointerMove(1, at + Vec2(40, 0));
    Step();
    InputSimulator::PointerMove(1, at + Vec2(80, 0));
    Step();
    // A press and two moves went by while the component was off; the false right after switching
    // it on shows that they were not saved up.
    checks->set_enabled(true);
    EXPECT_FALSE(Ask(&TutorialChecks::DragCheck));
    // The same finger is still down, so moving it on from 80 to 120 is enough to be heard, without
    // a new press.
    InputSimulator::PointerMove(1, at + Vec2(120, 0));
    Step();
    EXPECT_TRUE(Ask(&TutorialChecks::DragCheck));
}

// ---------------------------------------------------------------------------------------------
// Buttons

struct ButtonCase {
    // `name` labels the case and its tutorial object; `button` is the name under which the image
    // is found on the canvas.
    const char* name;
    Check check;
    const char* button;
};

// A step asked every frame leaves in the very frame the button goes down under a finger.
TEST_F(TutorialChecksTest, EachButtonCheckPassesInTheFrameOfItsPress) {
    const ButtonCase cases[] = {
        {"Take", &TutorialChecks::TakeButtonPressed, "Take"},
        {"Fire", &TutorialChecks::FireButtonPressed, "Fire"},
        {"Use", &TutorialChecks::UseButtonPressed, "Use"},
        {"Exit", &TutorialChecks::ExitButtonPressed, "Exit"},
    };
    // The player would hide "Use" and "Take" while it looks at nothing.
    player->canUse = false;
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Inactive until both steps are filled in, so the machine does not start on an empty list.
        engine::GameObject* o = MakeInactive(std::string("Tutorial ") + c.name);
        auto* tutorial = o->AddComponent<Tutorial>();
        // Step 0 waits for the check under test; step 1 exists to show, by its onStart, that step
        // 0 was left.
        tutorial->steps.resize(2);
        tutorial->steps[0].checkDelay = 0;
        // The listener copies the checks pointer and the member pointer, so it does not depend on
        // the loop's variables.
        tutorial->steps[0].checkFunction.function.AddListener([asked = checks, check = c.check](BoolReference& r) { (asked->*check)(r); });
        // The count is shared with the listener, so it lives as long as either of them needs it.
        auto started = std::make_shared<int>(0);
        tutorial->steps[1].onStart.AddListener([started] { ++*started; });
        o->SetActive(true);

        auto* image = canvasObject->transform()->Find(c.button)->gameObject()->GetComponent<engine::UIImage>();
        // The image may have been hidden by the player earlier, and the finger needs a visible
        // button to land on.
        image->set_enabled(true);
        // Three frames without a press show that the step is being asked and holds.
        Step(3);
        EXPECT_EQ(*started, 0);
        InputSimulator::PointerDown(7, Centre(image));
        // A single frame must cover the press, the check's true answer and the start of step 1,
        // which takes the count from 0 to 1.
        Step();
        EXPECT_EQ(*started, 1);
        InputSimulator::PointerUp(7, Centre(image));
        Step();
        EXPECT_FALSE(Ask(c.check)) << "let go";
        // The machine goes before the next case, so two tutorials do not run side by side.
        engine::DestroyImmediate(o);
    }
}

TEST_F(TutorialChecksTest, ButtonShownChecksReadTheButtonsImages) {
    const struct {
        const char* name;
        Check check;
        engine::UIImage* image;
    } cases[] = {{"Take", &TutorialChecks::TakeButtonEnabled, take}, {"Use", &TutorialChecks::UseButtonEnabled, use}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No frame runs between the switch and the ask, so the player gets no chance to set the
        // image itself.
        c.image->set_enabled(true);
        EXPECT_TRUE(Ask(c.check));
        c.image->set_enabled(false);
        EXPECT_FALSE(Ask(c.check));
    }
}

// The player shows "Take" while it looks at something it can carry, and hides it otherwise.
TEST_F(TutorialChecksTest, TakeShownFollowsWhatThePlayerLooksAt) {
    Step();
    EXPECT_FALSE(Ask(&TutorialChecks::TakeButtonEnabled));
    Ahead("Crate", 2, "CanTakeIt");
    Step();
    EXPECT_TRUE(Ask(&TutorialChecks::TakeButtonEnabled));
}

// ---------------------------------------------------------------------------------------------
// What the player faces

struct FacingCase {
    const char* name;
    float distance;   // 0: nothing ahead
    bool launcher;    // the hit object carries a Ptyr
    bool onParent;    // the Ptyr sits on the hit object's parent instead
    // When false, the check must leave the record alone, so the expected result is the prefill and
    // `answer` just decides what that prefill is.
    bool written;
    bool answer;
};

// A hit within 4 always writes, true or false by whether the hit object itself carries a Ptyr.
// Without a hit the record stays as it was, so the step machine keeps whatever an earlier check
// wrote.
TEST_F(TutorialChecksTest, LauncherAheadIsWhatTheTargetingRayHitsWithinUseReach) {
    const FacingCase cases[] = {
        {"launcher within reach", 3, true, false, true, true},
        {"wall within reach", 3, false, false, true, false},
        {"launcher past the reach of 4", 5, true, false, false, false},
        {"nothing ahead", 0, false, false, false, false},
        {"launcher on the hit part's parent", 3, false, true, true, false},
    };
    for (const FacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* thing = nullptr;
        if (c.distance > 0) {
            thing = Ahead(c.name, c.distance);
            if (c.launcher) thing->AddComponent<Ptyr>();
            if (c.onParent) {
                engine::GameObject* holder = Make("Holder");
                holder->AddComponent<Ptyr>();
                thing->transform()->SetParent(holder->transform(), true);
                // From here `thing` is the parent, so destroying it below takes the box along.
                thing = holder;
            }
        }
        // A frame has to pass before the targeting ray can report the new box.
        Step();
        // Prefilled with the opposite of the answer, so an unwritten record shows.
        EXPECT_EQ(Ask(&TutorialChecks::PturIsForward, !c.answer), c.written ? c.answer : !c.answer);
        if (thing) engine::DestroyImmediate(thing);
        Step();
    }
}

// The car's body carries the rigid body and the car; its colliders may sit on parts below it,
// and the ray then reports the body.
TEST_F(TutorialChecksTest, CarAheadIsWhatTheTargetingRayHitsWithinUseReach) {
    const struct {
        const char* name;
        float distance;   // 0: nothing ahead
        bool car;         // the car sits on the hit box
        bool partOfBody;  // the box is a part of a rigid body that carries the car
        bool written;
        bool answer;
    } cases[] = {
        {"car within reach", 3, true, false, true, true},
        {"wall within reach", 3, false, false, true, false},
        {"car past the reach of 4", 5, true, false, false, false},
        {"nothing ahead", 0, false, false, false, false},
        {"a part of the car's body", 3, false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* thing = nullptr;
        if (c.distance > 0) {
            thing = Ahead(c.name, c.distance);
            if (c.car) thing->AddComponent<Car>();
            // Unlike the launcher on a plain parent, this parent has a rigid body. The ray reports
            // that body instead of the box, so the car on it is found and the answer is true.
            if (c.partOfBody) {
                engine::GameObject* carBody = Make("Car body");
                carBody->transform()->set_position(thing->transform()->position());
                auto* rb = carBody->AddComponent<engine::RigidBody>();
                // Kinematic and without gravity, the body stays in front of the eyes during the
                // frame instead of falling out of the ray's path.
                rb->isKinematic = true;
                rb->useGravity = false;
                carBody->AddComponent<Car>();
                // The second argument keeps the box where it is in the world. The body already
                // stands at the same point, so without it the box would end up twice as far away,
                // at 7 instead of 3.5, out of reach.
                thing->transform()->SetParent(carBody->transform(), true);
                thing = carBody;
            }
        }
        Step();
        EXPECT_EQ(Ask(&TutorialChecks::CarIsForward, !c.answer), c.written ? c.answer : !c.answer);
        if (thing) engine::DestroyImmediate(thing);
        Step();
    }
}

// What the car's vehicle is doing at one ask of the trip check.
enum class Drive { Go, Brake, Coast };

// TravelEnded arms when it sees the car going and fires once when it then sees it braking. In the
// first case Go arms and answers false, the first Brake answers true and disarms, and the second
// Brake answers false.
TEST_F(TutorialChecksTest, TripEndsOnceWhenTheCarBrakesAfterDriving) {
    const struct {
        const char* name;
        std::vector<Drive> asks;
        std::vector<bool> answers;
    } cases[] = {
        {"drive then brake, still braked", {Drive::Go, Drive::Brake, Drive::Brake}, {false, true, false}},
        {"braked without driving", {Drive::Brake, Drive::Brake}, {false, false}},
        {"coasting neither arms nor fires", {Drive::Coast, Drive::Coast, Drive::Brake}, {false, false, false}},
        {"coasting keeps the arming", {Drive::Go, Drive::Coast, Drive::Brake}, {false, false, true}},
        {"a second trip fires again", {Drive::Go, Drive::Brake, Drive::Go, Drive::Go, Drive::Brake}, {false, true, false, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Inactive until the car has its vehicle, so the car does not wake without one.
        engine::GameObject* carObject = MakeInactive(std::string("Car ") + c.name);
        auto* vehicle = carObject->AddComponent<Vehicle>();
        carObject->AddComponent<Car>()->vehicle = vehicle;
        carObject->SetActive(true);
        // The checks find the car when they are switched on.
        checks->gameObject()->SetActive(false);
        // Without this switch off and on, the checks would still hold what they found before this
        // case's car existed.
        checks->gameObject()->SetActive(true);
        for (size_t i = 0; i < c.asks.size(); ++i) {
            switch (c.asks[i]) {
                case Drive::Go: vehicle->Go(); break;
                case Drive::Brake: vehicle->Brake(); break;
                // Coasting means neither going nor braking, so both flags are cleared directly.
                case Drive::Coast:
                    vehicle->isGo = false;
                    vehicle->isBreake = false;
                    break;
            }
            EXPECT_EQ(Ask(&TutorialChecks::TravelEnded), c.answers[i]) << "ask " << i;
        }
        engine::DestroyImmediate(carObject);
        checks->gameObject()->SetActive(false);
        Step();
        // New checks for the next case, free of this one's arming. They wake while no car exists,
        // which is why each pass switches them off and on after making its own.
        checks = Make(std::string("Checks after ") + c.name)->AddComponent<TutorialChecks>();
    }
}

// Only the car's own vehicle counts: a tank driving and stopping is no trip, and a scene
// without a car has no trip to end.
TEST_F(TutorialChecksTest, TripIsTheCarsNotAnotherVehicles) {
    engine::GameObject* tank = Make("Tank");
    auto* tracks = tank->AddComponent<Vehicle>();
    // Switched on again while the tank is the sole vehicle, so the search for a car comes back
    // with nothing.
    checks->gameObject()->SetActive(false);
    checks->gameObject()->SetActive(true);
    tracks->Go();
    EXPECT_FALSE(Ask(&TutorialChecks::TravelEnded));
    tracks->Brake();
    EXPECT_FALSE(Ask(&TutorialChecks::TravelEnded));

    engine::GameObject* carObject = MakeInactive("Car");
    auto* vehicle = carObject->AddComponent<Vehicle>();
    carObject->AddComponent<Car>()->vehicle = vehicle;
    carObject->SetActive(true);
    checks->gameObject()->SetActive(false);
    checks->gameObject()->SetActive(true);
    // The tank goes while the car brakes: if the check mixed the two up, this would arm it. Next
    // the car's Go arms it, the tank's Brake must not fire it, and the car's own Brake at last
    // does.
    tracks->Go();
    vehicle->Brake();
    EXPECT_FALSE(Ask(&TutorialChecks::TravelEnded)) << "the tank drives, the car stands";
    vehicle->Go();
    tracks->Brake();
    EXPECT_FALSE(Ask(&TutorialChecks::TravelEnded));
    vehicle->Brake();
    EXPECT_TRUE(Ask(&TutorialChecks::TravelEnded));
}

TEST_F(TutorialChecksTest, FreePlaceAheadIsAPutAreaWithinPutReach) {
    const struct {
        const char* name;
        float distance;
        const char* tag;
        bool answer;
    } cases[] = {
        {"put area within 8", 6, "PutArea", true},
        {"untagged wall within 8", 6, "Untagged", false},
        {"put area past 8", 10, "PutArea", false},
        {"nothing ahead", 0, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* thing = c.distance > 0 ? Ahead(c.name, c.distance, c.tag) : nullptr;
        Step();
        // Expecting `answer` against the opposite prefill in all four cases means that this check
        // writes even when nothing is ahead, unlike the launcher and car checks, which stay silent
        // then.
        EXPECT_EQ(Ask(&TutorialChecks::PutAreaIsForward, !c.answer), c.answer);
        if (thing) engine::DestroyImmediate(thing);
        Step();
    }
}

TEST_F(TutorialChecksTest, PlaceCanBeUsedWhenTheCarriedThingsPreviewIsGreen) {
    // The record starts true, so this also shows that the check writes false when there is no
    // preview, rather than leaving it alone.
    EXPECT_FALSE(Ask(&TutorialChecks::CanBePlace, true)) << "nothing carried, no preview";
    engine::GameObject* crate = Box("Crate", {0, 0.5f, 2}, {1, 1, 1}, "CanTakeIt");
    taker->Take(crate->transform());
    Step();
    // The preview appears once the thing is carried and a frame has passed; the assert stops the
    // test before the null pointer would be used below.
    ASSERT_NE(ghost(), nullptr);
    // Set by hand and asked without a frame between, so the preview has no time to work out its
    // own colour.
    ghost()->canBePut = true;
    EXPECT_TRUE(Ask(&TutorialChecks::CanBePlace));
    ghost()->canBePut = false;
    EXPECT_FALSE(Ask(&TutorialChecks::CanBePlace, true));
}

TEST_F(TutorialChecksTest, PlayerCanMoveIsThePlayersOwnFlag) {
    player->set_canMove(false);
    // A true prefill here and a false one below mean that both answers must come from the check's
    // own write.
    EXPECT_FALSE(Ask(&TutorialChecks::PlayerCanMove, true));
    player->set_canMove(true);
    EXPECT_TRUE(Ask(&TutorialChecks::PlayerCanMove));
}

// ---------------------------------------------------------------------------------------------
// The scene's wiring

// A scene sets the tank's death through the property's setter and asks the checks by name.
TEST_F(TutorialChecksTest, ScenesWireTheChecksAndTheTanksDeathByName) {
    // `value` passes a fixed argument to the setter, while `raised` hands on the record that the
    // step raised, so the check can write its answer there. A Button's onClick plays the part of
    // the tank's death because a test can invoke it directly.
    const auto scene = nlohmann::json::parse(R"({"objects": [
        {"name": "Wired", "components": [{"type": "TutorialChecks"}]},
        {"name": "Tank", "components": [{"type": "Button",
            "onClick": [{"target": "/Wired", "component": "TutorialChecks", "call": "set_tankIsDead", "value": true}]}]},
        {"name": "Tutorial", "components": [{"type": "Tutorial", "steps": [
            {"name": "kill a tank", "checkDelay": 0, "checkFunction": {"function": [
                {"target": "/Wired", "component": "TutorialChecks", "call": "TankIsDead", "raised": true}]}},
            {"name": "look", "checkDelay": 0, "checkFunction": {"function": [
                {"target": "/Wired", "component": "TutorialChecks", "call": "PlayerCanMove", "raised": true}]}}]}]}
    ]})");
    auto roots = engine::SceneFile::Build(scene, "wired");
    // The roots come back in the order of "objects", and the indexes below rely on that.
    ASSERT_EQ(roots.size(), 3u);
    auto* wired = roots[0]->GetComponent<TutorialChecks>();
    // Three frames with the tank alive leave the tutorial on its first step.
    Step(3);
    EXPECT_FALSE(wired->tankIsDead());
    EXPECT_FALSE(Tutorial::isComplete());
    // Invoking the event calls the setter at once, so the flag can be read before another frame
    // runs.
    roots[1]->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(wired->tankIsDead());
    // Enough frames for the tank step to pass and for the "look" step to be asked, which passes
    // because the player can move.
    Step(2);
    EXPECT_TRUE(Tutorial::isComplete());
}

// The battlefield wires each tank's death to the checks: the player's rocket killing one is what
// the firing step waits for; a tank's own rocket hurts no tank and sets nothing.
TEST_F(TutorialChecksTest, ATankKilledByThePlayersRocketIsWhatTheTankCheckSees) {
    const struct {
        const char* name;
        bool tankBullet;
        bool dead;
    } cases[] = {{"the player's rocket", false, true}, {"a tank's rocket", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The enemy's tag names the type listed in the counter, and its onDetonate is wired to the
        // setter just as the Button's onClick was in the test above.
        const auto scene = nlohmann::json::parse(R"({"objects": [
            {"name": "Game", "components": [{"type": "EnemyCounter", "_enemyTypes": [{"name": "Tank"}]}]},
            {"name": "Wired", "components": [{"type": "TutorialChecks"}]},
            {"name": "Tank", "components": [{"type": "Enemy", "enemyTag": "Tank", "explosionForce": 0,
                "onDetonate": [{"target": "/Wired", "component": "TutorialChecks", "call": "set_tankIsDead", "value": true}]}]}
        ]})");
        auto roots = engine::SceneFile::Build(scene, "tank");
        ASSERT_EQ(roots.size(), 3u);
        auto* wired = roots[1]->GetComponent<TutorialChecks>();
        // The shell never flies: it exists to carry isTankBullet into the direct OnBombDetonate
        // call below.
        engine::GameObject* shell = Make(std::string("Shell ") + c.name);
        auto* bomb = shell->AddComponent<Bomb>();
        bomb->isTankBullet = c.tankBullet;
        // Ask() would use the fixture's checks, but the death is wired to the scene's own, so the
        // question goes to `wired`.
        const auto ask = [wired] {
            BoolReference r;
            wired->TankIsDead(r);
            return r.value;
        };
        Step();
        EXPECT_FALSE(ask());
        roots[2]->GetComponent<Enemy>()->OnBombDetonate(bomb, {});
        // Asked without a frame between, so the death must reach the checks within the
        // OnBombDetonate call. A tank's own rocket leaves both the enemy alive and the flag unset.
        EXPECT_EQ(ask(), c.dead);
        EXPECT_EQ(roots[2]->GetComponent<Enemy>()->dead(), c.dead);
        Step();
        // Both cases build objects with the same names, so the first set must be gone before
        // "/Wired" is looked up again; otherwise the path could lead to checks that already know a
        // dead tank.
        for (engine::GameObject* o : roots) engine::DestroyImmediate(o);
        engine::DestroyImmediate(shell);
        Step();
    }
}

}  // namespace
