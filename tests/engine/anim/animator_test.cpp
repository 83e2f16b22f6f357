// Animators stepped through the engine's frame: states, parameters, events and keyed poses.

#include "engine/anim/animated_property.h"
#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/error.h"
#include "engine/anim/anim_registration.h"
#include "engine/core/instantiate.h"
#include "tests/support/engine_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>

namespace engine {
namespace {

// Records every animation event in `journal` as object:function(argument)@frame, so one comparison
// checks what fired, in which order and in which frame. A test can also put a reaction under a
// function's name in `handlers`.
class AnimatorTest : public testing_support::EngineFixture {
protected:
    // Frames of an eighth of a second add up exactly, so event times can sit on frame ends.
    static constexpr float kEighth = 0.125f;

    AnimatorTest() {
        // The journal entry is written before the handler runs, so an event whose handler throws
        // or changes the state is still recorded.
        Animation::SetEventCaller([this](GameObject& target, const std::string& function,
                                         const std::optional<std::string>& argument) {
            journal.push_back(target.name + ":" + function + (argument ? "(" + *argument + ")" : "") + "@" +
                              std::to_string(engine->frameCount()));
            if (auto it = handlers.find(function); it != handlers.end()) it->second();
        });
    }
    ~AnimatorTest() override {
        // The caller holds a pointer to this fixture and is set through a static function, so it
        // must be cleared before the fixture is gone.
        Animation::SetEventCaller({});
    }

    // The object's name also names the controller's source, and it is the part before the colon in
    // the journal.
    Animator* MakeAnimated(const std::string& json, const std::string& name = "animated") {
        auto* a = Make(name)->AddComponent<Animator>();
        a->controller = AnimatorController::Parse(json, name + ".json");
        return a;
    }

    // Initialised after the base class, whose engine it needs, and before the constructor's body.
    Animation* module = Animation::Install(*engine);
    std::map<std::string, std::function<void()>> handlers;
};

// The events are listed out of time order on purpose: the tests expect Hit, After, Late, whatever
// the order in the file. Other has no clip, so it serves as a silent state to leave for.
const char* const kOneShot = R"({
  "states": [ { "name": "Shot", "clip": "shot" }, { "name": "Other" } ],
  "clips": { "shot": { "length": 1, "events": [
      { "time": 0.75, "function": "Late" },
      { "time": 0.5, "function": "Hit", "argument": "near" },
      { "time": 0.625, "function": "After" } ] } }
})";

TEST_F(AnimatorTest, EventFiresOnceInTheFrameThatPassesItsTime) {
    Animator* a = MakeAnimated(kOneShot, "launcher");
    // The controller names no default, so its first state is current before any frame has run.
    EXPECT_EQ(a->currentState(), "Shot");
    // Three frames end at 0.375, short of the first event at 0.5.
    Step(3, kEighth);
    EXPECT_TRUE(journal.empty());
    Step(1, kEighth);  // reaches 0.5 exactly
    EXPECT_EQ(journal, std::vector<std::string>{"launcher:Hit(near)@4"});
    Step(1, kEighth);
    // Far past the clip's length of 1: nothing fires again, and the normalized time stops at 1
    // instead of growing.
    Step(20, kEighth);
    EXPECT_EQ(journal, (std::vector<std::string>{"launcher:Hit(near)@4", "launcher:After@5", "launcher:Late@6"}));
    EXPECT_TRUE(a->stateFinished());
    EXPECT_FLOAT_EQ(a->normalizedTime(), 1.0f);
}

// One frame can pass several events. The third frame covers both 0.625 and 0.75, and After must
// come before Late although the file lists Late first.
TEST_F(AnimatorTest, ALongFrameFiresEveryEventItPassesInTimeOrder) {
    MakeAnimated(kOneShot, "launcher");
    Step(1, 0.25f);
    Step(1, 0.3f);  // 0.25 → 0.55: only Hit
    Step(1, 0.3f);  // → 0.85: After, then Late
    EXPECT_EQ(journal,
              (std::vector<std::string>{"launcher:Hit(near)@2", "launcher:After@3", "launcher:Late@3"}));
}

// Covers a clip shorter than a frame. The event at time 0 belongs to the start of every loop,
// including the very first frame, so a length of 0.1 puts Start at 0, 0.1, 0.2 and so on, and Tick
// at 0.05, 0.15, 0.25.
TEST_F(AnimatorTest, LoopingStateFiresItsEventsAgainEveryLoopEvenSeveralInOneFrame) {
    Animator* a = MakeAnimated(R"({
      "states": [ { "name": "Spin", "clip": "spin", "loop": true } ],
      "clips": { "spin": { "length": 0.1, "events": [ { "time": 0, "function": "Start" },
                                                     { "time": 0.05, "function": "Tick" } ] } }
    })");
    Step(1, 0.125f);  // 0 .. 0.125: Start, Tick, Start
    EXPECT_EQ(journal, (std::vector<std::string>{"animated:Start@1", "animated:Tick@1", "animated:Start@1"}));
    journal.clear();
    Step(1, 0.3f);  // 0.125 .. 0.425: Tick, Start, Tick, Start, Tick, Start
    // The frame passes Tick at 0.15, 0.25 and 0.35, and Start at 0.2, 0.3 and 0.4.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "animated:Tick@2"), 3);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "animated:Start@2"), 3);
    // State time is not wrapped at the loop's end: 0.425 seconds over a length of 0.1 is 4.25
    // loops.
    EXPECT_NEAR(a->stateTime(), 0.425f, 1e-4f);
    EXPECT_NEAR(a->normalizedTime(), 4.25f, 1e-3f);
}

TEST_F(AnimatorTest, StateLeftEarlyFiresNoneOfItsLaterEvents) {
    Animator* a = MakeAnimated(kOneShot, "launcher");
    Step(3, kEighth);
    // Left at 0.375, before any of the events is due.
    a->Play("Other");
    Step(20, kEighth);
    EXPECT_TRUE(journal.empty());

    // An event that leaves the state ends the rest of that frame's events of the state.
    a->Play("Shot");
    // Frame 24 ends at 0.3 and frame 25 at 0.6, so Hit at 0.5 fires in frame 25. After and Late
    // would follow in frame 26, but by then the state is no longer Shot.
    handlers["Hit"] = [a] { a->Play("Other"); };
    Step(1, 0.3f);
    Step(1, 0.3f);
    Step(4, 0.3f);
    EXPECT_EQ(journal, std::vector<std::string>{"launcher:Hit(near)@25"});
    EXPECT_EQ(a->currentState(), "Other");
}

// The reload is entered by its parameter and left by its clip's end. ReloadEnded sits exactly on
// that end, at 0.5, so it also checks that an event on the last instant fires before the state
// moves on to Idle.
const char* const kLauncher = R"({
  "parameters": { "isReloading": false },
  "default": "Idle",
  "states": [
    { "name": "Idle", "clip": "idle", "loop": true },
    { "name": "Reload", "clip": "reload", "next": "Idle",
      "enterOnBool": { "param": "isReloading", "value": true } }
  ],
  "clips": {
    "idle": { "length": 1 },
    "reload": { "length": 0.5, "events": [ { "time": 0.125, "function": "ReloadStarted" },
                                          { "time": 0.5, "function": "ReloadEnded" } ] }
  }
})";

TEST_F(AnimatorTest, BoolEntersItsStateAndTheStatesLastEventCanSetItBack) {
    Animator* a = MakeAnimated(kLauncher, "ptyr");
    // Clearing the flag is what makes the second reload possible: SetBool enters the state on a
    // change, and setting true over true is none.
    handlers["ReloadEnded"] = [a] { a->SetBool("isReloading", false); };
    Step(2, kEighth);
    EXPECT_EQ(a->currentState(), "Idle");
    EXPECT_FALSE(a->GetBool("isReloading"));

    a->SetBool("isReloading", true);
    EXPECT_TRUE(a->GetBool("isReloading"));
    // The state changes inside SetBool itself, with no frame between.
    EXPECT_EQ(a->currentState(), "Reload");
    // Setting the value it already has changes nothing.
    Step(2, kEighth);
    a->SetBool("isReloading", true);
    // Two frames into the reload the time is 0.25; a restart would have put it back to 0.
    EXPECT_FLOAT_EQ(a->stateTime(), 0.25f);

    StepSeconds(2, kEighth);
    // Reload begins after frame 2, so 0.125 is reached in frame 3 and 0.5 in frame 6.
    EXPECT_EQ(journal, (std::vector<std::string>{"ptyr:ReloadStarted@3", "ptyr:ReloadEnded@6"}));
    EXPECT_FALSE(a->GetBool("isReloading"));
    EXPECT_EQ(a->currentState(), "Idle");

    // And the next reload plays it again.
    a->SetBool("isReloading", true);
    StepSeconds(1, kEighth);
    // Two events from each reload. The clip needs four frames of the eight stepped here, which
    // leaves time to be back in Idle.
    EXPECT_EQ(journal.size(), 4u);
    EXPECT_EQ(a->currentState(), "Idle");
}

TEST_F(AnimatorTest, PlayOfAnUnknownStateLogsAnErrorAndChangesNothing) {
    ExpectError("has no state 'Fly'");
    Animator* a = MakeAnimated(kLauncher, "ptyr");
    Step(3, kEighth);
    a->Play("Fly");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Fly"));
    EXPECT_EQ(a->currentState(), "Idle");
    // Three frames of an eighth: the failed Play neither restarted nor moved the running state.
    EXPECT_FLOAT_EQ(a->stateTime(), 0.375f);
    // Playing the running state goes on where it is.
    a->Play("Idle");
    EXPECT_FLOAT_EQ(a->stateTime(), 0.375f);
}

// Both ways of stopping an animator must behave alike: the state keeps its time, fires nothing,
// and resumes from the same place instead of catching up on the frames it missed.
TEST_F(AnimatorTest, DisabledAnimatorOrInactiveObjectStandsStillAndGoesOnAfter) {
    for (const bool byObject : {false, true}) {
        SCOPED_TRACE(byObject ? "object deactivated" : "animator disabled");
        journal.clear();
        Animator* a = MakeAnimated(kOneShot, "launcher");
        Step(2, kEighth);
        if (byObject) a->gameObject()->SetActive(false);
        else a->set_enabled(false);
        // Ten frames would carry a running animator from 0.25 to 1.5, past all three events.
        Step(10, kEighth);
        EXPECT_FLOAT_EQ(a->stateTime(), 0.25f);
        EXPECT_TRUE(journal.empty());
        if (byObject) a->gameObject()->SetActive(true);
        else a->set_enabled(true);
        // Two more frames lead from 0.25 to 0.5, where Hit is due.
        Step(2, kEighth);
        EXPECT_FLOAT_EQ(a->stateTime(), 0.5f);
        EXPECT_EQ(journal.size(), 1u);
        // Without this the first round's launcher would keep running into the second round and
        // write its After and Late into the same journal.
        DestroyImmediate(a->gameObject());
    }
}

TEST_F(AnimatorTest, EventThatDisablesTheAnimatorStopsItAtThatEvent) {
    Animator* a = MakeAnimated(kOneShot, "launcher");
    handlers["Hit"] = [a] { a->set_enabled(false); };
    // Cut to a third of a second, so Hit at 0.5 is not due until the next frame.
    Step(1, 0.7f);  // a frame lasts at most a third of a second
    Step(1, 0.3f);
    EXPECT_EQ(journal, std::vector<std::string>{"launcher:Hit(near)@2"});
    // The frame would have ended near 0.633, but time stops at the event that disabled the
    // animator, and After at 0.625 stays due.
    EXPECT_FLOAT_EQ(a->stateTime(), 0.5f);
    handlers.clear();
    a->set_enabled(true);
    Step(1, 0.3f);
    // From 0.5 to 0.8 come After and Late. Hit is not repeated although the state stands exactly
    // on its time.
    EXPECT_EQ(journal.size(), 3u);
}

// Tracks address objects by path below the animator's own object, and an empty path means that
// object itself. The frames land between keys to check blending and on keys to check the steps.
TEST_F(AnimatorTest, KeyframesSetChildPosesLinearlyAndFlagsInSteps) {
    GameObject* root = Make("launcher");
    GameObject* tube = Make("Tube", Make("Body", root));
    auto* a = root->AddComponent<Animator>();
    a->controller = AnimatorController::Parse(R"({
      "states": [ { "name": "Drop", "clip": "drop" } ],
      "clips": { "drop": { "length": 1, "tracks": [
        { "path": "Body/Tube", "property": "position",
          "keys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 0.5, "value": [2, 4, 0] },
                    { "time": 1, "value": [2, 0, 0] } ] },
        { "path": "Body/Tube", "property": "rotation", "keys": [ { "time": 0, "value": [0, 0, 0] },
                                                                { "time": 1, "value": [0, 90, 0] } ] },
        { "path": "Body/Tube", "property": "active", "keys": [ { "time": 0, "value": true },
                                                              { "time": 0.75, "value": false } ] },
        { "path": "", "property": "scale", "interpolation": "step",
          "keys": [ { "time": 0, "value": [1, 1, 1] }, { "time": 0.5, "value": [3, 3, 3] } ] }
      ] } }
    })", "launcher.json");

    Step(1, kEighth);
    Step(1, kEighth);  // 0.25
    // 0.25 is halfway between the keys at 0 and 0.5, so the position is half of (2, 4, 0). The
    // rotation has one span of a second, a quarter of 90 degrees.
    EXPECT_NEAR(Vec3::Distance(tube->transform()->localPosition(), {1, 2, 0}), 0, 1e-5f);
    EXPECT_NEAR(tube->transform()->localEulerAngles().y, 22.5f, 1e-3f);
    // A step track holds its earlier key until the next one is reached, so the scale is still one
    // here and three from 0.5 on.
    EXPECT_EQ(root->transform()->localScale(), Vec3::one());
    EXPECT_TRUE(tube->activeSelf());

    Step(3, kEighth);  // 0.625
    // 0.625 is a quarter of the way from 0.5 to 1, so y has fallen from 4 to 3 while x stays at 2.
    EXPECT_NEAR(Vec3::Distance(tube->transform()->localPosition(), {2, 3, 0}), 0, 1e-5f);
    EXPECT_EQ(root->transform()->localScale(), Vec3(3, 3, 3));
    Step(1, kEighth);  // 0.75
    // The key at 0.75 takes effect in the frame that ends on it. The tube is inactive from here on
    // but still receives its later positions, because the animator sits on the root.
    EXPECT_FALSE(tube->activeSelf());

    // Past the end the last keys hold, and code may move the object again.
    Step(4, kEighth);
    EXPECT_NEAR(Vec3::Distance(tube->transform()->localPosition(), {2, 0, 0}), 0, 1e-5f);
    // The clip ended at 1, so the animator no longer writes the position and the value set here
    // must survive.
    tube->transform()->set_localPosition({5, 5, 5});
    Step(2, kEighth);
    EXPECT_EQ(tube->transform()->localPosition(), Vec3(5, 5, 5));
}

// A track may key a property registered under a name from outside the animator, which receives the
// blended numbers as a span. Tracks that find no property or no object must not stop the others.
TEST_F(AnimatorTest, TracksReachPropertiesOtherModulesRegister) {
    ExpectError("keys 'Missing.prop' which is not an animated property");
    std::vector<float> seen;
    AnimatedProperties::Register("Test.tint", {4, false, [&](GameObject&, std::span<const float> v) {
                                                   seen.assign(v.begin(), v.end());
                                               }});
    MakeAnimated(R"({
      "states": [ { "name": "Fade", "clip": "fade" } ],
      "clips": { "fade": { "length": 1, "tracks": [
        { "path": "", "property": "Test.tint", "keys": [ { "time": 0, "value": [1, 1, 1, 0] },
                                                         { "time": 1, "value": [1, 0, 1, 1] } ] },
        { "path": "", "property": "Missing.prop", "keys": [ { "time": 0, "value": 1 } ] },
        { "path": "Nobody", "property": "position", "keys": [ { "time": 0, "value": [1, 1, 1] } ] }
      ] } }
    })");
    Step(2, kEighth);
    // At 0.25 the second number has gone a quarter of the way from 1 to 0, and the fourth a
    // quarter from 0 to 1.
    EXPECT_EQ(seen, (std::vector<float>{1, 0.75f, 1, 0.25f}));
    // Tracks that cannot bind are reported once, not every frame.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    // An unknown property is an error, but a path without an object is only a warning.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Nobody"));
    // The registry outlives this test's locals.
    AnimatedProperties::Register("Test.tint", {4, false, [](GameObject&, std::span<const float>) {}});
}

TEST_F(AnimatorTest, NonLoopingStateGoesOnToItsNextStateWithTheRestOfTheFrame) {
    Animator* a = MakeAnimated(R"({
      "states": [ { "name": "Open", "clip": "half", "next": "Look" },
                  { "name": "Look", "clip": "half", "next": "Shut" },
                  { "name": "Shut", "clip": "half" } ],
      "clips": { "half": { "length": 0.5, "events": [ { "time": 0, "function": "Begin" } ] } }
    })", "eyes");
    // Ends at 0.3, still inside the first clip of 0.5.
    Step(1, 0.3f);
    EXPECT_EQ(a->currentState(), "Open");
    Step(1, 0.3f);
    EXPECT_EQ(a->currentState(), "Look");
    // The second frame reaches 0.6; the 0.1 beyond the end is not lost but spent in Look, whose
    // event at time 0 fires in that same frame.
    EXPECT_NEAR(a->stateTime(), 0.1f, 1e-5f);
    // Look reaches 0.4 in frame 3 and crosses its end in frame 4, which starts Shut at 0.2. Shut
    // has no next state, so it stays there and finishes.
    Step(4, 0.3f);
    EXPECT_EQ(a->currentState(), "Shut");
    EXPECT_TRUE(a->stateFinished());
    EXPECT_EQ(journal, (std::vector<std::string>{"eyes:Begin@1", "eyes:Begin@2", "eyes:Begin@4"}));
    // A finished state plays again from its start.
    a->Play("Shut");
    EXPECT_FALSE(a->stateFinished());
    // Frame 7. Begin fires again because a finished state restarts, unlike a running one, which
    // keeps its place.
    Step(1, 0.1f);
    EXPECT_EQ(journal.back(), "eyes:Begin@7");
}

TEST_F(AnimatorTest, AClipEndingIntoAStateWithoutAClipLeavesItsLastPose) {
    GameObject* root = Make("launcher");
    auto* a = root->AddComponent<Animator>();
    a->controller = AnimatorController::Parse(R"({
      "states": [ { "name": "Grow", "clip": "grow", "next": "Rest" }, { "name": "Rest" } ],
      "clips": { "grow": { "length": 1, "tracks": [
        { "path": "", "property": "scale",
          "keys": [ { "time": 0, "value": [1, 1, 1] }, { "time": 1, "value": [2, 2, 2] } ] } ] } }
    })", "grow.json");
    // At 0.9 the scale is only 1.9, so the exact 2 expected below can come only from applying the
    // clip's end pose before Rest takes over.
    Step(3, 0.3f);  // 0.9 s
    Step(1, 0.3f);  // crosses the end within the frame
    EXPECT_EQ(a->currentState(), "Rest");
    EXPECT_EQ(root->transform()->localScale(), Vec3(2, 2, 2));
}

TEST_F(AnimatorTest, ScaledTimeDrivesAnimationAndAStoppedClockHoldsIt) {
    Animator* a = MakeAnimated(kOneShot);
    engine->set_timeScale(0.5f);
    // Two frames of an eighth at half speed make one eighth of state time.
    Step(2, kEighth);
    EXPECT_FLOAT_EQ(a->stateTime(), kEighth);
    engine->set_timeScale(0);
    Step(10, kEighth);
    EXPECT_FLOAT_EQ(a->stateTime(), kEighth);
}

// An exception from one event must cost neither that animator's later events nor the other
// animator's frame.
TEST_F(AnimatorTest, AThrowingEventIsLoggedAndTheFrameGoesOn) {
    ExpectError("Animator.Hit on 'launcher' threw: no rocket");
    ExpectError("Animator.Hit on 'other' threw: no rocket");
    Animator* a = MakeAnimated(kOneShot, "launcher");
    Animator* b = MakeAnimated(kOneShot, "other");
    handlers["Hit"] = [] { throw std::runtime_error("no rocket"); };
    Step(1, 0.3f);
    // Just under the longest frame of a third, so nothing is cut and both animators reach 0.63,
    // past Hit and After but before Late.
    Step(1, 0.33f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no rocket"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Hit"));
    EXPECT_NEAR(a->stateTime(), 0.63f, 1e-5f);
    EXPECT_NEAR(b->stateTime(), 0.63f, 1e-5f);
    EXPECT_EQ(journal.size(), 4u);  // both animators went on to After
}

// A copy takes over the controller but not the running state or the parameter values. A newly
// installed module must pick up the animators that already exist, not only those added later.
TEST_F(AnimatorTest, CopiesStartFreshAndModulesFindAnimatorsMadeBeforeThem) {
    Animator* a = MakeAnimated(kLauncher, "ptyr");
    a->SetBool("isReloading", true);
    Step(1, kEighth);
    // Copies go through the registered fields.
    RegisterAnimationTypes();
    GameObject* copy = Instantiate(*a->gameObject());
    Animator* c = copy->GetComponent<Animator>();
    ASSERT_NE(c, nullptr);
    // The original is in Reload at this point, so Idle shows that the copy began from the
    // controller's default.
    EXPECT_EQ(c->currentState(), "Idle");
    EXPECT_FALSE(c->GetBool("isReloading"));
    EXPECT_EQ(module->animatorCount(), 2u);

    engine->RemoveModule(module);
    // The member must be set again, since it pointed to the module just removed.
    module = Animation::Install(*engine);
    EXPECT_EQ(module->animatorCount(), 2u);
    Step(1, kEighth);
    // The copy has seen exactly one frame, and the new module was the one that stepped it.
    EXPECT_FLOAT_EQ(c->stateTime(), kEighth);
    DestroyImmediate(copy);
    Step();
    EXPECT_EQ(module->animatorCount(), 1u);
}

// Each case breaks one thing, and the error must name both the file and the offending place.
TEST(AnimatorControllerData, BrokenFilesNameThePlace) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Some cases sit on borders. "key 1" counts from zero and means the second key, which has one
    // number where a position needs three. 1e999 is too large even for a double and fails as JSON,
    // while 1e300 and -1e39 parse but do not fit a float.
    const Case cases[] = {
        {R"({"states": []})", "states"},
        {R"({"states": [{"name": "A", "clip": "nope"}]})", "nope"},
        {R"({"states": [{"name": "A", "next": "B"}]})", "'B'"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "twice"},
        {R"({"states": [{"name": "A"}], "default": "Z"})", "'Z'"},
        {R"({"states": [{"name": "A"}], "clips": {"c": {"tracks": [{"property": "position",
            "keys": [{"time": 0, "value": [1, 2, 3]}, {"time": 1, "value": 1}]}]}}})", "key 1"},
        {R"({"states": [{"name": "A"}], "clips": {"c": {"length": 1,
            "events": [{"time": 2, "function": "F"}]}}})", "after the clip's end"},
        {R"({"states": [{"name": "A"}], "clips": {"c": {"length": -1}}})", "negative"},
        {R"({"states": [{"name": "A"},)", "not valid JSON"},
        {R"({"states": [{"name": "A"}], "clips": {"c": {"length": 1e999}}})", "not valid JSON"},
        {R"({"states": [{"name": "A"}], "clips": {"c": {"length": 1e300}}})", "float range"},
        {R"({"states": [{"name": "A"}], "clips": {"c": {"tracks": [{"property": "position",
            "keys": [{"time": -1e39, "value": 1}]}]}}})", "float range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            (void)AnimatorController::Parse(c.json, "broken.json");
            // Reached only when Parse accepted the broken text; the loop still goes on to the
            // remaining cases.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("broken.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Builds a small content folder and points the environment variable at it. A missing controller
// gives null and a logged error, but a path that climbs out of the content throws.
TEST(AnimatorControllerData, LoadsByContentPathInsideTheContentOnly) {
    testing_support::ExpectError("no animation controller 'animations/none'");
    testing_support::LogCapture log;
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("crosswire_anim_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "animations");
    std::ofstream(dir / "animations" / "eyes.json") << R"({"states": [{"name": "Open"}, {"name": "Blink"}]})";
    const char* old = std::getenv("CROSSWIRE_CONTENT");
    // Copied before the variable is overwritten, because setenv may invalidate the text getenv
    // returned. Afterwards `old` serves only to tell whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("CROSSWIRE_CONTENT", dir.c_str(), 1);

    const auto eyes = AnimatorController::Load("animations/eyes");
    ASSERT_NE(eyes, nullptr);
    // States are numbered from zero in file order, so Blink is 1.
    EXPECT_EQ(eyes->FindState("Blink"), 1);
    EXPECT_EQ(AnimatorController::Load("animations/none"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "animations/none"));
    EXPECT_THROW((void)AnimatorController::Load("../animations/eyes"), Error);

    // A variable that was not set before is removed again, since an empty value is not the same as
    // none.
    if (old) ::setenv("CROSSWIRE_CONTENT", saved.c_str(), 1);
    else ::unsetenv("CROSSWIRE_CONTENT");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
