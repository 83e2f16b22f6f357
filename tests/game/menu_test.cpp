#include "tests/game/Mediation/shell_fixture.h"

#include "game/SceneLoader/scene_manager.h"
#include "game/Scripts/Settings/settings.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/scene_manager.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/input_simulator.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::InputSimulator;

// The shipped main menu, played with a finger on a 1920 x 1080 screen, and started again over
// the same data folder as the next run would.
class MenuTest : public game_testing::GameFixture {
protected:
    MenuTest() {
        UseContent({});
        Start();
    }
    ~MenuTest() override {
        engine.reset();
        engine::Screen::SetSize(0, 0);
    }

    void Start() {
        engine::Runtime::Install(*engine);
        engine::Screen::SetSize(1920, 1080);
        engine::SceneManager::LoadSceneNow(0);
        Step(2);
    }
    void RestartGame() {
        engine.reset();
        Restart();
        engine = std::make_unique<engine::Engine>();
        Start();
    }

    // The object at a path of names from a root ("Menu/Play/Caption"), active or not.
    engine::GameObject* At(const std::string& path) const {
        std::vector<std::string> names;
        for (size_t start = 0;;) {
            const size_t slash = path.find('/', start);
            names.push_back(path.substr(start, slash - start));
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        for (engine::GameObject* o : engine->objects()) {
            if (o->transform()->parent() || o->name != names[0]) continue;
            engine::Transform* t = o->transform();
            for (size_t i = 1; t && i < names.size(); ++i) {
                engine::Transform* next = nullptr;
                for (int c = 0; c < t->childCount(); ++c)
                    if (t->GetChild(c)->gameObject()->name == names[i]) next = t->GetChild(c);
                t = next;
            }
            if (t) return t->gameObject();
        }
        ADD_FAILURE() << "no object at " << path;
        return nullptr;
    }
    void Tap(const std::string& path) {
        engine::GameObject* o = At(path);
        ASSERT_TRUE(o);
        ASSERT_TRUE(o->activeInHierarchy()) << path << " is not shown";
        InputSimulator::Tap(1, InputSimulator::CenterOf(*o->GetComponent<engine::RectTransform>()));
        Step(2);
    }
    // Presses the slider at a fraction of its width, as a finger would.
    void Touch(const std::string& path, float fraction) {
        engine::GameObject* o = At(path);
        ASSERT_TRUE(o);
        const engine::UIRect r = o->GetComponent<engine::RectTransform>()->screenRect();
        const engine::Vec2 p{r.x + r.width * fraction, r.y + r.height / 2};
        InputSimulator::PointerDown(1, p);
        Step();
        InputSimulator::PointerUp(1, p);
        Step();
    }
    std::string Text(const std::string& path) const { return At(path)->GetComponent<engine::Label>()->text(); }

    static constexpr const char* kMusic = "SettingsPanel/Window/Rows/MusicVolume/Slider";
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

}  // namespace
