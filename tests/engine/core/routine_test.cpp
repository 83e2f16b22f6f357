/*
 * Runs coroutines on a host component and checks when they resume by the marks they leave in its
 * list. Starting a routine runs it up to its first wait; after that, engine steps resume it when
 * the wait is over. Further tests end routines by stopping them, by deactivating or destroying the
 * object, or by an exception, and the engine's routine count shows that nothing is left behind.
 */
#include "engine/core/engine.h"
#include "engine/core/routine.h"
#include "tests/support/engine_fixture.h"

#include <stdexcept>

using engine::NextFrame;
using engine::Routine;
using engine::WaitRealSeconds;
using engine::WaitSeconds;
using testing_support::EngineFixture;

namespace {

class Host : public engine::Component {
public:
    std::vector<std::string> marks;

    // A negative wait selects NextFrame, which leaves zero free to test WaitSeconds. The strings
    // are taken by value because a coroutine keeps copies of its parameters across a wait, whereas
    // references to the caller's temporaries would dangle.
    Routine Mark(std::string first, std::string second, float wait) {
        marks.push_back(first);
        if (wait < 0) co_await NextFrame();
        else co_await WaitSeconds(wait);
        marks.push_back(second);
    }
    Routine MarkReal(float wait) {
        co_await WaitRealSeconds(wait);
        marks.push_back("real");
    }
    // Has no end of its own, so it goes away only when something outside ends it.
    Routine Forever() {
        for (;;) {
            co_await NextFrame();
            marks.push_back("tick");
        }
    }
    Routine Inner() {
        marks.push_back("inner-start");
        co_await NextFrame();
        marks.push_back("inner-end");
    }
    Routine Outer() {
        co_await Inner();
        marks.push_back("outer-end");
    }
    Routine Throws() {
        co_await NextFrame();
        throw std::runtime_error("routine failed on purpose");
    }
};

class RoutineTest : public EngineFixture {
protected:
    Host* host = Make("Host")->AddComponent<Host>();
    // Refers into the host, so it must not be read once the host is destroyed.
    std::vector<std::string>& marks = host->marks;
};

TEST_F(RoutineTest, RunsAtOnceUpToTheFirstWait) {
    host->StartRoutine(host->Mark("a", "b", -1));
    EXPECT_EQ(marks, (std::vector<std::string>{"a"}));
}

TEST_F(RoutineTest, ZeroWaitAndNextFrameResumeNextFrame) {
    host->StartRoutine(host->Mark("a", "b", 0));
    host->StartRoutine(host->Mark("c", "d", -1));
    Step();
    // Both resume in the same frame, in the order they were started.
    EXPECT_EQ(marks, (std::vector<std::string>{"a", "c", "b", "d"}));
}

TEST_F(RoutineTest, RoutineStartedDuringAFrameWaitsAtLeastOneFrame) {
    Step();
    // Far shorter than a frame, yet the second mark has to wait for the next step.
    host->StartRoutine(host->Mark("a", "b", 0.001f));
    Step();
    EXPECT_EQ(marks.size(), 2u);
}

TEST_F(RoutineTest, ScaledWaitFreezesAtTimeScaleZeroWhileRealWaitGoesOn) {
    host->StartRoutine(host->Mark("scaled", "scaled-done", 0.5f));
    host->StartRoutine(host->MarkReal(0.5f));
    // At scale 0 only the real-time wait runs out. The scaled one then needs 0.5 s of its own: 0.4
    // is too little, and 0.15 more makes 0.55.
    engine->set_timeScale(0);
    StepSeconds(1.0f);
    EXPECT_EQ(marks, (std::vector<std::string>{"scaled", "real"}));
    engine->set_timeScale(1);
    StepSeconds(0.4f);
    EXPECT_EQ(marks.size(), 2u);
    StepSeconds(0.15f);
    EXPECT_EQ(marks.back(), "scaled-done");
}

TEST_F(RoutineTest, WaitEndsInFirstFrameWhoseTimeReachesIt) {
    // Five frames give 0.083 s and the sixth reaches 0.1, so rounding must not push the end into a
    // seventh.
    host->StartRoutine(host->Mark("a", "b", 0.1f));
    // 0.1 s at 1/60 s per frame: due in the sixth frame.
    Step(5);
    EXPECT_EQ(marks.size(), 1u);
    Step();
    EXPECT_EQ(marks.size(), 2u);
}

TEST_F(RoutineTest, DeactivatingTheObjectEndsItsRoutinesDisablingDoesNot) {
    host->StartRoutine(host->Forever());
    Step();
    host->set_enabled(false);
    Step();
    EXPECT_EQ(marks.size(), 2u) << "a disabled component's routine goes on";
    host->set_enabled(true);
    // Off and on again with no frame between, so the routine has to end in the deactivation
    // itself.
    host->gameObject()->SetActive(false);
    host->gameObject()->SetActive(true);
    Step(3);
    EXPECT_EQ(marks.size(), 2u) << "deactivation ends the routine for good";
    EXPECT_EQ(engine->routineCount(), 0u);
}

TEST_F(RoutineTest, DestroyingTheObjectEndsItsRoutines) {
    host->StartRoutine(host->Forever());
    engine->Destroy(host->gameObject());
    Step();  // still alive during this frame
    Step(2);
    EXPECT_EQ(engine->routineCount(), 0u);
}

TEST_F(RoutineTest, StopRoutineAndStopAllRoutines) {
    auto a = host->StartRoutine(host->Forever());
    host->StartRoutine(host->Mark("x", "y", -1));
    // Stopped before its first resume, so it leaves no tick among the marks.
    host->StopRoutine(a);
    Step();
    EXPECT_EQ(marks, (std::vector<std::string>{"x", "y"}));
    host->StartRoutine(host->Forever());
    host->StartRoutine(host->Forever());
    host->StopAllRoutines();
    Step(2);
    EXPECT_EQ(marks.size(), 2u);
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEndFirst) {
    host->StartRoutine(host->Outer());
    EXPECT_EQ(marks, (std::vector<std::string>{"inner-start"}));
    Step();
    // The outer routine goes on in the very frame in which the inner one ends, not one frame
    // later.
    EXPECT_EQ(marks, (std::vector<std::string>{"inner-start", "inner-end", "outer-end"}));
}

TEST_F(RoutineTest, RoutineOnInactiveObjectRunsToFirstWaitAndContinuesAfterActivation) {
    engine::GameObject* copy = Make("Copy", nullptr, false);
    auto* h = copy->AddComponent<Host>();
    h->StartRoutine(h->Mark("a", "b", -1));
    // The wait is held, not dropped, while the object is inactive, and one frame after activation
    // is enough.
    Step(3);
    EXPECT_EQ(h->marks.size(), 1u);
    copy->SetActive(true);
    Step();
    EXPECT_EQ(h->marks.size(), 2u);
}

TEST_F(RoutineTest, ExceptionInRoutineIsLoggedAndFrameGoesOn) {
    ExpectError("routine failed on purpose");
    host->StartRoutine(host->Throws());
    // Started after the throwing routine, so its second mark shows that later routines are still
    // resumed in that frame.
    host->StartRoutine(host->Mark("a", "b", -1));
    Step();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "routine failed on purpose"));
    EXPECT_EQ(marks.back(), "b");
    EXPECT_EQ(engine->routineCount(), 0u);
}

}  // namespace
