// Damaged and hostile content: every load fails with an engine::Error that names the file, and
// leaves nothing behind; nothing overflows the stack or recurses for ever.
#include "engine/data/asset.h"
#include "engine/data/content_limits.h"
#include "engine/data/registry.h"
#include "engine/data/scene_file.h"
#include "engine/data/scene_manager.h"
#include "tests/engine/data/data_test_types.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Objects nested `depth` levels deep, as one object's text.
std::string Nested(int depth) {
    // Gives depth + 1 objects, since the innermost {} counts too: Nested(1) is {"name": "n",
    // "children": [{}]}, two levels.
    std::string s;
    for (int i = 0; i < depth; ++i) s += R"({"name": "n", "children": [)";
    s += "{}";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s;
}

// Picks the loader a case goes through in the switch of the test below.
enum class Load { Scene, Prefab, Data, BuildList };

// One damaged file and the error it must cause. The cases fill the members by position, so a new
// member belongs at the end with a default, or every case has to change.
struct HostileCase {
    // Also the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* label;
    Load load;
    std::string file;  // under the content root, without ".json"
    std::string text;
    std::string message;  // part of the error
    // Above 0: the file is made that large (sparse, never read); fifo: a FIFO in its place.
    std::uintmax_t size = 0;
    // When set, the text is not written at all.
    bool fifo = false;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.label; }

// Takes only the parameter interface, because EngineFixture already brings in gtest's Test class
// and TestWithParam would add it a second time.
class HostileContent : public testing_support::EngineFixture, public ::testing::WithParamInterface<HostileCase> {
protected:
    // Writes the healthy and shared files before the roots are set. Prefabs/Deep serves the case
    // whose scene is shallow itself and gets its depth from the prefab. RelayB names RelayA, which
    // exists only once the case for listeners that name each other has written it, closing the
    // circle A, B, A.
    HostileContent() {
        fs::create_directories(root / "Prefabs");
        Write("Prefabs/Box", R"({"root": {"name": "Box"}})");
        Write("Prefabs/Deep", R"({"root": )" + Nested(engine::SceneFile::kMaxNesting + 5) + "}");
        Write("RelayB", R"({"type": "Relay", "fields": {"onFire": [{"asset": "RelayA", "call": "Fire"}]}})");
        engine::Assets::SetRoots({root});
        // The holder of prefab templates and a sound template stay: what a failure leaves is counted after.
        engine::Assets::Load<engine::Prefab>("Prefabs/Box")->Template();
    }
    // Points the roots back at the fixtures first, so that no later test in this process looks in
    // the deleted directory.
    ~HostileContent() override {
        engine::Assets::SetRoots({datatest::Fixtures()});
        fs::remove_all(root);
    }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(root / (name + ".json"), std::ios::binary) << text;
    }
    // The process id keeps test programs that run at the same time out of each other's files. As a
    // member initialiser it is set before the constructor body uses it.
    const fs::path root = fs::temp_directory_path() / ("crosswire_hostile_" + std::to_string(::getpid()));
};

TEST_P(HostileContent, FailsWithAnErrorNamingTheFileAndLeavesNothingBehind) {
    const HostileCase& c = GetParam();
    const fs::path file = root / (c.file + ".json");
    // Either the FIFO or the text, not both: opening a FIFO for writing blocks until somebody
    // reads from it.
    if (c.fifo) ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    else Write(c.file, c.text);
    // Grows the file after the text is written, so it still begins with {} and it is the size that
    // has to stop the load.
    if (c.size > 0) fs::resize_file(file, c.size);
    // Taken after the fixture has built the Box template, so the objects which that adds are not
    // mistaken for leftovers.
    const size_t before = engine->objects().size();
    try {
        // Each kind is driven until its content is really used: a prefab up to its template, the
        // build list up to the list itself. Data cases load as the base class Asset, so that
        // Tuning and Relay files share one branch. The build list loader is given no name, which
        // is why those cases all write "build".
        switch (c.load) {
            case Load::Scene: engine::SceneFile::Load(root / (c.file + ".json")); break;
            case Load::Prefab: engine::Assets::Load<engine::Prefab>(c.file)->Template(); break;
            case Load::Data: engine::Assets::Load<engine::Asset>(c.file); break;
            case Load::BuildList: (void)engine::SceneManager::Install(*engine)->buildList(); break;
        }
        // Does not end the test, so the count of objects below is still checked when a bad file
        // loads.
        ADD_FAILURE() << "loaded";
    } catch (const engine::Error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(c.message), std::string::npos) << what;
        // The file the caller asked for must be named even if the trouble lies deeper: the case
        // "Via" expects the scene's name, not that of Prefabs/Deep.
        EXPECT_NE(what.find(c.file), std::string::npos) << "names no file: " << what;
    }
    EXPECT_EQ(engine->objects().size(), before);
    // The failure is not cached: a mended file loads.
    if (c.load == Load::Data) {
        // The same name is loaded again without setting the roots anew, so a remembered failure
        // would show here. The mended file is a Tuning whatever type the case had.
        fs::remove(file);
        Write(c.file, R"({"type": "Tuning"})");
        EXPECT_NE(engine::Assets::Load<datatest::Tuning>(c.file), nullptr);
    }
}

// The size cases ask for one byte more than these, the smallest size beyond each bound.
constexpr std::uintmax_t kSceneBytes = engine::content_limits::kSceneBytes;
constexpr std::uintmax_t kAssetBytes = engine::content_limits::kAssetBytes;
constexpr std::uintmax_t kBuildBytes = engine::content_limits::kBuildListBytes;
// Far past the limit, to show that the loader gives up with an error before the depth can exhaust
// the stack.
const std::string kDeepScene = R"({"objects": [)" + Nested(5000) + "]}";
// Nested adds the innermost object, so this is kMaxNesting + 1 levels, one too many.
const std::string kBarelyTooDeep = R"({"objects": [)" + Nested(engine::SceneFile::kMaxNesting) + "]}";

// The numbers fail at different stages. 1e999 does not fit a double (about 1.8e308 at most), so
// parsing already fails. 1e300 and -1e39 fit a double but not a float (about 3.4e38), so the field
// refuses them. 1e30 would fit a float but not an int, which ends at 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Loaders, HostileContent,
    ::testing::Values(
        HostileCase{"SceneNumberBeyondDouble", Load::Scene, "Big", R"({"objects": [{"transform": {"position": [1e999, 0, 0]}}]})", "malformed JSON"},
        HostileCase{"SceneNumberBeyondFloat", Load::Scene, "Wide", R"({"objects": [{"components": [{"type": "Vehicle", "speed": 1e300}]}]})", "beyond float range"},
        HostileCase{"ScenePositionBeyondFloat", Load::Scene, "Far", R"({"objects": [{"transform": {"position": [0, -1e300, 0]}}]})", "beyond float range"},
        HostileCase{"SceneIntBeyondInt", Load::Scene, "Gears", R"({"objects": [{"components": [{"type": "Vehicle", "gears": 1e30}]}]})", "expected an integer"},
        HostileCase{"InstanceNameNotAString", Load::Scene, "Named", R"({"objects": [{"prefab": "Prefabs/Box", "name": 5}]})", "expected a string"},
        HostileCase{"InstanceNameAnObject", Load::Scene, "Named2", R"({"objects": [{"prefab": "Prefabs/Box", "name": {"a": 1}}]})", "expected a string"},
        HostileCase{"SceneNestedThousandsDeep", Load::Scene, "Deep", kDeepScene, "nested more than"},
        HostileCase{"SceneOneLevelTooDeep", Load::Scene, "Deeper", kBarelyTooDeep, "nested more than"},
        HostileCase{"SceneNestingThroughPrefab", Load::Scene, "Via", R"({"objects": [{"prefab": "Prefabs/Deep"}]})", "nested more than"},
        HostileCase{"PrefabNumberBeyondDouble", Load::Prefab, "Prefabs/Big", R"({"root": {"layer": -1e999}})", "malformed JSON"},
        HostileCase{"PrefabNestedThousandsDeep", Load::Prefab, "Prefabs/Deeper", R"({"root": )" + Nested(5000) + "}", "nested more than"},
        HostileCase{"DataNumberBeyondDouble", Load::Data, "Big", R"({"type": "Tuning", "fields": {"gain": 1e999}})", "malformed JSON"},
        HostileCase{"DataNumberBeyondFloat", Load::Data, "Wide", R"({"type": "Tuning", "fields": {"gain": -1e39}})", "beyond float range"},
        HostileCase{"DataIntBeyondInt", Load::Data, "Steps", R"({"type": "Tuning", "fields": {"steps": [1, 99999999999999999999]}})", "expected an integer"},
        HostileCase{"DataListenerNamesItself", Load::Data, "RelaySelf", R"({"type": "Relay", "fields": {"onFire": [{"asset": "RelaySelf", "call": "Fire"}]}})", "refers to itself"},
        HostileCase{"DataListenersNameEachOther", Load::Data, "RelayA", R"({"type": "Relay", "fields": {"onFire": [{"asset": "RelayB", "call": "Fire"}]}})", "refers to itself"},
        HostileCase{"BuildListNumberBeyondDouble", Load::BuildList, "build", R"({"scenes": [], "x": 1e999})", "field 'scenes'"},
        HostileCase{"BuildListScenesAString", Load::BuildList, "build", R"({"scenes": "Scenes/Menu"})", "the build list is"},
        HostileCase{"BuildListWithoutScenes", Load::BuildList, "build", R"({"levels": ["Scenes/Menu"]})", "the build list is"},
        HostileCase{"BuildListNotAnObject", Load::BuildList, "build", R"(["Scenes/Menu"])", "the build list is"},
        HostileCase{"BuildListSceneNotAString", Load::BuildList, "build", R"({"scenes": ["Scenes/Menu", 5]})", "field 'scenes'"},
        // Files beyond their kind's bound are refused by their size, before they are read.
        HostileCase{"SceneBeyondItsBound", Load::Scene, "Huge", "{}", "more than the 64 MiB a scene file may be", kSceneBytes + 1},
        HostileCase{"PrefabBeyondItsBound", Load::Prefab, "Prefabs/Huge", "{}", "more than the 64 MiB a prefab may be", kSceneBytes + 1},
        HostileCase{"DataBeyondItsBound", Load::Data, "Huge", "{}", "more than the 16 MiB a data asset may be", kAssetBytes + 1},
        HostileCase{"DataFarBeyondItsBound", Load::Data, "Vast", "{}", "more than the 16 MiB a data asset may be", std::uintmax_t{1} << 40},
        HostileCase{"BuildListBeyondItsBound", Load::BuildList, "build", "{}", "more than the 1 MiB a build list may be", kBuildBytes + 1},
        // A FIFO would block the read for ever (looked up by name, the content roots skip it).
        HostileCase{"SceneAFifo", Load::Scene, "Pipe", "", "not a regular file", 0, true}),
    [](const auto& info) { return std::string(info.param.label); });

// Puts broken scenes behind the scene manager, where a failure has to come back through the load
// operation and the log instead of an exception.
class HostileSceneLoad : public testing_support::EngineFixture {
protected:
    // Broken.json fails while parsing, as 1e999 fits no double; Typed.json is valid JSON whose
    // prefab is a number, so it fails later, while the scene is built. Their places in the build
    // list, 0 and 1, are the indices the test loads.
    HostileSceneLoad() {
        fs::create_directories(root);
        std::ofstream(root / "Broken.json") << R"({"objects": [{"transform": {"position": [1e999, 0, 0]}}]})";
        std::ofstream(root / "Typed.json") << R"({"objects": [{"prefab": 7}]})";
        engine::Assets::SetRoots({root});
        scenes.SetBuildList({"Broken", "Typed"});
    }
    ~HostileSceneLoad() override {
        engine::Assets::SetRoots({datatest::Fixtures()});
        fs::remove_all(root);
    }
    // Named apart from the other fixture's directory, since both remove theirs whole at the end.
    const fs::path root = fs::temp_directory_path() / ("crosswire_hostile_scene_" + std::to_string(::getpid()));
    engine::SceneManager& scenes = *engine::SceneManager::Install(*engine);
};

TEST_F(HostileSceneLoad, FailedAsynchronousLoadEndsAndIsReportedOnce) {
    // Both loads run in one engine, so the second also shows that a failed load does not block the
    // next.
    for (int index : {0, 1}) {
        ExpectError("scene load failed");
        auto op = engine::SceneManager::LoadSceneAsync(index);
        Step(5);
        EXPECT_TRUE(op->isDone()) << index;
        EXPECT_TRUE(op->failed()) << index;
        const std::vector<std::string> errors = log.Errors();
        const auto reports = std::count_if(errors.begin(), errors.end(), [](const std::string& l) {
            return l.find("scene load failed") != std::string::npos;
        });
        // The log keeps the earlier failure: one report after index 0, two after index 1. A load
        // that reported again on a later step would exceed this.
        EXPECT_EQ(reports, index + 1) << "each failure is reported exactly once";
    }
}

}  // namespace
