// The lifecycle order as a table: each case runs a scenario and compares the journal of hook
// calls with what the lifecycle rules say must happen.
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "tests/support/engine_fixture.h"

#include <functional>

using engine::Component;
using engine::GameObject;
using engine::Ref;
using testing_support::EngineFixture;
using testing_support::LifecycleRecorder;
using Journal = std::vector<std::string>;

namespace {

// A recorder whose frame step runs a test-supplied action first.
class Scripted : public LifecycleRecorder {
public:
    using LifecycleRecorder::LifecycleRecorder;
    // Runs before the recorder writes its own entry, so whatever the action causes stands ahead of
    // this component's "Frame" in the journal.
    std::function<void()> onFrame;
    void OnFrame() override {
        if (onFrame) onFrame();
        LifecycleRecorder::OnFrame();
    }
};

// What a scenario gets to work with. The journal is the fixture's own, held by reference, so
// entries made by components and by the scenario land in one sequence.
struct World {
    EngineFixture* fx;
    Journal& journal;
    // The journal is passed in at construction, since the create and activate hooks can run before
    // AddComponent returns.
    LifecycleRecorder* Add(GameObject* o, const std::string& label) {
        return o->AddComponent<LifecycleRecorder>(&journal, label);
    }
    Scripted* AddScripted(GameObject* o, const std::string& label) {
        return o->AddComponent<Scripted>(&journal, label);
    }
};

// One row of the table. The scenario may hold expectations of its own, for state the journal does
// not show.
struct Case {
    const char* name;
    std::function<void(World&, engine::Engine&)> run;
    Journal expected;
};

class LifecycleTable : public EngineFixture, public ::testing::WithParamInterface<Case> {
public:
    // Frames of 1/60 s: no physics step in the first frame, one in the second.
    void Run() {
        World w{this, journal};
        GetParam().run(w, *engine);
        EXPECT_EQ(w.journal, GetParam().expected);
    }
};

TEST_P(LifecycleTable, JournalMatches) { Run(); }

const Case kCases[] = {
    {"AddOnActiveObjectCreatesAndActivatesAtOnce",
     [](World& w, engine::Engine& e) {
         w.Add(e.CreateObject("A"), "A");
         // The marker separates hooks that ran at once from those that needed a frame.
         w.journal.push_back("--");
         e.Step(1.0f / 60);
     },
     {"A.Create", "A.Activate", "--", "A.Start", "A.Frame", "A.Late"}},
    {"AddOnInactiveObjectWaitsForActivation",
     [](World& w, engine::Engine& e) {
         GameObject* o = e.CreateObject("A");
         // Switched off before the component is added, so even the create hook has to wait. The
         // frame that follows leaves no entry.
         o->SetActive(false);
         w.Add(o, "A");
         e.Step(1.0f / 60);
         w.journal.push_back("--");
         o->SetActive(true);
     },
     {"--", "A.Create", "A.Activate"}},
    {"SetActiveCascadesParentFirstOnAndChildrenFirstOff",
     [](World& w, engine::Engine& e) {
         GameObject* p = e.CreateObject("P");
         GameObject* c = e.CreateObject("C");
         c->transform()->SetParent(p->transform());
         w.Add(p, "P");
         w.Add(c, "C");
         // Forgets the setup entries, so the expected list holds only what the two switches cause.
         w.journal.clear();
         p->SetActive(false);
         // The child is off through its parent while its own flag stays on. That flag is what lets
         // it come back when the parent does.
         EXPECT_FALSE(c->activeInHierarchy());
         EXPECT_TRUE(c->activeSelf());
         p->SetActive(true);
     },
     {"C.Deactivate", "P.Deactivate", "P.Activate", "C.Activate"}},
    {"InactiveChildStaysOffWhenParentTurnsOn",
     [](World& w, engine::Engine& e) {
         GameObject* p = e.CreateObject("P");
         GameObject* c = e.CreateObject("C");
         c->transform()->SetParent(p->transform());
         // With its own flag off, the child is not reached by the parent's switch. It has never
         // been active, so not even a create entry is written.
         c->SetActive(false);
         w.Add(c, "C");
         p->SetActive(false);
         p->SetActive(true);
         EXPECT_FALSE(c->activeInHierarchy());
     },
     {}},
    {"DisableAndEnableToggleActivationOnly",
     [](World& w, engine::Engine& e) {
         auto* a = w.Add(e.CreateObject("A"), "A");
         e.Step(1.0f / 60);
         a->set_enabled(false);
         e.Step(1.0f / 60);  // no frame step while disabled
         // Enabling brings a second activate but no second create.
         a->set_enabled(true);
     },
     {"A.Create", "A.Activate", "A.Start", "A.Frame", "A.Late", "A.Deactivate", "A.Activate"}},
    {"DisabledComponentIsCreatedButNotStarted",
     [](World& w, engine::Engine& e) {
         GameObject* o = e.CreateObject("A");
         // Added without a journal, so the hooks that run before it is disabled go unrecorded. The
         // journal is attached once it is disabled, which is why the expected list starts with the
         // marker.
         auto* a = o->AddComponent<LifecycleRecorder>();
         a->set_enabled(false);
         a->journal = &w.journal;
         a->label = "A";
         e.Step(1.0f / 60);
         w.journal.push_back("--");
         a->set_enabled(true);
         // This second frame brings the time to 2/60 s, about 0.033, which passes the 0.02 s step
         // and gives one physics entry. Start still comes before it.
         e.Step(1.0f / 60);
     },
     {"--", "A.Activate", "A.Start", "A.Physics", "A.Frame", "A.Late"}},
    {"StartPrecedesFirstPhysicsAndFrameStep",
     [](World& w, engine::Engine& e) {
         w.Add(e.CreateObject("A"), "A");
         w.journal.clear();
         e.Step(0.05f);  // two fixed steps of 0.02 s
     },
     {"A.Start", "A.Physics", "A.Physics", "A.Frame", "A.Late"}},
    {"DestroyTakesEffectAtEndOfFrameChildrenFirst",
     [](World& w, engine::Engine& e) {
         GameObject* p = e.CreateObject("P");
         GameObject* c = e.CreateObject("C");
         c->transform()->SetParent(p->transform());
         w.Add(p, "P");
         w.Add(c, "C");
         e.Step(1.0f / 60);
         w.journal.clear();
         // The Ref turns false once the object is destroyed, which a plain pointer could not show.
         Ref<GameObject> ref(p);
         e.Destroy(p);
         EXPECT_TRUE(ref);  // still usable until the end of the frame
         w.journal.push_back("--");
         // A physics step is due in this second frame, so its absence from the journal shows that
         // marked objects are left out of it.
         e.Step(1.0f / 60);
         EXPECT_FALSE(ref);
     },
     // A marked object gets no more physics steps, but its frame and late steps still run.
     {"--", "P.Frame", "C.Frame", "P.Late", "C.Late", "C.Deactivate", "P.Deactivate", "C.Destroy", "P.Destroy"}},
    {"DestroyImmediateRunsNow",
     [](World& w, engine::Engine& e) {
         GameObject* p = e.CreateObject("P");
         GameObject* c = e.CreateObject("C");
         c->transform()->SetParent(p->transform());
         w.Add(p, "P");
         w.Add(c, "C");
         w.journal.clear();
         Ref<GameObject> child(c);
         // No frame follows: hooks and destruction are complete when the call returns. Both
         // objects are deactivated before either is destroyed.
         e.DestroyImmediate(p);
         EXPECT_FALSE(child);
     },
     {"C.Deactivate", "P.Deactivate", "C.Destroy", "P.Destroy"}},
    {"DestroyOfNeverActivatedObjectRunsNoHooks",
     [](World& w, engine::Engine& e) {
         GameObject* o = e.CreateObject("A");
         o->SetActive(false);
         // The component never became active, so it had no create hook, and therefore gets no
         // destroy hook either.
         w.Add(o, "A");
         e.Destroy(o);
         e.Step(1.0f / 60);
     },
     {}},
    {"ComponentDestroyedEarlierInPassIsSkipped",
     [](World& w, engine::Engine& e) {
         // A is made first, so its frame hook runs before those of B and C, and what it does can
         // still affect them in the same pass.
         auto* a = w.AddScripted(e.CreateObject("A"), "A");
         auto* b = w.Add(e.CreateObject("B"), "B");
         auto* c = w.Add(e.CreateObject("C"), "C");
         e.Step(1.0f / 60);
         w.journal.clear();
         // Destroys one later component and switches off another in the middle of the pass. Both
         // must lose their frame and late steps. The action holds plain pointers and B is gone
         // afterwards, so the scenario must not run another frame with it set.
         a->onFrame = [&e, b, c] {
             e.DestroyImmediate(b->gameObject());
             c->gameObject()->SetActive(false);
         };
         e.Step(1.0f / 60);
     },
     {"A.Physics", "B.Physics", "C.Physics", "B.Deactivate", "B.Destroy", "C.Deactivate", "A.Frame", "A.Late"}},
    {"ComponentRemovedAtEndOfFrameKeepsItsObject",
     [](World& w, engine::Engine& e) {
         GameObject* o = e.CreateObject("A");
         auto* a = w.Add(o, "A");
         e.Step(1.0f / 60);
         w.journal.clear();
         Ref<Component> ref(a);
         // The removal waits for the end of the frame. Until then the component keeps its frame
         // and late steps, but like a marked object it gets no physics step.
         o->RemoveComponent(a);
         EXPECT_TRUE(ref);
         e.Step(1.0f / 60);
         EXPECT_FALSE(ref);
         // Only the component is gone; its object stays alive.
         EXPECT_EQ(o->GetComponent<LifecycleRecorder>(), nullptr);
         EXPECT_TRUE(o->alive());
     },
     {"A.Frame", "A.Late", "A.Deactivate", "A.Destroy"}},
};

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Lifecycle, LifecycleTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

class LifecycleTest : public EngineFixture {};

TEST_F(LifecycleTest, ExceptionInFrameStepIsLoggedAndNextComponentStillRuns) {
    ExpectError("frame step failed on purpose");
    auto* a = engine->CreateObject("Thrower")->AddComponent<LifecycleRecorder>(&journal, "A");
    engine->CreateObject("B")->AddComponent<LifecycleRecorder>(&journal, "B");
    a->throwOnFrame = true;
    Step();
    // The thrower's own "A.Frame" is present because it is written before the throw. "A.Late"
    // shows that a component that threw is not shut out of the rest of the frame.
    EXPECT_EQ(journal, (Journal{"A.Create", "A.Activate", "B.Create", "B.Activate", "A.Start", "B.Start", "A.Frame",
                                "B.Frame", "A.Late", "B.Late"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "frame step failed on purpose"));
    // The log must name the object, or the failing component could not be found from the message.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'Thrower'"));
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForScaledTime) {
    GameObject* o = Make("A");
    Ref<GameObject> ref(o);
    // The delay counts scaled time. After 0.45 s the object is still there, a further second at
    // scale 0 adds nothing, and the last 0.1 s brings the total to 0.55 and ends it.
    engine->Destroy(o, 0.5f);
    StepSeconds(0.45f);
    EXPECT_TRUE(ref);
    engine->set_timeScale(0);
    StepSeconds(1.0f);
    EXPECT_TRUE(ref) << "a delay in scaled time must not run out while time stands still";
    engine->set_timeScale(1);
    StepSeconds(0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, StartIsDeferredUntilTheComponentIsActive) {
    GameObject* o = Make("A");
    o->AddComponent<LifecycleRecorder>(&journal, "A");
    o->SetActive(false);  // deactivated before its start came round
    // The start stays pending through these frames instead of being run or lost.
    Step(2);
    o->SetActive(true);
    Step();
    // Activation returns without a second create. The third frame reaches 0.05 s in all, and with
    // one step already used up in the second frame, one more falls due here.
    EXPECT_EQ(journal, (Journal{"A.Create", "A.Activate", "A.Deactivate", "A.Activate", "A.Start", "A.Physics",
                                "A.Frame", "A.Late"}));
}

TEST_F(LifecycleTest, ReparentingUnderInactiveParentDeactivates) {
    GameObject* off = Make("Off", nullptr, false);
    GameObject* o = Make("A");
    o->AddComponent<LifecycleRecorder>(&journal, "A");
    o->transform()->SetParent(off->transform());
    // The change takes effect inside SetParent; no frame is stepped.
    EXPECT_FALSE(o->activeInHierarchy());
    EXPECT_EQ(journal.back(), "A.Deactivate");
}

TEST_F(LifecycleTest, ClearSceneDeactivatesEverythingBeforeDestroyingAnything) {
    Make("A")->AddComponent<LifecycleRecorder>(&journal, "A");
    Make("B")->AddComponent<LifecycleRecorder>(&journal, "B");
    journal.clear();
    engine->ClearScene();
    // Two full passes, not one object at a time, so when the first destroy hook runs no object is
    // still active. Going object by object would put "A.Destroy" before "B.Deactivate".
    EXPECT_EQ(journal, (Journal{"A.Deactivate", "B.Deactivate", "A.Destroy", "B.Destroy"}));
    EXPECT_TRUE(engine->objects().empty());
}

}  // namespace
