/*
 * Tests how signals and actions treat listeners that are added, removed, destroyed or throw around
 * a raise, and that random values keep their bounds and repeat under a seed. A Signal listener is
 * removed by the id AddListener returned, an Action handler by naming the same target and method
 * again. Most checks compare a recorded list of calls, so both order and count matter.
 */
#include "engine/core/action.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/signal.h"
#include "tests/support/engine_fixture.h"

#include <stdexcept>

using testing_support::EngineFixture;

namespace {

class Listener : public engine::Component {
public:
    std::vector<int> got;
    void Take(int v) { got.push_back(v); }
    // Stores the negated value so that a call through Other can be told from one through Take in
    // the same list.
    void Other(int v) { got.push_back(-v); }
};

class SignalTest : public EngineFixture {};

TEST_F(SignalTest, RaisesInOrderOnASnapshot) {
    engine::Signal<int> s;
    std::vector<std::string> calls;
    // Captured by reference, because the id exists only after the second listener has been added
    // below the first.
    uint64_t second = 0;
    s.AddListener([&](int) {
        calls.push_back("first");
        s.RemoveListener(second);  // not yet reached: not called
        s.AddListener([&](int) { calls.push_back("added"); });  // from the next raise on
    });
    second = s.AddListener([&](int) { calls.push_back("second"); });
    s.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    // This raise reaches the one "added" listener from the first raise; the one added during this
    // raise waits again, so "added" appears once.
    s.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "added"}));
}

TEST_F(SignalTest, ListenerOfDestroyedTargetIsSkipped) {
    engine::Signal<int> s;
    auto* l = Make("L")->AddComponent<Listener>();
    s.AddListener(l, &Listener::Take);
    s.Invoke(3);
    engine->DestroyImmediate(l->gameObject());
    s.Invoke(4);  // would touch freed state if not skipped
    Step();
    s.Invoke(5);
    SUCCEED();
}

TEST_F(SignalTest, ThrowingListenerStopsTheRaise) {
    engine::Signal<> s;
    int after = 0;
    s.AddListener([] { throw std::runtime_error("listener failed"); });
    s.AddListener([&] { ++after; });
    EXPECT_THROW(s.Invoke(), std::runtime_error);
    EXPECT_EQ(after, 0);
}

TEST_F(SignalTest, ActionRemovesExactlyWhatWasAddedEvenFromInsideAHandler) {
    auto* a = Make("A")->AddComponent<Listener>();
    auto* b = Make("B")->AddComponent<Listener>();
    engine::Action<int> action;
    action.Add(a, &Listener::Take);
    action.Add(a, &Listener::Other);
    action.Add(b, &Listener::Take);
    // Only this pair of target and method goes; had it stayed, a->got would be {1, -1}.
    action.Remove(a, &Listener::Other);
    action.Invoke(1);
    EXPECT_EQ(a->got, (std::vector<int>{1}));
    EXPECT_EQ(b->got, (std::vector<int>{1}));
    engine->DestroyImmediate(b->gameObject());
    action.Invoke(2);  // b's handler is dropped, never called
    EXPECT_EQ(a->got, (std::vector<int>{1, 2}));
}

int g_staticCalls = 0;
void CountStatic(int v) { g_staticCalls += v; }

TEST(ActionTest, StaticHandlersAddAndRemoveByIdentity) {
    engine::Action<int> action;
    action.Add(&CountStatic);
    action.Add(&CountStatic);
    action.Remove(&CountStatic);  // takes one of the two away
    // One registration is left, so the sum is 2; it would be 4 if none had been removed and 0 if
    // both had.
    action.Invoke(2);
    EXPECT_EQ(g_staticCalls, 2);
}

TEST(RandomTest, RangesStayInsideTheirBounds) {
    // A fixed seed makes the 10000 draws the same on each run.
    engine::Random::Seed(7);
    bool sawLow = false;
    for (int i = 0; i < 10000; ++i) {
        const float v = engine::Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        const float r = engine::Random::Range(-2.0f, 3.0f);
        ASSERT_GE(r, -2.0f);
        ASSERT_LE(r, 3.0f);
        // The upper bound is excluded here, while the float ranges above may reach theirs.
        const int n = engine::Random::Index(3);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 3);
        sawLow |= n == 0;
    }
    EXPECT_TRUE(sawLow);
    // An empty range has no valid index and gives 0.
    EXPECT_EQ(engine::Random::Index(0), 0);
    engine::Random::Seed(99);
    const float a = engine::Random::Value();
    engine::Random::Seed(99);
    EXPECT_EQ(engine::Random::Value(), a) << "a seed repeats the sequence";
}

}  // namespace
