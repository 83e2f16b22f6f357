/*
 * Builds a temporary content root full of symbolic links and checks which of them the asset
 * loaders follow: a link whose target leaves the root must fail with an engine::Error that says
 * "outside", while one that ends inside the root loads as usual. The fixture's constructor lays
 * out the tree and then points engine::Assets at it, so the tests share one layout and start with
 * an empty asset cache. The tests that expect failures walk a table of cases and read the message,
 * since a plain missing file would throw too.
 */
#include "tests/engine/runtime/runtime_fixture.h"
#include "tests/support/scoped_env.h"

#include "engine/core/error.h"
#include "engine/data/scene_manager.h"
#include "engine/physics/physics_world.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/sprite.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace runtime_testing {

// A data asset for the links test: any registered asset type loads through the same door.
class LinkProbeAsset : public engine::Asset {
public:
    // Zero unless a file sets it. The file inside the root says 3 and the one outside says 7, so
    // the number tells which was read.
    int value = 0;
    static void Register(engine::TypeBuilder<LinkProbeAsset>& t) { t.Name("LinkProbeAsset").Field("value", &LinkProbeAsset::value); }
};
CROSSWIRE_REGISTER(LinkProbeAsset)

namespace {

namespace fs = std::filesystem;

// A content root whose files are links: some to a folder beside the root, some inside it.
class RuntimeContentLinksTest : public RuntimeFixture {
protected:
    RuntimeContentLinksTest() {
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and it gives
        // each run a folder of its own.
        std::string pattern = (fs::temp_directory_path() / "crosswire-asset-links-XXXXXX").string();
        base = ::mkdtemp(pattern.data());
        // The two folders are siblings under base: the targets in elsewhere are real, readable
        // files, and only their place can make a load fail.
        root = base / "content";
        outside = base / "elsewhere";
        // create_symlink makes no parent folders, so these must exist first. "meshes" is left out
        // because that name becomes a link itself.
        for (const char* dir : {"Prefabs", "sprites", "materials", "inner", "data", "Scenes"}) fs::create_directories(root / dir);
        fs::create_directories(outside / "meshes");
        // Any real picture will do: the build draws the interface's sprites.
        const char* built = std::getenv("CROSSWIRE_BUILD_CONTENT");
        // With the variable unset the path is relative rather than built from null; if no such
        // file exists, copy_file throws and the test fails in its constructor.
        const fs::path png = fs::path(built ? built : "") / "sprites" / "crosshair.png";
        // What lies outside: one of every kind.
        Write(outside / "notes.txt", "secret");
        Write(outside / "Thing.json", R"({"root": {"name": "Thing"}})");
        Write(outside / "Probe.json", R"({"type": "LinkProbeAsset", "fields": {"value": 7}})");
        Write(outside / "meshes" / "Slab.json", R"({"shape": "box"})");
        Write(outside / "Away.json", R"({"objects": [{"name": "Away"}]})");
        Write(outside / "Physics.json", R"({"gravity": [0, -1, 0]})");
        fs::copy_file(png, outside / "probe.png");
        fs::copy_file(png, outside / "tex.png");
        // The links in the root.
        fs::create_symlink(outside / "notes.txt", root / "notes.txt");
        fs::create_symlink(outside / "Thing.json", root / "Prefabs" / "Thing.json");
        fs::create_symlink(outside / "Probe.json", root / "data" / "Probe.json");
        // Here the folder is the link and Slab.json an ordinary file in it, so a check of the last
        // path element alone would miss it.
        fs::create_symlink(outside / "meshes", root / "meshes");
        fs::create_symlink(outside / "probe.png", root / "sprites" / "probe.png");
        // The material itself is a real file in the root. Only the picture beside it is a link, so
        // the refusal has to come from the texture's own load.
        Write(root / "materials" / "Linked.json", R"({"color": [1, 1, 1, 1], "texture": "tex.png"})");
        fs::create_symlink(outside / "tex.png", root / "materials" / "tex.png");
        fs::create_symlink(outside / "Away.json", root / "Scenes" / "Away.json");
        fs::create_symlink(outside / "Physics.json", root / "Physics.json");
        // And links that stay inside.
        fs::copy_file(png, root / "inner" / "ok.png");
        fs::create_symlink(root / "inner" / "ok.png", root / "sprites" / "ok.png");
        Write(root / "inner" / "Probe.json", R"({"type": "LinkProbeAsset", "fields": {"value": 3}})");
        // A relative target is resolved from the folder that holds the link: from data,
        // ../inner/Probe.json is root/inner/Probe.json. The sprite link above covers absolute
        // targets.
        fs::create_symlink("../inner/Probe.json", root / "data" / "Inside.json");
        engine::Assets::SetRoots({root});
        engine::Assets::ClearCache();
    }
    // Runs before the base destructor puts the default roots back. The error_code form keeps a
    // failed removal from throwing here, and remove_all deletes links without following them.
    ~RuntimeContentLinksTest() override {
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    // Creates or truncates the file in a folder that must exist. The temporary stream closes at
    // the end of the statement, so the text is on disk before a loader opens it.
    static void Write(const fs::path& p, const char* text) { std::ofstream(p) << text; }

    fs::path base, root, outside;
};

TEST_F(RuntimeContentLinksTest, EveryKindOfAssetRefusesALinkOutOfTheContentFolder) {
    struct Case {
        const char* what;
        // Deferred, so that the exception is thrown inside the loop's try and not while the table
        // is built.
        std::function<void()> load;
    };
    const Case cases[] = {
        {"text", [] { (void)engine::Assets::Load<engine::TextAsset>("notes"); }},
        {"prefab", [] { (void)engine::Assets::Load<engine::Prefab>("Prefabs/Thing"); }},
        {"data asset", [] { (void)engine::Assets::Load<LinkProbeAsset>("data/Probe"); }},
        {"mesh (through a linked folder)", [] { (void)engine::Assets::Load<engine::Mesh>("meshes/Slab"); }},
        {"sprite", [] { (void)engine::Assets::Load<engine::Sprite>("sprites/probe"); }},
        {"texture of a material", [] { (void)engine::Assets::Load<engine::Material>("materials/Linked"); }},
        {"scene of the build list",
         [this] {
             // The list's only entry is the linked scene, so index 0 reaches it. The error must
             // come out of LoadSceneNow itself: one that was only logged would count as a load.
             modules.scenes->SetBuildList({"Scenes/Away"});
             engine::SceneManager::LoadSceneNow(0);
         }},
        {"physics settings",
         [this] {
             // The physics settings are read from the default roots, which the variables name.
             testing_support::ScopedEnv source("CROSSWIRE_CONTENT", root.c_str());
             // Both variables are set before the install and, being declared ahead of the second
             // engine, outlive it.
             testing_support::ScopedEnv built("CROSSWIRE_BUILD_CONTENT", root.c_str());
             engine::Engine other;
             (void)engine::PhysicsWorld::Install(other);
         }},
    };
    // A failed case is recorded and the loop goes on, so one run names every kind that got
    // through. An exception of another type is not caught here and ends the test as a failure.
    for (const Case& c : cases) {
        try {
            c.load();
            ADD_FAILURE() << c.what << ": loaded from outside the content folder";
        } catch (const engine::Error& e) {
            EXPECT_NE(std::string(e.what()).find("outside"), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

// The counterpart of the test above: loaders that refused every link would pass that one and fail
// here.
TEST_F(RuntimeContentLinksTest, LinksThatStayInsideStillLoad) {
    EXPECT_NE(engine::Assets::Load<engine::Sprite>("sprites/ok"), nullptr);
    const auto probe = engine::Assets::Load<LinkProbeAsset>("data/Inside");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->value, 3);
}

// A material's picture may come from the same folder of another content root (the build draws
// some), but a link there is refused as it is beside the material, and a picture found nowhere
// is reported where the material is.
TEST_F(RuntimeContentLinksTest, AMaterialsPictureMayLieInTheSameFolderOfAnotherRoot) {
    // Lies under base, so the fixture's destructor removes it as well.
    const fs::path drawn = base / "drawn";
    fs::create_directories(drawn / "materials");
    const char* built = std::getenv("CROSSWIRE_BUILD_CONTENT");
    // This picture is in the second root only, so Drawn.json in the first can find it only by a
    // search across roots.
    fs::copy_file(fs::path(built ? built : "") / "sprites" / "crosshair.png", drawn / "materials" / "drawn.png");
    fs::create_symlink(outside / "tex.png", drawn / "materials" / "linked.png");
    Write(root / "materials" / "Drawn.json", R"({"texture": "drawn.png"})");
    Write(root / "materials" / "LinkedElsewhere.json", R"({"texture": "linked.png"})");
    Write(root / "materials" / "Nowhere.json", R"({"texture": "nowhere.png"})");
    // Replaces the fixture's single root. The folder with the material files comes first, and the
    // picture has to be found in the second.
    engine::Assets::SetRoots({root, drawn});
    engine::Assets::ClearCache();

    const auto material = engine::Assets::Load<engine::Material>("materials/Drawn");
    ASSERT_NE(material, nullptr);
    EXPECT_NE(material->texture, nullptr);
    struct Case {
        const char* path;
        const char* mentions;
    };
    // The text tells the two failures apart. The linked picture must be refused as "outside"; the
    // absent one must be reported under content, the first root's folder name, and not under
    // drawn.
    for (const Case& c : {Case{"materials/LinkedElsewhere", "outside"}, Case{"materials/Nowhere", "content/materials/nowhere.png"}}) {
        try {
            (void)engine::Assets::Load<engine::Material>(c.path);
            ADD_FAILURE() << c.path << " loaded";
        } catch (const engine::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << c.path << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace runtime_testing
