#include "tests/game/battlefield_fixture.h"

#include "game/Scripts/UI/hud_editor.h"
#include "game/Scripts/UI/hud_layout.h"
#include "game/SceneLoader/scene_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/platform/preference_store.h"
#include "engine/ui/input_simulator.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using engine::InputSimulator;
using engine::UIRect;
using engine::Vec2;

constexpr const char* kEdit = "SettingsPanel/Window/Right/HudLayout/Edit";

class HudEditorTest : public game_testing::BattlefieldFixture {
protected:
    engine::RectTransform* Rect(const std::string& path) const {
        engine::GameObject* o = At(path);
        return o ? o->GetComponent<engine::RectTransform>() : nullptr;
    }
    UIRect Screen(const std::string& path) const { return Rect(path)->screenRect(); }
    HudEditor* Editor() const { return At("HudEditor")->GetComponent<HudEditor>(); }
    HudLayout* Layout() const { return At("HUD")->GetComponent<HudLayout>(); }
    // Whether every enemy counter's text keeps to that edge of its box.
    bool CountersKeepTo(engine::HorizontalAlignment edge) const {
        const std::vector<engine::Label*> labels = At("HUD/Counters")->GetComponentsInChildren<engine::Label>(true);
        EXPECT_FALSE(labels.empty());
        for (const engine::Label* l : labels)
            if (l->horizontalAlignment != edge) return false;
        return true;
    }

    // A finger down at a point, along by `by` in a few steps, and up.
    void Drag(Vec2 from, Vec2 by) {
        InputSimulator::PointerDown(2, from);
        Step();
        constexpr int kSteps = 4;
        for (int i = 1; i <= kSteps; ++i) {
            InputSimulator::PointerMove(2, from + by * (static_cast<float>(i) / kSteps));
            Step();
        }
        InputSimulator::PointerUp(2, from + by);
        Step();
    }
    // Into the editor the way a player goes: pause, settings, arrange.
    void OpenEditor() {
        Tap("PauseMenu/PauseButton");
        Tap("PauseMenu/Panel/Settings");
        Tap(kEdit);
        ASSERT_TRUE(Editor()->isOpen());
    }

    // Every control the layout moves, by name, as the screen shows it.
    std::map<std::string, UIRect> Controls() const {
        std::map<std::string, UIRect> out;
        for (const auto& c : Layout()->controls) out[c->gameObject()->name] = c->screenRect();
        return out;
    }
};

void ExpectRect(const UIRect& got, const UIRect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.width, want.width, 0.01f) << what;
    EXPECT_NEAR(got.height, want.height, 0.01f) << what;
}

UIRect Moved(UIRect r, Vec2 by) { return {r.x + by.x, r.y + by.y, r.width, r.height}; }

TEST_F(HudEditorTest, TheSettingsScreenOpensTheEditorOverTheStoppedBattlefield) {
    const std::map<std::string, UIRect> defaults = Controls();
    ASSERT_EQ(defaults.count("Fire"), 1u);
    OpenEditor();
    EXPECT_TRUE(At("HudEditor/Overlay")->activeSelf());
    EXPECT_FALSE(At("SettingsPanel")->activeSelf());
    EXPECT_FALSE(At("PauseMenu/Panel")->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    // Nothing is picked yet; a press on a control picks it and frames it.
    EXPECT_FALSE(At("HudEditor/Overlay/Selection")->activeSelf());
    InputSimulator::Tap(2, defaults.at("Use").center());
    Step(2);
    ASSERT_EQ(Editor()->selected(), Rect("HUD/Use"));
    EXPECT_TRUE(At("HudEditor/Overlay/Selection")->activeSelf());
    ExpectRect(Screen("HudEditor/Overlay/Selection"), defaults.at("Use"), "the frame sits on the control");
    // A press where no control is lets go of it.
    InputSimulator::Tap(2, {10, 540});
    Step(2);
    EXPECT_EQ(Editor()->selected(), nullptr);
    EXPECT_FALSE(At("HudEditor/Overlay/Selection")->activeSelf());

    Tap("HudEditor/Overlay/Toolbar/Done");
    EXPECT_FALSE(Editor()->isOpen());
    EXPECT_FALSE(At("HudEditor/Overlay")->activeSelf());
    EXPECT_TRUE(At("PauseMenu/Panel")->activeSelf()) << "back where the player came from";
    // Nothing was moved, so nothing was kept.
    EXPECT_FALSE(engine::PreferenceStore::Main().HasKey("hudLayout"));
}

// The menu's settings screen has the same button: it takes the player to the battlefield with
// the editor open over it, the clock stopped, and "Done" leaves them at the pause menu.
TEST_F(HudEditorTest, FromTheMenuTheEditorOpensOnTheBattlefield) {
    engine::SceneManager::LoadSceneNow(0);
    Step(2);
    Tap("Menu/Settings");
    Tap(kEdit);
    for (int i = 0; i < 600 && Varnelo::SceneLoader::SceneManager::GetActiveScene().buildIndex != kBattlefield; ++i) Step();
    Step(2);
    ASSERT_EQ(Varnelo::SceneLoader::SceneManager::GetActiveScene().buildIndex, kBattlefield);
    ASSERT_TRUE(Editor()->isOpen());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    Tap("HudEditor/Overlay/Toolbar/Done");
    EXPECT_TRUE(At("PauseMenu/Panel")->activeSelf());
    // Once only: the next battlefield starts without it.
    RestartGame();
    EXPECT_FALSE(Editor()->isOpen());
}

TEST_F(HudEditorTest, AMovedButtonIsStillThereAfterARestart) {
    const std::map<std::string, UIRect> defaults = Controls();
    OpenEditor();
    const Vec2 by{-600, 180};
    Drag(defaults.at("Fire").center(), by);
    ExpectRect(Screen("HUD/Fire"), Moved(defaults.at("Fire"), by), "moved with the finger");
    // The stick's handle hangs below it and goes with it, as any child of a control does.
    const UIRect handle = Screen("HUD/Move/Handle");
    Drag(defaults.at("Move").center(), {300, 100});
    ExpectRect(Screen("HUD/Move/Handle"), Moved(handle, {300, 100}), "the stick's child");
    // A drag past the edge stops at it.
    Drag(Screen("HUD/Exit").center(), {500, 0});
    EXPECT_NEAR(Screen("HUD/Exit").x + Screen("HUD/Exit").width, kScreen.x, 0.01f);
    Tap("HudEditor/Overlay/Toolbar/Done");
    const std::map<std::string, UIRect> edited = Controls();

    RestartGame();
    for (const auto& [name, rect] : Controls()) ExpectRect(rect, edited.at(name), name + " after the restart");
    EXPECT_FALSE(Editor()->isOpen()) << "the editor only opens when asked";
}

TEST_F(HudEditorTest, TheCornerHandleResizesAndRoundControlsStayRound) {
    const std::map<std::string, UIRect> defaults = Controls();
    OpenEditor();
    const UIRect fire = defaults.at("Fire");
    InputSimulator::Tap(2, fire.center());
    Step(2);
    Drag(Screen("HudEditor/Overlay/Selection/Handle").center(), {60, 20});
    const UIRect grown = Screen("HUD/Fire");
    EXPECT_NEAR(grown.width, fire.width + 40, 0.01f);
    EXPECT_NEAR(grown.height, fire.height + 40, 0.01f) << "round: both sides by the mean";
    EXPECT_NEAR(grown.x, fire.x, 0.01f) << "the bottom left corner stays";
    EXPECT_NEAR(grown.y, fire.y, 0.01f);
    // The look area is no circle: it takes each side as dragged, and never less than a finger.
    InputSimulator::Tap(2, {defaults.at("DragArea").x + 100, 700});
    Step(2);
    ASSERT_EQ(Editor()->selected(), Rect("HUD/DragArea"));
    Drag(Screen("HudEditor/Overlay/Selection/Handle").center(), {-5000, -300});
    const UIRect look = Screen("HUD/DragArea");
    EXPECT_NEAR(look.width, HudPlacement::kMinSize, 0.01f);
    EXPECT_NEAR(look.height, defaults.at("DragArea").height - 300, 0.01f);
    EXPECT_NEAR(look.x, defaults.at("DragArea").x, 0.01f);
}

TEST_F(HudEditorTest, TheLeftHandedPresetMirrorsEveryControlAndResetBringsThemBack) {
    const std::map<std::string, UIRect> defaults = Controls();
    ASSERT_GE(defaults.size(), 6u);
    OpenEditor();
    // Something moved first: the preset mirrors the layout as the player left it, the moved
    // control included, and a second press mirrors it back.
    Drag(defaults.at("Take").center(), {-200, -50});
    const std::map<std::string, UIRect> edited = Controls();
    ASSERT_NE(edited.at("Take").x, defaults.at("Take").x) << "the drag moved the control";
    Tap("HudEditor/Overlay/Toolbar/LeftHanded");
    for (const auto& [name, rect] : Controls()) {
        const UIRect e = edited.at(name);
        ExpectRect(rect, {kScreen.x - e.x - e.width, e.y, e.width, e.height}, name + " mirrored");
    }
    Tap("HudEditor/Overlay/Toolbar/LeftHanded");
    for (const auto& [name, rect] : Controls()) ExpectRect(rect, edited.at(name), name + " mirrored back");
    Tap("HudEditor/Overlay/Toolbar/LeftHanded");
    // The rest of the preset's checks are for the layout as the scene has it.
    Tap("HudEditor/Overlay/Toolbar/Reset");
    Tap("HudEditor/Overlay/Toolbar/LeftHanded");
    for (const auto& [name, rect] : Controls()) {
        const UIRect d = defaults.at(name);
        ExpectRect(rect, {kScreen.x - d.x - d.width, d.y, d.width, d.height}, name + " mirrored from the defaults");
    }
    EXPECT_GT(Screen("HUD/Move").center().x, kScreen.x / 2) << "the stick goes to the right hand";
    EXPECT_TRUE(CountersKeepTo(engine::HorizontalAlignment::Right)) << "the counters' text by the right edge too";
    Tap("HudEditor/Overlay/Toolbar/Done");
    RestartGame();
    for (const auto& [name, rect] : Controls()) {
        const UIRect d = defaults.at(name);
        ExpectRect(rect, {kScreen.x - d.x - d.width, d.y, d.width, d.height}, name + " mirrored after a restart");
    }
    EXPECT_TRUE(CountersKeepTo(engine::HorizontalAlignment::Right)) << "after a restart";

    OpenEditor();
    Tap("HudEditor/Overlay/Toolbar/Reset");
    for (const auto& [name, rect] : Controls()) ExpectRect(rect, defaults.at(name), name + " reset");
    EXPECT_TRUE(CountersKeepTo(engine::HorizontalAlignment::Left)) << "reset";
    EXPECT_FALSE(engine::PreferenceStore::Main().HasKey("hudLayout"));
    RestartGame();
    for (const auto& [name, rect] : Controls()) ExpectRect(rect, defaults.at(name), name + " reset after a restart");
    EXPECT_TRUE(CountersKeepTo(engine::HorizontalAlignment::Left)) << "reset, after a restart";
}

TEST_F(HudEditorTest, ADamagedStoredLayoutLeavesTheDamagedControlsAtTheirDefaults) {
    const std::map<std::string, UIRect> defaults = Controls();
    const std::string fireMoved = "Fire=1,0,1,0,0.5,0.5,-700,300,190,190";
    const UIRect fireThere{1920 - 700 - 95, 300 - 95, 190, 190};
    struct Case {
        const char* name;
        std::string stored;
        std::string warning;  // empty: none
        std::map<std::string, UIRect> moved;  // the rest at their defaults
    };
    const Case cases[] = {
        {"good", "1;" + fireMoved, "", {{"Fire", fireThere}}},
        {"not a layout", "garbage", "(layout)", {}},
        {"from another version", "9;" + fireMoved, "(layout)", {}},
        {"one entry torn", "1;" + fireMoved + ";Use=1,0,1", "of Use are", {{"Fire", fireThere}}},
        {"one off the screen", "1;" + fireMoved + ";Exit=1,1,1,1,0.5,0.5,900,-140,130,130", "of Exit are", {{"Fire", fireThere}}},
        {"one not a number", "1;Take=1,0,1,0,0.5,0.5,nan,400,150,150;" + fireMoved, "of Take are", {{"Fire", fireThere}}},
        {"anchors outside the screen", "1;Use=3,0,3,0,0.5,0.5,-430,190,150,150", "of Use are", {}},
        {"partly off: pulled back", "1;Fire=1,0,1,0,0.5,0.5,-20,250,190,190", "", {{"Fire", {1920 - 190, 155, 190, 190}}}},
        {"unknown control: ignored", "1;Radar=0,0,0,0,0.5,0.5,100,100,100,100;" + fireMoved, "", {{"Fire", fireThere}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::PreferenceStore::Main().SetString("hudLayout", c.stored);
        if (!c.warning.empty()) ExpectWarning(c.warning);
        RestartGame();
        for (const auto& [name, rect] : Controls()) {
            const auto it = c.moved.find(name);
            ExpectRect(rect, it == c.moved.end() ? defaults.at(name) : it->second, name);
        }
    }
}

}  // namespace
