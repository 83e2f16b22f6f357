/*
 * Checks when a scene switch takes effect, what it destroys and keeps, and when a preference write
 * reaches the disk. Test objects write entries such as "a.Destroy" to a shared journal, and their
 * positions there give the order of events. LoadScene, LoadSceneAsync and the preference flush act
 * when a frame is stepped, so those tests look at the state on both sides of Step; LoadSceneNow
 * has switched by the time it returns. The content and kill tests do without the fixture and make
 * engines of their own, the latter in a forked child.
 */
#include "engine/data/scene_manager.h"

#include "engine/data/asset.h"
#include "engine/platform/preference_store.h"
#include "tests/engine/data/data_test_types.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace datatest;

class SceneManagerTest : public testing_support::EngineFixture {
protected:
    SceneManagerTest() {
        engine::Assets::SetRoots({Fixtures()});
        Journal().clear();
    }
    // An entry that is not there gives Journal().size(), which ranks after everything present;
    // only the first occurrence counts.
    static size_t IndexOf(const std::string& entry) {
        auto it = std::find(Journal().begin(), Journal().end(), entry);
        return static_cast<size_t>(it - Journal().begin());
    }
    engine::SceneManager& scenes = *engine::SceneManager::Install(*engine);
};

TEST_F(SceneManagerTest, OldSceneIsDeactivatedThenDestroyedBeforeTheNewOneIsMade) {
    engine::SceneManager::LoadSceneNow(0);
    EXPECT_EQ(engine::SceneManager::activeScene().buildIndex, 0);
    EXPECT_EQ(engine::SceneManager::activeScene().name, "First");
    Journal().clear();

    engine::SceneManager::LoadScene(1);
    EXPECT_TRUE(Journal().empty()) << "the switch waits for the end of the frame";
    Step();
    const std::vector<std::string> old = {"a", "a2", "b"};
    for (const std::string& o : old) {
        ASSERT_LT(IndexOf(o + ".Deactivate"), Journal().size());
        // Every pair is compared, so all three deactivations must precede the first destruction. A
        // Destroy that was not written would rank last and pass here, but it fails the next check,
        // where it would have to come before c.Create.
        for (const std::string& p : old) EXPECT_LT(IndexOf(o + ".Deactivate"), IndexOf(p + ".Destroy"));
        EXPECT_LT(IndexOf(o + ".Destroy"), IndexOf("c.Create"));
    }
    EXPECT_LT(IndexOf("c.Create"), IndexOf("seat.Create"));
    EXPECT_EQ(engine::SceneManager::activeScene().buildIndex, 1);
}

TEST_F(SceneManagerTest, AsyncLoadReportsProgressThenSwitches) {
    engine::SceneManager::LoadSceneNow(0);
    auto op = engine::SceneManager::LoadSceneAsync(1);
    EXPECT_FLOAT_EQ(op->progress(), 0);
    Step();
    // Loading stands at 0.9 after the first frame with the old scene still active; the rest comes
    // with the switch in the second.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(engine::SceneManager::activeScene().buildIndex, 0);
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(engine::SceneManager::activeScene().buildIndex, 1);
    EXPECT_NE(engine::GameObject::Find("C"), nullptr);
    EXPECT_EQ(engine::GameObject::Find("A"), nullptr);
}

TEST_F(SceneManagerTest, IndexOutsideTheListIsAnErrorAndNothingSwitches) {
    engine::SceneManager::LoadSceneNow(0);
    for (int bad : {-1, 2, 99}) {
        EXPECT_THROW(engine::SceneManager::LoadScene(bad), engine::Error);
        EXPECT_THROW(engine::SceneManager::LoadSceneAsync(bad), engine::Error);
    }
    // An async switch takes two frames, so a single step would not show a load that had been
    // queued in spite of the error.
    Step(2);
    EXPECT_EQ(engine::SceneManager::activeScene().buildIndex, 0);
    EXPECT_NE(engine::GameObject::Find("A"), nullptr);
}

// A content folder that is missing, empty or holds no scene: the answer says that no content
// was found and where it was looked for, every folder in order with what was there.
TEST(SceneManagerNoContent, SaysWhereItLookedForContent) {
    const std::filesystem::path base = std::filesystem::temp_directory_path() / ("crosswire_no_content_" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    const std::filesystem::path missing = base / "missing", empty = base / "empty", noList = base / "no-list",
                                emptyList = base / "empty-list";
    std::filesystem::create_directories(empty);
    // The subfolder keeps this root from counting as empty, so the answer must name the build list
    // instead.
    std::filesystem::create_directories(noList / "Scenes");
    std::filesystem::create_directories(emptyList);
    // The temporary stream closes at the end of this statement, so the list is written out before
    // a load reads it.
    std::ofstream(emptyList / "build.json") << R"({"scenes": []})";
    struct Case {
        const char* what;
        std::vector<std::filesystem::path> roots;
        std::string looked;
    };
    const Case cases[] = {
        {"no folder at all", {}, "looked in no content folder at all"},
        {"a missing folder", {missing}, "looked in " + missing.string() + " (no such folder)"},
        {"an empty folder", {empty}, "looked in " + empty.string() + " (empty)"},
        {"a folder without a build list", {noList}, "looked in " + noList.string() + " (no build.json)"},
        {"a build list naming no scene", {emptyList}, "looked in " + emptyList.string() + " (a build list naming no scene)"},
        {"every root in order", {missing, empty, noList},
         "looked in " + missing.string() + " (no such folder), " + empty.string() + " (empty), " + noList.string() + " (no build.json)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Engine e;
        engine::Assets::SetRoots(c.roots);
        engine::SceneManager::Install(e);
        try {
            engine::SceneManager::LoadSceneNow(0);
            ADD_FAILURE() << "loaded";
        } catch (const engine::Error& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find("no content found"), std::string::npos) << what;
            EXPECT_NE(what.find(c.looked), std::string::npos) << what;
        }
    }
    // The roots are set through a static call and outlast the engines made in the loop, so they
    // are put back before the folders go.
    engine::Assets::SetRoots({Fixtures()});
    std::filesystem::remove_all(base);
}

TEST_F(SceneManagerTest, DontDestroyOnLoadSurvivesTheSwitch) {
    engine::SceneManager::LoadSceneNow(0);
    engine::GameObject* keep = Make("Keep");
    engine::SceneManager::DontDestroyOnLoad(keep);
    engine::SceneManager::LoadSceneNow(1);
    EXPECT_TRUE(keep->alive());
    EXPECT_EQ(engine::GameObject::Find("A"), nullptr);
}

TEST_F(SceneManagerTest, PreferenceWritesReachTheDiskAtTheEndOfTheFrame) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "crosswire_data_prefs";
    // A prefs.json left by an earlier run would satisfy the last check without any write.
    std::filesystem::remove_all(dir);
    engine::PreferenceStore& store = engine::PreferenceStore::Main();
    store.Open(dir);
    engine::PreferenceFlushModule::Install(*engine);
    store.SetInt("tutorial", 1);
    EXPECT_TRUE(store.isDirty());
    Step();
    EXPECT_FALSE(store.isDirty());
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.json"));
}

// A process killed outright just after a frame that wrote a preference keeps that preference:
// the frame's end already put it on disk.
TEST(PreferenceCrash, KillRightAfterAFrameKeepsItsWrite) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "crosswire_data_prefs_kill";
    std::filesystem::remove_all(dir);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The child must never return into the test runner.
        engine::PreferenceStore::Main().Open(dir);
        engine::Engine e;
        engine::PreferenceFlushModule::Install(e);
        engine::PreferenceStore::Main().SetInt("tutorial", 1);
        e.Step(1.0f / 60);
        engine::PreferenceStore::Main().SetInt("later", 7);  // written after the frame: may be lost
        // SIGKILL cannot be caught, so no destructor, exit handler or buffer flush runs: only what
        // was already written can remain.
        raise(SIGKILL);
        // Reached only if the signal could not be raised; the parent then sees a normal exit and
        // fails at WIFSIGNALED.
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    // The child's writes changed only its own copy of memory, so a new store has to read them from
    // the folder. The default of 0 tells a lost write from the stored 1.
    engine::PreferenceStore reopened;
    reopened.Open(dir);
    EXPECT_EQ(reopened.GetInt("tutorial", 0), 1);
    EXPECT_FALSE(reopened.HasKey("later"));
}

}  // namespace
