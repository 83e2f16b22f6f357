/*
 * Tests the game's scene loader on top of the engine's SceneManager. The fixture loads scene 0,
 * which holds the loader and its Loading screen, and the tests then request a scene and step
 * frames while reading the bar and the text. A load takes several frames, so the exact number of
 * steps matters to what is expected.
 */
#include "tests/game/Mediation/shell_fixture.h"

#include "game/SceneLoader/scene_manager.h"

#include "engine/core/game_object.h"
#include "engine/data/scene_manager.h"
#include "engine/platform/text_format.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"

#include <gtest/gtest.h>

namespace {

using Loader = Varnelo::SceneLoader::SceneManager;

// Writes down its label's text at every late step.
class TextProbe : public engine::Component {
public:
    // Borrowed: it must be set before the next late step and outlive the probe, which dies with
    // the scene.
    std::vector<std::string>* seen = nullptr;
    void OnLateFrame() override { seen->push_back(GetComponent<engine::Label>()->text()); }
};

// Two fixture scenes: one with a loader and its screen, one to arrive in.
class SceneLoaderTest : public shell_testing::ShellFixture {
protected:
    // The order matters: the types must be known and the build list set before scene 0 can be
    // loaded by its index.
    SceneLoaderTest() {
        engine::Runtime::RegisterEngineTypes();
        scenes = engine::SceneManager::Install(*engine);
        scenes->SetBuildList({"Scenes/LoaderA", "Scenes/LoaderB"});
        engine::SceneManager::LoadSceneNow(0);
        Step();
    }
    // Looked up afresh on each call, because a scene change destroys the old object. Gives null in
    // a scene without one.
    engine::GameObject* screen() const { return Find("Loading"); }
    float bar() const { return Find("Bar")->GetComponent<engine::Slider>()->value(); }
    std::string text() const { return Find("Text")->GetComponent<engine::Label>()->text(); }

    engine::SceneManager* scenes = nullptr;
};

// Loading counts as complete at 0.9, so the shown value is the load divided by 0.9 and held
// between 0 and 1: 0.45 gives 0.5, 0.95 would give about 1.06 and is cut to 1, and -0.1 becomes 0.
TEST_F(SceneLoaderTest, TheShownProgressIsFullAtNineTenths) {
    struct Case {
        float load;
        float shown;
        const char* text;
    };
    for (const Case& c : {Case{0.45f, 0.5f, "50%"}, Case{0.9f, 1, "100%"}, Case{0.95f, 1, "100%"}, Case{0, 0, "0%"},
                          Case{-0.1f, 0, "0%"}}) {
        SCOPED_TRACE(c.load);
        const float p = Loader::ShownProgress(c.load);
        EXPECT_FLOAT_EQ(p, c.shown);
        EXPECT_EQ(engine::FloatToString(p * 100) + "%", c.text);
    }
}

TEST_F(SceneLoaderTest, TheScreenShowsAtOnceAndFollowsTheLoadToTheNewScene) {
    Loader::LoadScene(1);
    EXPECT_TRUE(screen()->activeSelf());
    EXPECT_FLOAT_EQ(bar(), 0);
    EXPECT_EQ(text(), "0%");
    std::vector<std::string> shown;
    Find("Text")->AddComponent<TextProbe>()->seen = &shown;
    // The scene's data is read at the end of the first frame; the second shows it full and
    // switches at its end.
    Step(3);
    // Three steps but two entries, as the probe is gone with its scene by the third.
    EXPECT_EQ(shown, (std::vector<std::string>{"0%", "100%"}));
    EXPECT_NE(Find("Arrived"), nullptr);
    EXPECT_EQ(Find("Loading"), nullptr);
    EXPECT_EQ(Loader::GetActiveScene().buildIndex, 1);
    EXPECT_FALSE(Loader::instance) << "the loader went with its scene";
}

// The build list holds indexes 0 and 1, so 2 and -1 lie just outside on either side. Index 1 is
// valid, but is refused too once the loader is destroyed.
TEST_F(SceneLoaderTest, ABadIndexOrNoLoaderShowsNoScreen) {
    ExpectError("the build list has scenes 0 to 1");
    ExpectError("no scene loader has started");
    for (int bad : {2, -1}) {
        Loader::LoadScene(bad);
        Step(3);
        EXPECT_FALSE(screen()->activeSelf());
        EXPECT_EQ(Loader::GetActiveScene().buildIndex, 0);
    }
    engine::DestroyImmediate(Find("Loader"));
    Loader::LoadScene(1);
    Step(3);
    EXPECT_FALSE(screen()->activeSelf());
    EXPECT_EQ(Loader::GetActiveScene().buildIndex, 0);
}

TEST_F(SceneLoaderTest, AReloadLoadsTheRunningSceneBehindTheScreen) {
    Loader::ReloadScene();
    EXPECT_TRUE(screen()->activeSelf());
    Step(3);
    // The index is the same as before, so the hidden screen below is what shows that the scene was
    // replaced.
    EXPECT_EQ(Loader::GetActiveScene().buildIndex, 0);
    ASSERT_NE(screen(), nullptr);
    EXPECT_FALSE(screen()->activeSelf()) << "a fresh copy of the scene, its screen waiting again";
}

}  // namespace
