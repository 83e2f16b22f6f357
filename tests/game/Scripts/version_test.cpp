/*
 * Runs two scene checks: a version string has to reach a translated label and survive language
 * switches, and a canvas lookup has to climb the parents, with its result then read by another
 * component at creation. Where a component needs others or a field in place first, its object is
 * made inactive, wired up and then switched on.
 */
#include "tests/game/game_fixture.h"

#include "game/Scripts/version.h"
#include "game/Translator/translate_settings.h"
#include "game/Translator/translated_text.h"
#include "game/canvas_expert.h"
#include "game/script_one.h"

#include "engine/core/game_object.h"
#include "engine/platform/application.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"

#include <gtest/gtest.h>

namespace {

using Varnelo::Translator::TranslateSettings;
using Varnelo::Translator::TranslatedText;

class VersionTest : public game_testing::GameFixture {
protected:
    VersionTest() { engine::Runtime::RegisterEngineTypes(); }
    ~VersionTest() override { engine::Application::SetVersion(_old); }

    // Read before the constructor body and the test run, so it holds the version from before
    // SetVersion, and the destructor can put that back.
    std::string _old = engine::Application::version();
};

TEST_F(VersionTest, TheVersionGoesIntoPlaceholderZeroAndStaysAcrossLanguages) {
    engine::Application::SetVersion("1.4.2");
    engine::GameObject* o = MakeInactive("Version");
    auto* label = o->AddComponent<engine::Label>();
    o->AddComponent<TranslatedText>()->id = "Count";
    o->AddComponent<Version>();
    o->SetActive(true);
    Step();
    EXPECT_EQ(label->text(), "Осталось 1.4.2");
    // No Step follows, so the new text must be readable as soon as the switch returns.
    TranslateSettings::Load()->SwitchLanguage(1);
    EXPECT_EQ(label->text(), "Left: 1.4.2");
    TranslateSettings::Load()->SwitchLanguage(2);
    EXPECT_EQ(label->text(), "Kalan: 1.4.2");
}

TEST_F(VersionTest, TheCanvasExpertFindsTheNearestCanvasOrKeepsTheOneSet) {
    engine::GameObject* root = Make("Root");
    auto* outer = root->AddComponent<engine::Canvas>();
    engine::GameObject* inner = Make("Inner", root);
    auto* innerCanvas = inner->AddComponent<engine::Canvas>();
    engine::GameObject* leaf = Make("Leaf", inner);
    auto* expert = leaf->AddComponent<CanvasExpert>();
    EXPECT_EQ(expert->canvas(), innerCanvas);
    auto* set = Make("Other")->AddComponent<CanvasExpert>();
    set->set_canvas(outer);
    EXPECT_EQ(set->canvas(), outer);
    EXPECT_EQ(Make("Alone")->AddComponent<CanvasExpert>()->canvas(), nullptr);

    // ScriptOne tells at its creation whether that canvas is on.
    innerCanvas->set_enabled(false);
    engine::GameObject* diag = MakeInactive("Diagnostic");
    // Set while the object is still inactive, because ScriptOne reads it at creation.
    diag->AddComponent<ScriptOne>()->canvasExpert = expert;
    diag->SetActive(true);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "False"));
}

}  // namespace
