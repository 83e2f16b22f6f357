#include "tests/game/Mediation/shell_fixture.h"
#include "tests/game/shipped_scene_fixture.h"

#include "game/Mediation/ads.h"
#include "game/Mediation/ads_handler.h"
#include "game/SceneLoader/scene_manager.h"
#include "game/Scripts/Enemy/enemy.h"
#include "game/Scripts/Enemy/enemy_counter.h"
#include "game/Scripts/Ptyr/bomb.h"
#include "game/Scripts/Player/camera_controller.h"
#include "game/Scripts/Settings/settings.h"
#include "game/Translator/translate_settings.h"
#include "game/Translator/translated_text.h"
#include "game/TutorialManager/tutorial.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/time.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/scene_manager.h"
#include "engine/runtime/runtime.h"
#include "engine/text/font_family.h"
#include "engine/text/text_layout.h"
#include "engine/ui/input_simulator.h"
#include "engine/ui/label.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_walk.h"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::InputSimulator;

// What a player sees stacked on the screen as it is now: every shown text (where its letters are)
// and every shown control, in draw order. A text or control drawn over an earlier one, neither
// inside the other, is a fault; so is a panel (an image at least half opaque, not part of a
// control) drawn over part of one: a panel either lies wholly over what it covers (a window over
// the screen behind) or clear of it. Returns one line per fault.
std::vector<std::string> StackedOnScreen(engine::FontFamily& fonts) {
    struct Item {
        engine::GameObject* object;
        engine::UIRect rect;
    };
    const auto isControl = [](const engine::GameObject* o) {
        for (const auto& c : o->components())
            if (dynamic_cast<engine::IPointerDownHandler*>(c.get()) || dynamic_cast<engine::IPointerClickHandler*>(c.get()))
                return true;
        return false;
    };
    // The control an object belongs to (itself or an ancestor), or nullptr.
    const auto controlOf = [&](engine::GameObject* o) -> engine::GameObject* {
        for (engine::Transform* t = o->transform(); t; t = t->parent())
            if (isControl(t->gameObject())) return t->gameObject();
        return nullptr;
    };
    const auto within = [](const engine::GameObject* inner, const engine::GameObject* outer) {
        for (const engine::Transform* t = inner->transform(); t; t = t->parent())
            if (t->gameObject() == outer) return true;
        return false;
    };
    // Overlap by more than a pixel or two each way: touching edges do not stack.
    const auto overlaps = [](const engine::UIRect& a, const engine::UIRect& b) {
        const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
        const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
        return w > 2 && h > 2;
    };
    const auto contains = [](const engine::UIRect& outer, const engine::UIRect& inner) {
        return inner.x >= outer.x - 1 && inner.y >= outer.y - 1 && inner.x + inner.width <= outer.x + outer.width + 1 &&
               inner.y + inner.height <= outer.y + outer.height + 1;
    };
    const auto name = [](const engine::GameObject* o) {
        std::string path = o->name;
        for (const engine::Transform* t = o->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name + "/" + path;
        return path;
    };
    // Where a label's letters are, in screen pixels: its laid-out glyphs, kept inside its box.
    const auto lettersOf = [&](const engine::Label& label, engine::UIRect box) {
        const engine::LayoutParams params = label.layoutParams();
        const engine::TextLayout layout = engine::Layout(label.runs(), params, fonts);
        if (layout.quads.empty() || !(params.boxWidth > 0) || !(params.boxHeight > 0)) return engine::UIRect{};
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const engine::GlyphQuad& q : layout.quads) {
            x0 = std::min(x0, q.x0), y0 = std::min(y0, q.y0), x1 = std::max(x1, q.x1), y1 = std::max(y1, q.y1);
        }
        const float sx = box.width / params.boxWidth, sy = box.height / params.boxHeight;
        x0 = std::max(x0, 0.0f), y0 = std::max(y0, 0.0f), x1 = std::min(x1, params.boxWidth), y1 = std::min(y1, params.boxHeight);
        // Layout y grows down from the box's top; the screen's grows up.
        return engine::UIRect{box.x + x0 * sx, box.y + box.height - y1 * sy, (x1 - x0) * sx, (y1 - y0) * sy};
    };

    std::vector<Item> shown;
    std::vector<std::string> faults;
    std::vector<engine::Canvas*> scratch;
    engine::ForEachGraphicInDrawOrder(scratch, [&](engine::Graphic& g) {
        engine::GameObject* o = g.gameObject();
        const engine::UIRect rect = g.screenRect();
        if (rect.width <= 0 || rect.height <= 0) return;
        engine::GameObject* control = controlOf(o);
        if (const auto* label = dynamic_cast<const engine::Label*>(&g)) {
            if (label->text().empty() || label->color.a < 0.05f) return;
            const engine::UIRect letters = lettersOf(*label, rect);
            if (letters.width <= 0) return;
            // A caption belongs to its control, which stands for it.
            if (control) return;
            for (const Item& e : shown)
                if (!within(o, e.object) && !within(e.object, o) && overlaps(e.rect, letters))
                    faults.push_back("\"" + label->text() + "\" (" + name(o) + ") over " + name(e.object));
            shown.push_back({o, letters});
            return;
        }
        if (control == o) {
            for (const Item& e : shown)
                if (!within(o, e.object) && !within(e.object, o) && overlaps(e.rect, rect))
                    faults.push_back(name(o) + " over " + name(e.object));
            shown.push_back({o, rect});
            return;
        }
        if (control || g.color.a < 0.5f) return;  // a control's part, or a see-through decoration
        // A panel: what lies wholly beneath it is behind it; what it half covers is stacked.
        std::erase_if(shown, [&](const Item& e) {
            if (within(e.object, o) || within(o, e.object) || !overlaps(e.rect, rect)) return false;
            if (!contains(rect, e.rect)) faults.push_back("the panel " + name(o) + " over part of " + name(e.object));
            return true;
        });
    });
    return faults;
}

// The shipped main menu.
class MenuTest : public game_testing::ShippedSceneFixture {
protected:
    static constexpr int kMenu = 0;

    MenuTest() : ShippedSceneFixture(kMenu) {}

    // Presses the slider at a fraction of its width, as a finger would.
    std::string Text(const std::string& path) const { return At(path)->GetComponent<engine::Label>()->text(); }

    static constexpr const char* kMusic = "SettingsPanel/Window/Right/MusicVolume/Slider";
};

TEST_F(MenuTest, TheMenuPlaysByTouch) {
    EXPECT_EQ(Text("Menu/Play/Caption"), "Играть");
    EXPECT_EQ(Text("Menu/Version"), "Версия " + engine::Application::version());

    // Settings: the music slider applies at once and is kept.
    Tap("Menu/Settings");
    ASSERT_TRUE(At("SettingsPanel")->activeSelf());
    EXPECT_FLOAT_EQ(At(kMusic)->GetComponent<engine::Slider>()->value(), 0.5f) << "the shipped default";
    Touch(kMusic, 0.2f);
    EXPECT_NEAR(Settings::musicVolume(), 0.2f, 0.01f);
    EXPECT_NEAR(At("Music")->GetComponent<engine::AudioSource>()->volume, 0.2f, 0.01f);
    Tap("SettingsPanel/Window/Back");
    EXPECT_FALSE(At("SettingsPanel")->activeSelf());

    // Language: every shown text follows at once.
    Tap("Menu/LanguageEn");
    EXPECT_EQ(Text("Menu/Play/Caption"), "Play");
    Tap("Menu/LanguageTr");
    EXPECT_EQ(Text("Menu/Play/Caption"), "Oyna");
    EXPECT_EQ(Text("Menu/Version").rfind("Sürüm ", 0), 0u);

    // The next run finds both choices where they were left.
    RestartGame();
    EXPECT_EQ(Text("Menu/Play/Caption"), "Oyna");
    Tap("Menu/Settings");
    EXPECT_NEAR(At(kMusic)->GetComponent<engine::Slider>()->value(), 0.2f, 0.01f);
    Tap("SettingsPanel/Window/Back");

    // Play: the loading screen, then the battlefield.
    InputSimulator::Tap(1, InputSimulator::CenterOf(*At("Menu/Play")->GetComponent<engine::RectTransform>()));
    Step();
    EXPECT_TRUE(At("LoadingScreen")->activeSelf());
    EXPECT_EQ(Text("LoadingScreen/Percent"), "0%");
    Step();
    EXPECT_EQ(Varnelo::SceneLoader::SceneManager::GetActiveScene().buildIndex, 1);
    Step(2);
    EXPECT_NE(At("PauseMenu"), nullptr);
    EXPECT_FALSE(At("LoadingScreen")->activeSelf()) << "the new scene's own screen waits for its next change";
}

// The training range opens from the menu and has the battlefield's whole shell, instanced from
// the same prefabs and wired to the range's own objects: the counters count its targets, the
// pause menu leads to the settings and on to the HUD's editor and back, and the last target
// destroyed wins on a first run that has not seen the battlefield's tutorial.
TEST_F(MenuTest, TheTrainingRangeOpensFromTheMenuWithTheWholeShell) {
    Tap("Menu/Range");
    Step();
    ASSERT_EQ(Varnelo::SceneLoader::SceneManager::GetActiveScene().buildIndex, 2);
    Step(2);
    for (const char* shell : {"HUD/Move", "HUD/Fire", "HUD/WinPanel", "PauseMenu/PauseButton", "SettingsPanel", "HudEditor/Overlay",
                              "Adverts/HouseAd", "LoadingScreen", "Player/Camera", "Game", "Launcher/Seat", "Sound", "Navigation"})
        EXPECT_NE(At(shell), nullptr) << shell;
    EXPECT_EQ(EnemyCounter::total(), 3);
    EXPECT_NE(Text("HUD/Counters/Tanks").find('3'), std::string::npos) << Text("HUD/Counters/Tanks");
    EXPECT_FALSE(At("HUD/Counters/Carriers")->activeSelf()) << "no carrier stands on the range";

    Tap("PauseMenu/PauseButton");
    Tap("PauseMenu/Panel/Settings");
    ASSERT_TRUE(At("SettingsPanel")->activeSelf());
    Tap("SettingsPanel/Window/Right/HudLayout/Edit");
    EXPECT_TRUE(At("HudEditor/Overlay")->activeSelf());
    EXPECT_FALSE(At("SettingsPanel")->activeSelf());
    Tap("HudEditor/Overlay/Toolbar/Done");
    EXPECT_TRUE(At("PauseMenu/Panel")->activeSelf()) << "back where the player came from";
    Tap("PauseMenu/Panel/Resume");
    EXPECT_EQ(engine::Time::timeScale(), 1);

    ASSERT_FALSE(Varnelo::TutorialManager::Tutorial::isComplete());
    // Each target takes a blast of the player's rocket, as a hit would give it.
    auto* blast = Make("PlayerRocket")->AddComponent<Bomb>();
    for (Enemy* target : engine::FindObjectsOfType<Enemy>()) target->OnBombDetonate(blast, {});
    StepSeconds(1.0f);
    EXPECT_EQ(EnemyCounter::total(), 0);
    EXPECT_TRUE(At("HUD/WinPanel")->activeSelf());
}

// The aiming window opens from the settings in place of them: the up-down look factor and the
// gyro's switches and sensitivities write their settings, and the next run shows them as left.
TEST_F(MenuTest, TheAimingWindowSetsTheLookAndTheGyroAndTheNextRunKeepsThem) {
    constexpr const char* kAiming = "SettingsPanel/Aiming";
    constexpr const char* kColumn = "SettingsPanel/Aiming/Column/";
    const auto check = [this](const std::string& row) { return At(row + "/Toggle/Check")->activeSelf(); };
    const auto slider = [this](const std::string& row) { return At(row + "/Slider")->GetComponent<engine::Slider>()->value(); };
    Tap("Menu/Settings");
    Tap("SettingsPanel/Window/Right/Aiming/Open");
    EXPECT_TRUE(At(kAiming)->activeSelf());
    EXPECT_FALSE(At("SettingsPanel/Window")->activeSelf()) << "one window at a time";
    // The shipped defaults: the look as it always was, the gyro off, one to one.
    EXPECT_FLOAT_EQ(slider(std::string(kColumn) + "VerticalLook"), 1);
    EXPECT_FALSE(check(std::string(kColumn) + "Gyro"));
    EXPECT_FLOAT_EQ(slider(std::string(kColumn) + "GyroSensitiveX"), 1);

    Touch(std::string(kColumn) + "VerticalLook/Slider", 0.75f);
    EXPECT_NEAR(Settings::verticalLook(), 1.5625f, 0.01f);
    Tap(std::string(kColumn) + "Gyro/Toggle");
    EXPECT_TRUE(Settings::gyro());
    EXPECT_TRUE(check(std::string(kColumn) + "Gyro"));
    Touch(std::string(kColumn) + "GyroSensitiveX/Slider", 0.25f);
    EXPECT_NEAR(Settings::gyroSensitiveX(), 0.5f, 0.01f);
    Touch(std::string(kColumn) + "GyroSensitiveY/Slider", 1.0f);
    EXPECT_NEAR(Settings::gyroSensitiveY(), 2, 0.01f);
    Tap(std::string(kColumn) + "GyroInvertY/Toggle");
    EXPECT_FALSE(Settings::gyroInvertX());
    EXPECT_TRUE(Settings::gyroInvertY());
    Tap("SettingsPanel/Aiming/Back");
    EXPECT_FALSE(At(kAiming)->activeSelf());
    EXPECT_TRUE(At("SettingsPanel/Window")->activeSelf());
    Tap("SettingsPanel/Window/Back");

    RestartGame();
    Tap("Menu/Settings");
    Tap("SettingsPanel/Window/Right/Aiming/Open");
    EXPECT_NEAR(slider(std::string(kColumn) + "VerticalLook"), 1.5625f, 0.01f);
    EXPECT_TRUE(check(std::string(kColumn) + "Gyro"));
    EXPECT_NEAR(slider(std::string(kColumn) + "GyroSensitiveX"), 0.5f, 0.01f);
    EXPECT_NEAR(slider(std::string(kColumn) + "GyroSensitiveY"), 2, 0.01f);
    EXPECT_FALSE(check(std::string(kColumn) + "GyroInvertX"));
    EXPECT_TRUE(check(std::string(kColumn) + "GyroInvertY"));

    // The battlefield hands the factor to the player's view and to every launcher's head.
    engine::SceneManager::LoadSceneNow(1);
    Step(2);
    const std::vector<CameraController*> views = engine::FindObjectsOfType<CameraController>();
    EXPECT_EQ(views.size(), 3u) << "the player's view and two launchers";
    for (CameraController* view : views) EXPECT_NEAR(view->vertical(), 1.5625f, 0.01f) << view->gameObject()->name;
}

// Every text of the shell's screens, in every language and at every screen shape (a monitor's
// 16:9, a phone's 19.5:9 and a phone held upright), fits its box: at its own size, or, for a
// label that shrinks, at no less than its smallest size. And on each screen a player meets,
// nothing is drawn over anything else (see StackedOnScreen).
TEST_F(MenuTest, EveryTextOfTheShellFitsItsBoxAndNothingStacksAtEveryShapeInEveryLanguage) {
    static engine::FontFamily fonts = engine::FontFamily::LoadGameFonts();
    struct Screen {
        int scene;
        std::vector<std::string> show;
        std::vector<std::string> roots;
    };
    const Screen screens[] = {
        {0, {"SettingsPanel", "SettingsPanel/Aiming", "LoadingScreen"}, {"Menu", "SettingsPanel", "LoadingScreen"}},
        {1, {"PauseMenu/Panel", "SettingsPanel/Aiming", "Adverts/HouseAd", "Adverts/HouseAd/Window/Close", "Adverts/Countdown", "HUD/WinPanel", "HUD/LosePanel"},
         {"PauseMenu", "Adverts", "SettingsPanel", "HUD"}},
    };
    // What a player sees at once: objects shown over the scene as it opens ("-" hides one).
    struct View {
        int scene;
        std::vector<std::string> show;
    };
    const View views[] = {
        {0, {}},
        {0, {"SettingsPanel"}},
        {0, {"SettingsPanel", "-SettingsPanel/Window", "SettingsPanel/Aiming"}},
        {0, {"LoadingScreen"}},
        {1, {}},
        {1, {"PauseMenu/Panel"}},
        {1, {"PauseMenu/Panel", "SettingsPanel"}},
        {1, {"Adverts/HouseAd", "Adverts/HouseAd/Window/Close"}},
        {1, {"Adverts/Countdown"}},
        {1, {"HUD/WinPanel"}},
        {1, {"HUD/LosePanel"}},
        {1, {"Car/Phone"}},
        {1, {"HudEditor/Overlay"}},
    };
    struct Shape {
        int width, height;
    };
    const Shape shapes[] = {{1920, 1080}, {2340, 1080}, {1080, 2340}};
    const int languages = static_cast<int>(Varnelo::Translator::TranslateSettings::Load()->languages.size());
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(testing::Message() << "screen " << shape.width << "x" << shape.height);
        engine::Screen::SetSize(shape.width, shape.height);
        for (const Screen& screen : screens) {
            engine::SceneManager::LoadSceneNow(screen.scene);
            Step();
            for (const std::string& path : screen.show) At(path)->SetActive(true);
            At("SettingsPanel")->SetActive(true);
            if (screen.scene == 1) At("Adverts/Countdown/Number")->GetComponent<Varnelo::Translator::TranslatedText>()->SetValue(2.0f);
            for (int language = 0; language < languages; ++language) {
                Varnelo::Translator::TranslateSettings::Load()->SwitchLanguage(language);
                Step();
                int checked = 0;
                for (const std::string& root : screen.roots) {
                    for (engine::Label* label : At(root)->GetComponentsInChildren<engine::Label>()) {
                        if (!label->GetComponent<Varnelo::Translator::TranslatedText>()) continue;
                        engine::LayoutParams params = label->layoutParams();
                        if (label->overflow == engine::TextOverflow::Shrink) params.fontSize *= label->minShrink;
                        const engine::TextLayout layout = engine::Layout(label->runs(), params, fonts);
                        SCOPED_TRACE(testing::Message() << "language " << language << ": " << label->gameObject()->name << " \""
                                                        << label->text() << "\"");
                        EXPECT_EQ(layout.missingCount, 0);
                        EXPECT_LE(layout.width, params.boxWidth + 0.5f);
                        EXPECT_LE(layout.height, params.boxHeight + 0.5f);
                        ++checked;
                    }
                }
                EXPECT_GT(checked, 10);
            }
        }
        for (const View& view : views) {
            engine::SceneManager::LoadSceneNow(view.scene);
            Step(2);
            std::string shown;
            for (const std::string& path : view.show) {
                if (path[0] == '-') At(path.substr(1))->SetActive(false);
                else At(path)->SetActive(true);
                shown += " " + path;
            }
            Step();
            for (int language = 0; language < languages; ++language) {
                Varnelo::Translator::TranslateSettings::Load()->SwitchLanguage(language);
                Step();
                const std::vector<std::string> faults = StackedOnScreen(fonts);
                std::string all;
                for (const std::string& fault : faults) all += "\n  " + fault;
                EXPECT_TRUE(faults.empty()) << "scene " << view.scene << " with" << (shown.empty() ? " nothing more" : shown)
                                            << ", language " << language << ":" << all;
            }
        }
    }
}

// The battlefield's pause menu: Esc or the on-screen button stops the clock and the sound;
// resume gives both back; settings open over it; the main menu loads behind the loading screen.
TEST_F(MenuTest, ThePauseMenuStopsTheMapAndLeadsBackToTheMenu) {
    engine::SceneManager::LoadSceneNow(1);
    Step(2);
    engine::GameObject* panel = At("PauseMenu/Panel");
    for (bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Esc" : "pause button");
        if (byKey) {
            InputSimulator::KeyDown(SDLK_ESCAPE);
            Step();
            InputSimulator::KeyUp(SDLK_ESCAPE);
            Step();
        } else {
            Tap("PauseMenu/PauseButton");
        }
        EXPECT_TRUE(panel->activeSelf());
        EXPECT_EQ(engine::Time::timeScale(), 0);
        EXPECT_TRUE(engine::AudioSystem::paused());
        Tap("PauseMenu/Panel/Resume");
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_EQ(engine::Time::timeScale(), 1);
        EXPECT_FALSE(engine::AudioSystem::paused());
    }
    Tap("PauseMenu/PauseButton");
    Tap("PauseMenu/Panel/Settings");
    EXPECT_TRUE(At("SettingsPanel")->activeSelf());
    Tap("SettingsPanel/Window/Back");
    Tap("PauseMenu/Panel/MainMenu");
    Step();
    EXPECT_EQ(Varnelo::SceneLoader::SceneManager::GetActiveScene().buildIndex, 0);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(engine::AudioSystem::paused());
}

// Every control clicks on the effect channel when a finger or the pointer comes onto it.
TEST_F(MenuTest, ControlsClickWhenThePointerEntersThem) {
    const auto clicks = [] {
        int n = 0;
        for (engine::AudioSource* s : engine::FindObjectsOfType<engine::AudioSource>())
            n += s->clip && s->clip->name().find("ui_click") != std::string::npos &&
                 s->outputGroup == engine::AudioGroup::Effect;
        return n;
    };
    EXPECT_EQ(clicks(), 0);
    const engine::Vec2 play = InputSimulator::CenterOf(*At("Menu/Play")->GetComponent<engine::RectTransform>());
    InputSimulator::PointerMove(-1, play);
    Step();
    EXPECT_EQ(clicks(), 1);
    InputSimulator::PointerMove(-1, InputSimulator::CenterOf(*At("Menu/Quit")->GetComponent<engine::RectTransform>()));
    Step();
    EXPECT_EQ(clicks(), 2);
}

// The battlefield's house advert on every third request: the full-screen panel, the game frozen,
// the close button after three seconds of real time, and the game back once it is pressed. The
// settings' switch turns the requests off.
TEST_F(MenuTest, TheHouseAdvertComesEveryThirdRequestAndTheSettingTurnsItOff) {
    engine::SceneManager::LoadSceneNow(1);
    Step(2);
    Ads* ads = At("Adverts")->GetComponent<Ads>();
    engine::GameObject* panel = At("Adverts/HouseAd");
    for (int call = 1; call <= 3; ++call) {
        ads->ShowInterstitial();
        Step();
        EXPECT_EQ(panel->activeSelf(), call == 3) << "call " << call;
    }
    EXPECT_TRUE(AdsHandler::globalPause());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    StepSeconds(2);
    EXPECT_FALSE(At("Adverts/HouseAd/Window/Close")->activeSelf());
    StepSeconds(1.1f);
    Tap("Adverts/HouseAd/Window/Close");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(AdsHandler::globalPause());
    EXPECT_EQ(engine::Time::timeScale(), 1);

    // The switch shows the stored state and turns the adverts off.
    Tap("PauseMenu/PauseButton");
    Tap("PauseMenu/Panel/Settings");
    EXPECT_TRUE(At("SettingsPanel/Window/Right/Adverts/Toggle/Check")->activeSelf());
    Tap("SettingsPanel/Window/Right/Adverts/Toggle");
    EXPECT_FALSE(Settings::ads());
    EXPECT_FALSE(At("SettingsPanel/Window/Right/Adverts/Toggle/Check")->activeSelf());
    Tap("SettingsPanel/Window/Back");
    Tap("PauseMenu/Panel/Resume");
    for (int call = 1; call <= 6; ++call) ads->ShowInterstitialDelayed();
    StepSeconds(3);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(AdsHandler::globalPause());
}

}  // namespace
