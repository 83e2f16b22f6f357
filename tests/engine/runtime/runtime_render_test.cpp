/*
 * Checks what the installed runtime makes of scene, mesh and material data without a window. The
 * Yard tests load one fixture scene and compare the resulting components, and then the saved JSON,
 * with what the file says. The mesh tests cover the sharing of equal descriptions and a long table
 * of faulty ones, each sent through the scene loader so that the error names the file and the
 * field as well as the problem. The last test sets a process-wide start-up hook and uses its own
 * engine, because the hook has to be in place before Runtime::Install.
 */
#include "tests/engine/runtime/runtime_fixture.h"
#include "engine/data/json.h"

#include "engine/audio/audio_system.h"
#include "engine/core/error.h"
#include "engine/data/scene_manager.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/mesh_value.h"
#include "engine/render/render_system.h"

#include <gtest/gtest.h>

#include <fstream>

namespace runtime_testing {
namespace {

using engine::Json;

class RuntimeRenderTest : public RuntimeFixture {};

// Parses the file directly, past the scene loader, so the save test compares with what is on disk.
// A file that can't be opened gives no input, and parse throws.
Json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return Json::parse(in);
}

TEST_F(RuntimeRenderTest, WithoutAListenerTheSceneIsHeardFromTheDrawingCamera) {
    engine::GameObject* eye = Make("Eye");
    eye->transform()->set_position({3, 2, -5});
    eye->AddComponent<engine::Camera>();
    // A step lets the installed modules take up the new camera before the position is read; the
    // same holds after the camera is switched off.
    Step();
    EXPECT_EQ(modules.audio->listenerPosition(), engine::Vec3(3, 2, -5));
    eye->SetActive(false);  // no camera draws: the origin
    Step();
    EXPECT_EQ(modules.audio->listenerPosition(), engine::Vec3::zero());
}

TEST_F(RuntimeRenderTest, TheYardsViewComesFromData) {
    const auto roots = LoadYard();
    engine::GameObject* crate = Root(roots, "Crate");
    engine::GameObject* ground = Root(roots, "Ground");
    // Root yields null on a miss, and the lines below dereference both, so the test stops here if
    // either is absent.
    ASSERT_TRUE(crate && ground);

    const auto* renderer = crate->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->mesh, nullptr);
    ASSERT_NE(renderer->material(), nullptr);
    EXPECT_FLOAT_EQ(renderer->material()->color.g, 0.55f);
    // One material asset for both, so they can share a batch.
    EXPECT_EQ(ground->GetComponent<engine::MeshRenderer>()->material(), renderer->material());
    EXPECT_FLOAT_EQ(renderer->mesh->bounds().max.y, 0.5f);

    // Found through the static accessor and not through the loaded roots, so this also shows that
    // loading the scene made its camera the main one.
    const auto* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->gameObject()->name, "Main Camera");
    EXPECT_FLOAT_EQ(camera->fieldOfView, 50.0f);
    const auto* light = Root(roots, "Sun")->GetComponent<engine::Light>();
    EXPECT_EQ(light->fog, engine::FogMode::Linear);
    EXPECT_FLOAT_EQ(light->intensity, 1.2f);

    // Headless, the render system still finds what the camera sees.
    ASSERT_NE(modules.render, nullptr);
    // No renderer exists, yet the system does: visibility has to be worked out apart from any
    // drawing. It is read only after a step.
    EXPECT_EQ(modules.render->renderer(), nullptr);
    Step();
    EXPECT_TRUE(renderer->isVisible());
}

// What the loader read, the saver writes back: every registered field has both directions.
TEST_F(RuntimeRenderTest, TheYardSavesAsItWasWritten) {
    const auto roots = LoadYard();
    const Json saved = engine::SceneFile::Save(roots);
    const Json file = ReadJson(Fixtures() / "Scenes/Yard.json");
    // The loop runs to the file's count and indexes both lists, so a shorter saved list would be
    // read past its end. Comparing by index also means that the roots must be saved in the order
    // they were loaded.
    ASSERT_EQ(saved["objects"].size(), file["objects"].size());
    for (size_t i = 0; i < file["objects"].size(); ++i)
        EXPECT_EQ(saved["objects"][i], file["objects"][i]) << saved["objects"][i].dump();
}

// Compares pointers, not geometry: equal means the very same mesh object.
TEST_F(RuntimeRenderTest, EqualMeshDescriptionsShareOneMesh) {
    // Held for the whole test, so the mesh is still alive when the next descriptions are looked
    // up.
    const auto box = engine::MeshFromDescription(Json::parse(R"({"shape": "box", "size": [1, 2, 1]})"), "test");
    // The same keys in another order must give the same mesh, so sharing goes by the meaning of
    // the description and not by its text.
    EXPECT_EQ(engine::MeshFromDescription(Json::parse(R"({"size": [1, 2, 1], "shape": "box"})"), "test"), box);
    // A box without a size is a different description and gets a mesh of its own.
    EXPECT_NE(engine::MeshFromDescription(Json::parse(R"({"shape": "box"})"), "test"), box);
    EXPECT_EQ(engine::DescriptionOf(box.get()), Json::parse(R"({"shape": "box", "size": [1, 2, 1]})"));
    // A mesh file is an asset like any other.
    const auto spike = engine::Assets::Load<engine::Mesh>("meshes/Spike");
    ASSERT_NE(spike, nullptr);
    EXPECT_FLOAT_EQ(spike->bounds().max.y, 1.0f);
    EXPECT_EQ(engine::Assets::PathOf(spike.get()), "meshes/Spike");
}

// A terrain whose every vertex would be measured against thousands of rectangles.
const std::string& TooManyFlats() {
    // Built on the first call and kept until the program ends. The case table stores only its
    // c_str(), which would dangle if the text were a temporary.
    static const std::string text = [] {
        std::string flats;
        // 65 is one more than the 64 allowed, and each rectangle is valid by itself, so only the
        // count can be at fault. The comma goes before every entry but the first, which leaves
        // none trailing.
        for (int i = 0; i < 65; ++i) flats += std::string(i ? ", " : "") + R"({"halfX": 1, "halfZ": 1})";
        return R"({"shape": "terrain", "flats": [)" + flats + "]}";
    }();
    return text;
}

// One faulty mesh value and the complaint it must raise. The pointers own nothing: they refer to
// literals or to the static text of TooManyFlats.
struct BrokenMesh {
    // Becomes the end of the test's name, so it must be unique in the table and made of characters
    // gtest accepts there, such as letters and digits.
    const char* name;
    // Pasted into the scene as it stands, so an asset path carries its own quotes while 42 arrives
    // as a number.
    const char* json;
    // A part of the expected message, not the whole of it.
    const char* message;
};

// The fixture already brings in gtest's Test class, so only the parameter interface is added;
// TestWithParam would bring in a second copy.
class RuntimeBrokenMesh : public RuntimeFixture, public ::testing::WithParamInterface<BrokenMesh> {};

TEST_P(RuntimeBrokenMesh, NamesTheFileObjectAndProblem) {
    // Joined as text and parsed as one document: the case "Number" gives a MeshRenderer whose
    // "mesh" is 42. The parse stands outside the try, so a case must be valid JSON itself; input
    // the parser rejects, such as 1e999, has to sit in a mesh file that the loader opens.
    const Json scene = Json::parse(std::string(R"({"objects": [{"name": "Thing", "components": [{"type": "MeshRenderer", "mesh": )") +
                                   GetParam().json + "}]}]}");
    try {
        engine::SceneFile::Build(scene, "broken.json");
        FAIL() << "no error";
    } catch (const engine::Error& e) {
        const std::string what = e.what();
        // The message must lead to the fault step by step: the name handed to Build, then the
        // component and its field, then the problem itself.
        EXPECT_NE(what.find("broken.json"), std::string::npos) << what;
        EXPECT_NE(what.find("MeshRenderer.mesh"), std::string::npos) << what;
        EXPECT_NE(what.find(GetParam().message), std::string::npos) << what;
    }
    // A build that fails must leave nothing behind, so Thing can't stay in the engine half made.
    EXPECT_TRUE(engine->objects().empty());
}

// Several numbers are picked for how they convert. 4294967336 is 2^32 + 40 and would become a
// valid 40 if cut to 32 bits, so the range has to be checked before narrowing;
// 18446744073709551615 is 2^64 - 1, which turns into -1 when read as signed. 1e39 fits a double
// but not a float, whose largest value is about 3.4e38. ShortCapsule asks for height 1 where
// radius 1 needs at least 2. The last argument names each test after its row.
INSTANTIATE_TEST_SUITE_P(Cases, RuntimeBrokenMesh,
                         ::testing::Values(BrokenMesh{"UnknownShape", R"({"shape": "teapot"})", "unknown shape 'teapot'"},
                                           BrokenMesh{"NoShape", R"({"size": 2})", "\"shape\" is missing"},
                                           BrokenMesh{"FlatBox", R"({"shape": "box", "size": [1, 0, 1]})", "more than 0"},
                                           BrokenMesh{"ForeignKey", R"({"shape": "sphere", "height": 2})", "not a key of a sphere"},
                                           BrokenMesh{"ShortCapsule", R"({"shape": "capsule", "radius": 1, "height": 1})",
                                                      "twice its radius"},
                                           BrokenMesh{"HullNoWidth", R"({"shape": "hull", "top": [0, 0, 0]})", "width is a share"},
                                           BrokenMesh{"HullInsetPastMiddle", R"({"shape": "hull", "bottom": [1, 0.6, 0]})", "insets are shares"},
                                           BrokenMesh{"HullShortFace", R"({"shape": "hull", "top": [1, 0]})", "three numbers"},
                                           BrokenMesh{"FigureWithoutPart", R"({"shape": "figure"})", "one of legs, body"},
                                           BrokenMesh{"FigureUnknownPart", R"({"shape": "figure", "part": "tail"})", "one of legs, body"},
                                           BrokenMesh{"FigureShortPose", R"({"shape": "figure", "part": "legs", "pose": [0, 0, 0]})", "expected 6 numbers"},
                                           BrokenMesh{"FigureKneeTurnedRound", R"({"shape": "figure", "part": "legs", "pose": [0, 0, 0, 400, 0, 0]})",
                                                      "from -180 to 180"},
                                           BrokenMesh{"FigureTurnNotAUnitQuaternion", R"({"shape": "figure", "part": "head", "turn": [0, 0, 0, 2]})",
                                                      "a unit quaternion"},
                                           BrokenMesh{"CabinSillAboveTheRoof", R"({"shape": "cabin", "sill": 1.5})", "share of the height"},
                                           BrokenMesh{"CabinRoofPastMiddle", R"({"shape": "cabin", "roof": [1, 0.5, 0]})", "insets are shares"},
                                           BrokenMesh{"WheelWithoutWidth", R"({"shape": "wheel", "width": 0})", "more than 0"},
                                           BrokenMesh{"WheelOfAThousandTreads", R"({"shape": "wheel", "treads": 1000})", "from 0 to 64"},
                                           BrokenMesh{"RuinBrokenToTheGround", R"({"shape": "ruin", "broken": 1})", "from 0 to 0.95"},
                                           BrokenMesh{"TerrainFlatsNotAList", R"({"shape": "terrain", "flats": {"x": 0}})", "a list of at most 64 rectangles"},
                                           BrokenMesh{"TerrainTooManyFlats", TooManyFlats().c_str(), "at most 64 rectangles"},
                                           BrokenMesh{"TerrainFlatNoWidth", R"({"shape": "terrain", "flats": [{"x": 0, "z": 0, "halfZ": 5}]})",
                                                      "'halfX': must be more than 0"},
                                           BrokenMesh{"TerrainFlatForeignKey", R"({"shape": "terrain", "flats": [{"halfX": 1, "halfZ": 1, "y": 2}]})",
                                                      "'y' is not a key of a rectangle"},
                                           BrokenMesh{"TerrainSunken", R"({"shape": "terrain", "relief": -3})", "must be 0 or more"},
                                           BrokenMesh{"TerrainMillionCells", R"({"shape": "terrain", "cells": 1000000})", "from 1 to 1024"},
                                           BrokenMesh{"TerrainNegativeSeed", R"({"shape": "terrain", "seed": -1})", "'seed': expected a whole number"},
                                           BrokenMesh{"MissingFile", R"("meshes/Nothing")", "no asset 'meshes/Nothing'"},
                                           // A file's JSON error says where it breaks.
                                           BrokenMesh{"TornFile", R"("meshes/Torn")", "not valid JSON: [json.exception.parse_error.101] parse error at line 3, column"},
                                           BrokenMesh{"NumberBeyondDoubleInAFile", R"("meshes/Vast")", "not valid JSON: [json.exception.out_of_range.406] number overflow parsing '1e999'"},
                                           BrokenMesh{"Number", "42", "an asset path or an object"},
                                           // Hostile sizes: each would overflow, exhaust memory or be undefined.
                                           BrokenMesh{"SegmentsIntMax", R"({"shape": "cylinder", "segments": 2147483647})", "from 3 to 512"},
                                           BrokenMesh{"HugeSphere", R"({"shape": "sphere", "segments": 20000, "rings": 20000})", "from 3 to 512"},
                                           BrokenMesh{"RingsBeyond64Bits", R"({"shape": "capsule", "rings": 18446744073709551615})", "from 2 to 512"},
                                           BrokenMesh{"SegmentsWrapTo32Bits", R"({"shape": "cone", "segments": 4294967336})", "from 3 to 512"},
                                           BrokenMesh{"MillionSubdivisions", R"({"shape": "plane", "subdivisions": 1000000})", "from 1 to 1024"},
                                           BrokenMesh{"NegativeSegments", R"({"shape": "sphere", "segments": -5})", "from 3 to 512"},
                                           BrokenMesh{"SizeBeyondFloat", R"({"shape": "box", "size": [1, 1e39, 1]})", "beyond float range"},
                                           BrokenMesh{"RadiusBeyondFloat", R"({"shape": "sphere", "radius": 1e300})", "beyond float range"}),
                         [](const ::testing::TestParamInfo<BrokenMesh>& info) { return std::string(info.param.name); });

// The game's start-up work (analytics) runs from here, with the engine ready and no scene yet;
// if it fails the run goes on.
TEST(RuntimeStartup, TheHookRunsWithTheModulesInAndBeforeAnyScene) {
    // Announced before it happens: the hook's exception is expected to end up in the log as this
    // error, not to reach the caller of Install.
    testing_support::ExpectError("the start-up hook threw: no network");
    testing_support::LogCapture log;
    int runs = 0;
    bool ready = false;
    // The hook captures locals by reference and is kept beyond this statement, so it must be
    // cleared before the test returns.
    engine::Runtime::SetStartupHook([&] {
        ++runs;
        // Stored before the throw, so the result survives the failure. A current scene manager
        // shows that the modules are in, and an empty object list that no scene is.
        ready = engine::Engine::Current().objects().empty() && engine::SceneManager::Current() != nullptr;
        throw engine::Error("no network");
    });
    {
        // An engine of its own, since the fixture's constructor would have run Install before the
        // hook could be set. The inner scope ends it before the hook is cleared.
        engine::Engine e;
        const engine::RuntimeModules m = engine::Runtime::Install(e);
        // Install calls the hook itself, once, before it returns.
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(ready);
        // The modules are still handed back although the hook threw, and the step below shows that
        // the engine goes on running.
        EXPECT_EQ(m.scenes, engine::SceneManager::Current());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no network"));
        e.Step(1.0f / 60);
    }
    engine::Runtime::SetStartupHook({});
}

}  // namespace
}  // namespace runtime_testing
