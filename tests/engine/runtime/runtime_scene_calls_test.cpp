/*
 * Tests what a scene file can say about layers, masks and button wiring. Some scenes are built
 * from inline JSON, where one value is varied, and the rest come from the Calls fixture, whose
 * buttons are invoked directly in place of a click. Time scale and the quit request are read
 * through static calls, and the removal of an object shows only after a step.
 */
#include "tests/engine/runtime/runtime_fixture.h"

#include "engine/core/error.h"
#include "engine/core/layers.h"
#include "engine/core/time.h"
#include "engine/data/scene_manager.h"
#include "engine/platform/application.h"
#include "engine/ui/button.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace runtime_testing {

// Holds one mask, as a ray cast's owner would.
class MaskProbe : public engine::Component {
public:
    engine::LayerMask mask;
    static void Register(engine::TypeBuilder<MaskProbe>& t) { t.Name("MaskProbe").Field("mask", &MaskProbe::mask); }
};
CROSSWIRE_REGISTER(MaskProbe)

namespace {

using engine::LogLevel;

class RuntimeSceneCallsTest : public RuntimeFixture {
protected:
    std::vector<engine::GameObject*> LoadCalls() { return engine::SceneFile::Load(Fixtures() / "Scenes/Calls.json"); }
};

TEST_F(RuntimeSceneCallsTest, LayersAreReadByTheirPhysicsNames) {
    const auto roots = LoadCalls();
    EXPECT_EQ(Root(roots, "Ground")->layer(), 1);
    EXPECT_EQ(Root(roots, "Tank")->layer(), 3);
    // An unknown name gives -1 here and no error. It is the scene loader that turns it into a
    // failure, as the next test checks.
    EXPECT_EQ(engine::Layers::NameToLayer("Preview"), 6);
    EXPECT_EQ(engine::Layers::NameToLayer("Nowhere"), -1);
}

TEST_F(RuntimeSceneCallsTest, AnUnknownLayerNameIsABrokenFile) {
    // Nested braces become an object when every entry is a pair that starts with a string, and an
    // array otherwise: this is {"objects": [{"name": "A", "layer": "Clouds"}]}.
    const nlohmann::json scene = {{"objects", {{{"name", "A"}, {"layer", "Clouds"}}}}};
    try {
        engine::SceneFile::Build(scene, "inline.json");
        FAIL() << "the unknown layer was accepted";
    } catch (const engine::Error& e) {
        EXPECT_NE(std::string(e.what()).find("no layer is named 'Clouds'"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("inline.json"), std::string::npos) << e.what();
    }
}

TEST_F(RuntimeSceneCallsTest, MasksAreNumbersOrListsOfLayers) {
    struct Case {
        nlohmann::json data;
        uint32_t bits;
    };
    // Bit n stands for layer n: Default, Ground and Enemy set bits 0, 1 and 3, which is 0b1011,
    // and names may be mixed with layer numbers. A bare number is the mask itself, so 6 means bits
    // 1 and 2 and not layer 6, and -1 sets all 32.
    const Case cases[] = {
        {nlohmann::json::array({"Default", "Ground", "Enemy"}), 0b1011u},
        {nlohmann::json::array({"Rocket", 1}), 0b10010u},
        {nlohmann::json::array(), 0u},
        {-1, 0xffffffffu},
        {6, 6u},
    };
    for (const Case& c : cases) {
        const nlohmann::json scene = {{"objects", {{{"name", "A"}, {"components", {{{"type", "MaskProbe"}, {"mask", c.data}}}}}}}};
        const auto roots = engine::SceneFile::Build(scene, "inline.json");
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_EQ(roots[0]->GetComponent<MaskProbe>()->mask.value, c.bits) << c.data.dump();
        // Removed at once, so the next case doesn't build beside this one.
        engine->DestroyImmediate(roots[0]);
    }
    // An unknown name, a fraction, a name outside a list, and layer 40, which has no bit in a
    // 32-bit mask.
    for (const nlohmann::json& bad : {nlohmann::json::array({"Clouds"}), nlohmann::json(0.5), nlohmann::json("Ground"), nlohmann::json::array({40})}) {
        const nlohmann::json scene = {{"objects", {{{"name", "A"}, {"components", {{{"type", "MaskProbe"}, {"mask", bad}}}}}}}};
        EXPECT_THROW(engine::SceneFile::Build(scene, "inline.json"), engine::Error) << bad.dump();
    }
}

TEST_F(RuntimeSceneCallsTest, WiringSwitchesRemovesAndSlowsDown) {
    const auto roots = LoadCalls();
    // One Invoke runs all the calls wired to this button, and the checks below take up their
    // effects one by one.
    Root(roots, "Tank")->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_FALSE(Root(roots, "Panel")->activeSelf());
    EXPECT_TRUE(Root(roots, "Hidden")->activeInHierarchy());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
    // The removal waits for the end of the frame, like every other.
    engine::Ref<engine::GameObject> wreck(Root(roots, "Wreck"));
    // The Ref tests false once its object is destroyed, so it can still be asked after the step,
    // when a raw pointer would dangle.
    EXPECT_TRUE(wreck);
    Step();
    EXPECT_FALSE(wreck);
}

TEST_F(RuntimeSceneCallsTest, QuitIsRequestedFromData) {
    const auto roots = LoadCalls();
    // Cleared first so that a true result can only come from the button, and again at the end so
    // that the request doesn't reach later tests.
    engine::Application::ClearQuit();
    Root(roots, "Quitter")->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(engine::Application::quitRequested());
    engine::Application::ClearQuit();
}

TEST_F(RuntimeSceneCallsTest, LoadingAnIndexOutsideTheBuildListKeepsTheScene) {
    ExpectError("scene build index 7 is outside the build list");
    engine::SceneManager& scenes = *engine::SceneManager::Install(*engine);
    // One entry makes 0 the only valid index, so the 7 in the scene's data lies outside.
    scenes.SetBuildList({"Scenes/Calls"});
    const auto roots = LoadCalls();
    engine::Ref<engine::GameObject> panel(Root(roots, "Panel"));
    Root(roots, "Loader")->GetComponent<engine::Button>()->onClick.Invoke();
    // The refusal is logged with the call and its argument; Invoke itself doesn't throw.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Scene.Load(7)"));
    // Gives a scene change that was wrongly queued the chance to happen before the panel is
    // checked.
    Step();
    EXPECT_TRUE(panel);
}

}  // namespace
}  // namespace runtime_testing
