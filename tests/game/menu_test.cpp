#include "tests/game/Mediation/shell_fixture.h"
#include "tests/game/shipped_scene_fixture.h"

#include "game/Mediation/ads.h"
#include "game/Mediation/ads_handler.h"
#include "game/SceneLoader/scene_manager.h"
#include "game/Scripts/Player/camera_controller.h"
#include "game/Scripts/Settings/settings.h"
#include "game/Translator/translate_settings.h"
#include "game/Translator/translated_text.h"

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
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/slider.h"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <string>
#include <vector>

namespace {

using engine::InputSimulator;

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
    EXPECT_NEAR(Settings::verticalLook(), 1.25f, 0.01f);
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
    EXPECT_NEAR(slider(std::string(kColumn) + "VerticalLook"), 1.25f, 0.01f);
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
    for (CameraController* view : views) EXPECT_NEAR(view->vertical(), 1.25f, 0.01f) << view->gameObject()->name;
}

// Every text of the shell's screens, in every language, fits its box: at its own size, or, for a
// label that shrinks, at no less than its smallest size.
TEST_F(MenuTest, EveryTextOfTheShellFitsItsBoxInEveryLanguage) {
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
    for (const Screen& screen : screens) {
        engine::SceneManager::LoadSceneNow(screen.scene);
        Step();
        for (const std::string& path : screen.show) At(path)->SetActive(true);
        At("SettingsPanel")->SetActive(true);
        if (screen.scene == 1) At("Adverts/Countdown/Number")->GetComponent<Varnelo::Translator::TranslatedText>()->SetValue(2.0f);
        const int languages = static_cast<int>(Varnelo::Translator::TranslateSettings::Load()->languages.size());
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
