/*
 * Steps an engine by chosen durations and checks what a frame does: how many fixed physics steps
 * it runs, in which order components and modules are called, and how modules are found, removed
 * and destroyed. A small component stores the times it saw, while most of the modules write into a
 * journal that is compared as a whole. Since the durations are passed in, the expected counts
 * follow from arithmetic on them.
 */
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "tests/support/engine_fixture.h"

using testing_support::EngineFixture;

namespace {

// Counts physics steps and records the frame time each hook saw.
class Clock : public engine::Component {
public:
    int physicsSteps = 0;
    float physicsDt = 0;
    float frameDt = 0;
    void OnPhysicsStep() override {
        ++physicsSteps;
        physicsDt = engine::Time::deltaTime();
    }
    void OnFrame() override { frameDt = engine::Time::deltaTime(); }
};

class FrameTest : public EngineFixture {
protected:
    // The fixture base is built before this member, so the engine is ready when the initialiser
    // calls Make.
    Clock* clock = Make("Clock")->AddComponent<Clock>();
};

// One frame: real duration and time scale go in, physics steps and the frame time seen by the
// frame hook come out.
struct StepCase {
    float realDt;
    float timeScale;
    int physicsSteps;
    float frameDt;
};

class PhysicsSchedule : public FrameTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(PhysicsSchedule, StepsFollowTheScaledFrameTime) {
    const StepCase c = GetParam();
    engine->set_timeScale(c.timeScale);
    Step(1, c.realDt);
    EXPECT_EQ(clock->physicsSteps, c.physicsSteps);
    EXPECT_NEAR(clock->frameDt, c.frameDt, 1e-6f);
    // With no physics step the stored value is still its initial 0, so there is nothing to
    // compare.
    if (c.physicsSteps > 0) {
        EXPECT_FLOAT_EQ(clock->physicsDt, 0.02f) << "inside a physics step the frame time is the fixed step";
    }
    // Unscaled time ignores both scale and cap: the 1.0 s case advances it by 1.0 although the
    // frame hook sees 1/3.
    EXPECT_NEAR(engine->unscaledTime(), c.realDt, 1e-6);
}

// The fixed step is 0.02 s. A frame of 0.05 s holds two and leaves 0.01 s over, and 0.1 s at half
// scale gives the same 0.05 s.
INSTANTIATE_TEST_SUITE_P(Frame, PhysicsSchedule,
                         ::testing::Values(StepCase{0.02f, 1, 1, 0.02f},      // one step
                                           StepCase{0.05f, 1, 2, 0.05f},      // the rest waits
                                           StepCase{0.1f, 0.5f, 2, 0.05f},    // scaled
                                           StepCase{0.1f, 0, 0, 0},           // stopped time: no physics
                                           StepCase{1.0f, 1, 8, 1.0f / 3},    // capped at 1/3 s, at most 8 steps
                                           StepCase{0.01f, 1, 0, 0.01f}));    // too short for a step

TEST_F(FrameTest, CarriesTheRemainderAndDropsTimeBeyondEightSteps) {
    Step(1, 0.03f);  // 1 step, 0.01 left
    Step(1, 0.01f);  // the remainder makes one more
    EXPECT_EQ(clock->physicsSteps, 2);
    Step(1, 1.0f / 3);  // 16 steps worth: 8 run, the rest is dropped
    EXPECT_EQ(clock->physicsSteps, 10);
    // A frame of no length shows whether time was kept back. Had the rest of the 1/3 s been
    // carried over, eight more steps would run here and the count would be 18.
    Step(1, 0.0f);
    EXPECT_EQ(clock->physicsSteps, 10);
}

// A module sees its fixed points in frame order.
class OrderModule : public engine::EngineModule {
public:
    std::vector<std::string>* out;
    explicit OrderModule(std::vector<std::string>* o) : out(o) {}
    void OnPhysicsStep(float) override { out->push_back("physics-module"); }
    void OnInput() override { out->push_back("input"); }
    void OnAnimate(float) override { out->push_back("animate"); }
    void OnRender() override { out->push_back("render"); }
    void OnEndFrame() override { out->push_back("end"); }
};

TEST_F(FrameTest, FrameRunsItsStepsInOrder) {
    engine->AddModule(std::make_unique<OrderModule>(&journal));
    Make("R")->AddComponent<testing_support::LifecycleRecorder>(&journal, "R");
    // Drops the create and activate entries written when the component was added.
    journal.clear();
    // Exactly one fixed step long, so each physics entry appears once.
    Step(1, 0.02f);
    EXPECT_EQ(journal, (std::vector<std::string>{"R.Start", "R.Physics", "physics-module", "input", "R.Frame",
                                                 "animate", "R.Late", "render", "end"}));
}

// Modules that write what happens to them, to see ownership and look-up.
class NamedModule : public engine::EngineModule {
public:
    NamedModule(std::vector<std::string>* out, std::string name) : out(out), name(std::move(name)) {}
    // Writes from the destructor so a test can see when the module is really destroyed. The vector
    // must therefore outlive the module.
    ~NamedModule() override { out->push_back(name + ".gone"); }
    void OnInput() override { out->push_back(name + ".input"); }
    std::vector<std::string>* out;
    std::string name;
};
// A distinct type that is also a NamedModule, to show that the look-up goes by exact type and not
// by base class.
class OtherModule : public NamedModule {
public:
    using NamedModule::NamedModule;
};
// Removes a module from inside a pass.
class RemovingModule : public engine::EngineModule {
public:
    explicit RemovingModule(engine::Engine* e) : engine(e) {}
    void OnInput() override {
        // The pointer is cleared after the removal because the victim is destroyed once the pass
        // ends, and this hook runs again in the next frame.
        if (victim) engine->RemoveModule(victim);
        victim = nullptr;
    }
    engine::Engine* engine;
    engine::EngineModule* victim = nullptr;
};

TEST_F(FrameTest, TheLookUpFindsTheLatestModuleOfItsExactTypeOrNothing) {
    EXPECT_EQ(engine->FindModule<NamedModule>(), nullptr);
    NamedModule* first = engine->AddModule(std::make_unique<NamedModule>(&journal, "first"));
    NamedModule* second = engine->AddModule(std::make_unique<NamedModule>(&journal, "second"));
    OtherModule* other = engine->AddModule(std::make_unique<OtherModule>(&journal, "other"));
    // The other module was added later and derives from this type, yet it is not the answer.
    EXPECT_EQ(engine->FindModule<NamedModule>(), second);
    EXPECT_EQ(engine->FindModule<OtherModule>(), other);
    EXPECT_EQ(engine::Engine::CurrentModule<NamedModule>(), second);
    // Removing the latest brings back the one before; removing both leaves nothing.
    engine->RemoveModule(second);
    // Outside a pass the removal destroys the module at once, with no frame needed.
    EXPECT_EQ(journal, (std::vector<std::string>{"second.gone"}));
    EXPECT_EQ(engine->FindModule<NamedModule>(), first);
    engine->RemoveModule(first);
    EXPECT_EQ(engine->FindModule<NamedModule>(), nullptr);
    EXPECT_EQ(engine->FindModule<OtherModule>(), other);
    // The pointer is stale by now, so a removal may compare it with the modules held but must not
    // follow it.
    engine->RemoveModule(first);  // not there any more: nothing happens
}

// Uses no fixture, because the fixture would bring a running engine with it.
TEST(EngineModules, WithoutARunningEngineTheLookUpIsNull) {
    EXPECT_EQ(engine::Engine::CurrentOrNull(), nullptr);
    EXPECT_EQ(engine::Engine::CurrentModule<NamedModule>(), nullptr);
}

TEST_F(FrameTest, AModuleRemovedDuringAPassRunsNoMoreAndGoesAfterThePass) {
    // Added first so that its input hook runs before the victim's in the same pass.
    auto* remover = engine->AddModule(std::make_unique<RemovingModule>(engine.get()));
    NamedModule* victim = engine->AddModule(std::make_unique<NamedModule>(&journal, "victim"));
    engine->AddModule(std::make_unique<NamedModule>(&journal, "after"));
    remover->victim = victim;
    Step(1);
    // The victim has no input entry, though its turn was still to come. Its destructor runs after
    // the last module's hook, so the pass never walks over a destroyed module.
    EXPECT_EQ(journal, (std::vector<std::string>{"after.input", "victim.gone"}));
    journal.clear();
    Step(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"after.input"}));
}

TEST(EngineModules, TheEngineDestroysItsModulesLastAddedFirst) {
    // Declared outside the block because the modules write to it while the engine is being
    // destroyed.
    std::vector<std::string> out;
    {
        engine::Engine e;
        e.AddModule(std::make_unique<NamedModule>(&out, "a"));
        e.AddModule(std::make_unique<OtherModule>(&out, "b"));
        // The types alternate, so the order is shown to hold across types and not just within one.
        e.AddModule(std::make_unique<NamedModule>(&out, "c"));
    }
    EXPECT_EQ(out, (std::vector<std::string>{"c.gone", "b.gone", "a.gone"}));
}

// A module the engine keeps: it must still be there while the scene is torn down.
class WitnessModule : public engine::EngineModule {
public:
    explicit WitnessModule(bool* alive) : alive(alive) { *alive = true; }
    ~WitnessModule() override { *alive = false; }
    // The flag belongs to the test, so it can still be read once the module is gone.
    bool* alive;
};

class NeedsModule : public engine::Component {
public:
    bool* moduleAlive = nullptr;
    bool* sawModuleAtDestroy = nullptr;
    // Follows both pointers, so a test must set them before the engine goes away.
    void OnDestroy() override { *sawModuleAtDestroy = *moduleAlive; }
};

TEST(EngineModules, ModulesOutliveTheScene) {
    bool alive = false, seen = false;
    {
        engine::Engine e;
        e.AddModule(std::make_unique<WitnessModule>(&alive));
        auto* c = e.CreateObject("A")->AddComponent<NeedsModule>();
        c->moduleAlive = &alive;
        c->sawModuleAtDestroy = &seen;
    }
    // True only if the destroy hook ran while the module still existed. A scene torn down after
    // its modules would leave it false.
    EXPECT_TRUE(seen);
    EXPECT_FALSE(alive);
}

}  // namespace
