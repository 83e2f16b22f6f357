#include "tests/game/game_fixture.h"

#include "game/Mediation/analytics.h"
#include "game/Translator/translate_settings.h"
#include "game/TutorialManager/tutorial.h"

#include "engine/core/engine.h"
#include "engine/data/registry.h"
#include "engine/data/scene_file.h"
#include "engine/platform/preference_store.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using Varnelo::TutorialManager::Tutorial;

// Stands in for the game's tutorial checks: answers through the shared record it is handed.
class ScriptedCheck : public engine::Component {
public:
    bool answer = false;
    void Answer(BoolReference& result) { result.value = answer; }

    static void Register(engine::TypeBuilder<ScriptedCheck>& t) {
        t.Name("ScriptedCheck").Field("answer", &ScriptedCheck::answer).EntryPoint("Answer", &ScriptedCheck::Answer);
    }
};
CROSSWIRE_REGISTER(ScriptedCheck)

class WiringTest : public game_testing::GameFixture {};

// The services answer the way scenes wire them: a tutorial whose check and end are listeners in
// data, a language button on the translation asset, a settings slider on a static setter.
TEST_F(WiringTest, ScenesDriveTheServicesByName) {
    const auto scene = nlohmann::json::parse(R"({"objects": [
        {"name": "Checks", "components": [{"type": "ScriptedCheck", "answer": true}]},
        {"name": "Tutorial", "components": [{"type": "Tutorial",
            "tutorialEnded": [{"static": "Analytics", "call": "SendMessage", "value": "tutorial_done"}],
            "steps": [{"name": "first", "checkDelay": 0,
                       "onEnd": [{"asset": "TranslateSettings", "call": "SwitchLanguage", "value": 1}],
                       "checkFunction": {"function": [
                           {"target": "/Checks", "component": "ScriptedCheck", "call": "Answer", "raised": true}]}}]}]}
    ]})");
    auto roots = engine::SceneFile::Build(scene, "wiring");
    ASSERT_EQ(roots.size(), 2u);
    engine::Ref<engine::GameObject> tutorial(roots[1]);

    Step();
    EXPECT_TRUE(Tutorial::isComplete());
    EXPECT_EQ(engine::PreferenceStore::Main().GetInt("tutorial_done"), 1);
    EXPECT_EQ(Varnelo::Translator::TranslateSettings::Load()->SelectedLanguage(), "English");
    Step();
    EXPECT_FALSE(tutorial);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

}  // namespace
