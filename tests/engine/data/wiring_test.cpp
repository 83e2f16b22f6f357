/*
 * Checks how events and named calls reach component methods, static functions and assets. A scene
 * is built from JSON whose "onSpeed" list wires listeners, and the test raises the signal and
 * reads the results from Journal(), Stats::total and the Tuning asset. Other tests call entry
 * points by name with text arguments, look up inherited members through type reflection, and
 * convert floats to ints. The journal and the static total are shared by the tests, so the fixture
 * resets both before each one.
 */
#include "engine/data/entry_calls.h"
#include "engine/data/registry.h"
#include "engine/data/scene_file.h"
#include "tests/engine/data/data_test_types.h"
#include "tests/support/engine_fixture.h"
#include "engine/data/json.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <optional>

namespace {

using engine::GameObject;
using engine::Json;
using namespace datatest;

class WiringTest : public testing_support::EngineFixture {
protected:
    WiringTest() {
        engine::Assets::SetRoots({Fixtures()});
        Journal().clear();
        Stats::total = 0;
    }
};

TEST_F(WiringTest, SignalCallsCodeAndWiredListenersInOrderWithRaisedAndFixedArguments) {
    // "raised": true passes on the signal's own argument, "value" passes the fixed one written
    // here, and Ping and Boost get neither. The targets are a component found by object path, a
    // static function and an asset.
    const Json scene = Json::parse(R"({"objects": [
        {"name": "Car", "components": [{"type": "Vehicle", "onSpeed": [
            {"target": "/Dash", "component": "Receiver", "call": "SetFloat", "raised": true},
            {"target": "/Dash", "component": "Receiver", "call": "SetFloat", "value": 2.5},
            {"target": "/Dash", "component": "Receiver", "call": "Say", "value": "vroom"},
            {"target": "/Dash", "component": "Receiver", "call": "Ping"},
            {"static": "Stats", "call": "Count", "raised": true},
            {"asset": "Tuning", "call": "Boost"}]}]},
        {"name": "Dash", "components": [{"type": "Receiver", "label": "dash"}]}]})");
    auto roots = engine::SceneFile::Build(scene, "wired.json");
    auto* v = roots[0]->GetComponent<Vehicle>();
    // Added after Build has wired the JSON listeners, so its entry comes last in the journal.
    v->onSpeed.AddListener([](float s) { Journal().push_back("code " + std::to_string(static_cast<int>(s))); });
    auto tuning = engine::Assets::Load<Tuning>("Tuning");

    v->onSpeed(7.0f);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"dash.SetFloat 7.00", "dash.SetFloat 2.50", "dash.Say vroom", "dash.Ping",
                                                   "code 7"}));
    // The static listener received the raised 7, so the total goes from 0 to 7; the next raise of
    // 1 makes it 8.
    EXPECT_EQ(Stats::total, 7);
    EXPECT_EQ(tuning->boosts, 1);

    // A destroyed target is skipped; the others still run.
    engine::DestroyImmediate(roots[1]);
    Journal().clear();
    v->onSpeed(1.0f);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"code 1"}));
    EXPECT_EQ(Stats::total, 8);

    // A destroyed asset is skipped too (the listener keeps the instance it was wired to).
    tuning->Destroy();
    v->onSpeed(1.0f);
    // The first two raises took boosts to 1 and then 2; the third, after Destroy, must leave it
    // there.
    EXPECT_EQ(tuning->boosts, 2);
}

TEST_F(WiringTest, CallEntryPointWithAndWithoutTextArgument) {
    // These messages belong to the failing calls further down and have to be announced before
    // those calls are made.
    ExpectError("has an entry point 'Explode'");
    ExpectError("cannot take the argument \"lots\"");
    ExpectError("has an entry point 'SetFloat'");
    ExpectError("no static entry point 'Stats.Reset'");
    GameObject* o = Make("Animated");
    auto* a = o->AddComponent<Receiver>();
    a->label = "a";
    auto* b = o->AddComponent<Receiver>();
    b->label = "b";
    o->AddComponent<Tracer>();

    // The result counts the components that took the call: both Receivers do, while the Tracer has
    // no such entry point and is passed over without an error.
    EXPECT_EQ(engine::CallEntryPoint(*o, "Ping"), 2);
    EXPECT_EQ(engine::CallEntryPoint(*o, "SetFloat", "2.5"), 2);
    EXPECT_FLOAT_EQ(a->lastFloat, 2.5f);
    EXPECT_FLOAT_EQ(b->lastFloat, 2.5f);
    EXPECT_EQ(engine::CallEntryPoint(*o, "Say", "hello"), 2);
    EXPECT_EQ(b->lastText, "hello");
    // Without text a parameter gets its zero value.
    EXPECT_EQ(engine::CallEntryPoint(*o, "SetFloat"), 2);
    EXPECT_FLOAT_EQ(a->lastFloat, 0);
    // Four successful calls so far, each reaching two Receivers, make the 8.
    EXPECT_EQ(Journal().size(), 2u + 8u);  // the tracer's creation, then the calls
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);

    EXPECT_EQ(engine::CallEntryPoint(*o, "Explode"), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'Animated'"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'Explode'"));
    // Emptied so that the next check can only be met by a message from the "lots" call.
    log.Clear();
    // Text that is not a number is refused, so no component counts as called and the result is 0.
    EXPECT_EQ(engine::CallEntryPoint(*o, "SetFloat", "lots"), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "SetFloat"));

    EXPECT_TRUE(engine::CallStatic("Stats.Count", "4"));
    EXPECT_EQ(Stats::total, 4);
    EXPECT_FALSE(engine::CallStatic("Stats.Reset"));
}

TEST_F(WiringTest, BaseFieldsAndEntryPointsReachSubclasses) {
    const engine::TypeReflection* truck = engine::FindType("Truck");
    ASSERT_NE(truck, nullptr);
    EXPECT_NE(truck->FindField("speed"), nullptr);
    EXPECT_NE(truck->FindField("load"), nullptr);
    EXPECT_NE(truck->FindEntry("set_heading"), nullptr);
    // Comparing addresses requires one shared reflection object per type, not equal copies.
    EXPECT_EQ(engine::TypeOf<Truck>().base, &engine::TypeOf<Vehicle>());
    EXPECT_EQ(engine::TypeOf<Truck>().name, "Truck");
}

// Game logic follows from where a type is declared: registered or not, and whatever its
// registration says, a type outside namespace engine is game logic and an engine type is not.
TEST_F(WiringTest, GameLogicIsEveryTypeOutsideTheEngine) {
    EXPECT_TRUE(engine::TypeOf<Truck>().gameLogic);
    EXPECT_TRUE(engine::TypeOf<Tracer>().gameLogic);
    EXPECT_TRUE(engine::TypeOf<testing_support::LifecycleRecorder>().gameLogic);
    EXPECT_FALSE(engine::TypeOf<engine::Transform>().gameLogic);
    EXPECT_FALSE(engine::TypeOf<engine::Component>().gameLogic);
}

}  // namespace

namespace {

// A float raised into an int entry point: values no int holds are refused, never cast.
TEST(ArgConversion, FloatsBecomeIntsOnlyWhenTheyFit) {
    // Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2. The bounds are uneven:
    // -2147483648 is exactly INT32_MIN and fits, but 2147483648 is one past INT32_MAX. INT32_MAX
    // itself has no exact float and rounds up to 2147483648, so a plain "<= INT32_MAX" check done
    // in float would let that value through.
    const std::pair<float, std::optional<int>> cases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {-2147483648.0f, INT32_MIN},
        {2147483648.0f, std::nullopt},
        {1e30f, std::nullopt},
        {-1e30f, std::nullopt},
        {std::numeric_limits<float>::infinity(), std::nullopt},
        {std::numeric_limits<float>::quiet_NaN(), std::nullopt},
    };
    for (const auto& [raised, expected] : cases) EXPECT_EQ(engine::ArgAsInt(engine::ArgValue(raised)), expected) << raised;
}

}  // namespace
