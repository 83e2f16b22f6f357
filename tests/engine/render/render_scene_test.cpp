// A scene built from components, drawn by the render system with Mesa's software renderer and
// read back: coarse features only (which colour is where), never exact pixels.
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/gl_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::Material;
using engine::Mesh;
using engine::MeshRenderer;
using engine::Vec3;
using testing_support::At;
using testing_support::Looks;
using testing_support::Rgb;

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// The bounds are loose because lighting changes the shade: a red of 130 or 250 passes, but a
// second channel at 60 or more does not. IsGrey wants nearly equal channels between the extremes,
// so white, black and the blue sky all fail it.
bool IsRed(Rgb c) { return c.r > 120 && c.g < 60 && c.b < 60; }
bool IsGreen(Rgb c) { return c.g > 120 && c.r < 60 && c.b < 60; }
bool IsGrey(Rgb c) { return c.r > 50 && c.r < 220 && std::abs(c.r - c.g) < 14 && std::abs(c.r - c.b) < 14; }

// Each test gets a new fixture object and so a fresh scene and fresh materials. SetUp builds
// camera, sun, ground and box, the test alters them, and Frame steps the engine and reads the
// result. The renderer comes from the base class and is null when there is no GL.
class RenderScene : public testing_support::GlSuite<testing_support::EngineFixture, kWidth, kHeight> {
protected:
    void SetUp() override {
        if (!renderer) GTEST_SKIP() << SkipReason();
        system = engine::RenderSystem::Install(*engine, renderer);
        // HalfRenderScaleKeepsTheCoarsePicture lowers this, so it is set here rather than relied
        // on.
        system->SetRenderScale(1.0f);

        GameObject* cameraObject = Make("camera");
        // Unrotated, the camera looks along +z at its own height of 1. The box at {0, 1, 0}
        // therefore sits on the view axis, which is why the tests sample 0.5, 0.5 for it.
        cameraObject->transform()->set_position({0, 1, -5});
        cameraObject->AddComponent<engine::Camera>();
        Make("sun")->AddComponent<engine::Light>()->transform()->set_eulerAngles({50, 30, 0});

        auto* ground = Make("ground")->AddComponent<MeshRenderer>();
        ground->mesh = Mesh::Plane(60);
        ground->set_material(grey);
        GameObject* boxObject = Make("box");
        boxObject->transform()->set_position({0, 1, 0});
        box = boxObject->AddComponent<MeshRenderer>();
        box->mesh = Mesh::Box();
        box->set_material(red);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after SetUp has skipped, and then system is still null.
        // Otherwise the scene is cleared first, while the render system its components draw
        // through is still installed.
        if (!system) return;
        engine->ClearScene();
        engine->RemoveModule(system);
    }

    // Runs one frame and reads back what the window would show.
    Image Frame() {
        Step(1);
        return ReadFrame();
    }

    engine::RenderSystem* system = nullptr;
    // Belongs to its game object, so it is usable only until ClearScene in TearDown.
    MeshRenderer* box = nullptr;
    std::shared_ptr<Material> red = std::make_shared<Material>(Color{1, 0, 0, 1});
    std::shared_ptr<Material> green = std::make_shared<Material>(Color{0, 1, 0, 1});
    std::shared_ptr<Material> grey = std::make_shared<Material>(Color{0.5f, 0.5f, 0.5f, 1});
};

TEST_F(RenderScene, CameraSeesTheBoxOnTheGround) {
    const Image image = Frame();
    ASSERT_TRUE(engine::WritePng(image, "/tmp/crosswire_scene_red.png"));
    EXPECT_TRUE(Looks(IsRed(At(image, 0.5f, 0.5f)), At(image, 0.5f, 0.5f), "red box in the centre"));
    // Points are fractions of the picture with y counted from the top: 0.9 is near the bottom
    // edge, 0.1 near the top.
    EXPECT_TRUE(Looks(IsGrey(At(image, 0.5f, 0.9f)), At(image, 0.5f, 0.9f), "grey ground below"));
    EXPECT_TRUE(Looks(IsGrey(At(image, 0.1f, 0.8f)), At(image, 0.1f, 0.8f), "grey ground to the side"));
    const Rgb sky = At(image, 0.5f, 0.1f);
    EXPECT_TRUE(Looks(sky.b > sky.r + 20, sky, "sky above"));
}

TEST_F(RenderScene, NewMaterialShowsTheSameFrame) {
    EXPECT_TRUE(IsRed(At(Frame(), 0.5f, 0.5f)));
    box->set_material(green);
    const Image image = Frame();
    ASSERT_TRUE(engine::WritePng(image, "/tmp/crosswire_scene_green.png"));
    EXPECT_TRUE(Looks(IsGreen(At(image, 0.5f, 0.5f)), At(image, 0.5f, 0.5f), "green box"));
    // Changing the shared material itself works the same way.
    green->color = {1, 0, 0, 1};
    // The box still holds the same material pointer, so the new colour arrives without another
    // set_material. This fails if the colour is captured when the material is assigned.
    EXPECT_TRUE(IsRed(At(Frame(), 0.5f, 0.5f)));
}

TEST_F(RenderScene, HalfRenderScaleKeepsTheCoarsePicture) {
    system->SetRenderScale(0.5f);
    const Image image = Frame();
    ASSERT_TRUE(engine::WritePng(image, "/tmp/crosswire_scene_half.png"));
    // The scene is drawn 80 pixels wide, yet the picture read back is still 160.
    EXPECT_EQ(renderer->scene_width(), kWidth / 2);
    EXPECT_EQ(image.width, kWidth);
    EXPECT_TRUE(Looks(IsRed(At(image, 0.5f, 0.5f)), At(image, 0.5f, 0.5f), "red box"));
    EXPECT_TRUE(Looks(IsGrey(At(image, 0.5f, 0.9f)), At(image, 0.5f, 0.9f), "grey ground"));
}

TEST_F(RenderScene, SharedMeshAndMaterialDrawInOneCall) {
    // One mesh and one material for all fifty: sharing both is what lets them go into a single
    // draw call.
    const auto cube = Mesh::Box({0.3f, 0.3f, 0.3f});
    for (int i = 0; i < 50; ++i) {
        GameObject* o = Make("small");
        // Ten columns by five rows, by remainder and integer division. For i = 37 the column is 7
        // and the row 3, giving x = 2.5 * 0.4 = 1.0 and y = 2.2 + 1.2 = 3.4. The block has to stay
        // in view, or the instance count below drops.
        o->transform()->set_position({(i % 10 - 4.5f) * 0.4f, 2.2f + (i / 10) * 0.4f, 2});
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = cube;
        r->set_material(green);
    }
    Frame();
    // Fifty small boxes, the ground and the red box.
    EXPECT_EQ(renderer->stats().instances, 52);
    EXPECT_EQ(renderer->stats().drawCalls, 3) << "ground, red box, and one call for the fifty";
}

// A material with a tile lays its picture over the ground by world position, repeating every
// `tile` metres, instead of stretching it once over the mesh.
TEST_F(RenderScene, ATiledMaterialRepeatsItsPictureOverTheGroundByWorldPosition) {
    // Filling with 255 makes every pixel opaque, as the loop below writes only the first three of
    // its four bytes.
    engine::Image stripes{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 255)};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* p = stripes.rgba.data() + (y * 8 + x) * 4;
            p[0] = x < 4 ? 255 : 0;  // red half, then green half
            p[1] = x < 4 ? 0 : 255;
            p[2] = 0;
        }
    }
    // White and unlit, so the stripe colours reach the screen unshaded and the red test can be
    // trusted to split them.
    auto tiled = std::make_shared<Material>(Color{1, 1, 1, 1}, engine::MaterialMode::Unlit);
    tiled->texture = std::make_shared<engine::Texture>(stripes);
    // This clears the view from above and leaves the ground as the one active MeshRenderer for the
    // search below.
    box->gameObject()->SetActive(false);
    GameObject* down = Make("down");
    down->transform()->set_position({0, 6, 0});
    down->transform()->set_eulerAngles({90, 0, 0});
    // The higher depth draws this camera after the fixture's own, so its picture is the one read
    // back.
    down->AddComponent<engine::Camera>()->depth = 1;
    // Walks the middle row from 0.02 to about 0.96 and returns how often the colour flips between
    // red and not red, and how many samples are red. The first sample only sets the starting
    // colour, so reds can reach 49 at most.
    const auto switches = [&](const Image& image) {
        int count = 0, reds = 0;
        bool wasRed = IsRed(At(image, 0.02f, 0.5f));
        for (int i = 1; i < 50; ++i) {
            const bool red = IsRed(At(image, 0.02f + i * 0.0192f, 0.5f));
            count += red != wasRed;
            reds += red;
            wasRed = red;
        }
        return std::pair{count, reds};
    };
    auto* ground = engine::FindObjectOfType<MeshRenderer>();
    ASSERT_NE(ground, nullptr);
    ground->set_material(tiled);
    const Image once = Frame();
    EXPECT_LE(switches(once).first, 1) << "without a tile the picture spans the whole 60 m plane";
    tiled->tile = 2;
    const Image image = Frame();
    ASSERT_TRUE(engine::WritePng(image, "/tmp/crosswire_scene_tiled.png"));
    const auto [count, reds] = switches(image);
    // With a 2 m tile the colour changes every metre, so five changes need only about 4 m of
    // ground in view. The red count then has to be neither nearly none nor nearly all of the 49.
    EXPECT_GE(count, 5) << "a 2 m repeat shows several stripes across the view";
    EXPECT_GT(reds, 10);
    EXPECT_LT(reds, 40);
}

// The ground's layers: where the mask's blue paints it, the cover's picture shows instead of the
// ground's own; elsewhere the ground's own.
TEST_F(RenderScene, TheMaskLaysTheCoverOverTheGroundWhereItPaintsIt) {
    const auto solid = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        engine::Image image{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 255)};
        for (int i = 0; i < 64; ++i) {
            image.rgba[i * 4 + 0] = r;
            image.rgba[i * 4 + 1] = g;
            image.rgba[i * 4 + 2] = b;
        }
        return std::make_shared<engine::Texture>(image);
    };
    engine::Image painted{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 0)};
    // Offset 2 in each pixel is the blue byte, the one that lays the cover.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) painted.rgba[(y * 8 + x) * 4 + 2] = x < 4 ? 255 : 0;  // the cover on the -x half
    auto layered = std::make_shared<Material>(Color{1, 1, 1, 1}, engine::MaterialMode::Unlit);
    // The ground's own picture is blue and the cover red, so one pixel tells which layer won.
    // Being solid, neither shows its repeat.
    layered->texture = solid(0, 0, 255);
    layered->tile = 2;
    layered->cover = solid(255, 0, 0);
    layered->coverTile = 3;
    layered->mask = std::make_shared<engine::Texture>(painted);
    // Matches the 60 m plane centred on the origin, so the mask lies over it exactly once and its
    // painted edge runs through x = 0, right under the camera.
    layered->maskArea = {-30, -30, 60};
    box->gameObject()->SetActive(false);
    GameObject* down = Make("down");
    down->transform()->set_position({0, 6, 0});
    down->transform()->set_eulerAngles({90, 0, 0});
    down->AddComponent<engine::Camera>()->depth = 1;
    auto* ground = engine::FindObjectOfType<MeshRenderer>();
    ASSERT_NE(ground, nullptr);
    ground->set_material(layered);
    const auto blue = [](Rgb c) { return c.b > 120 && c.r < 60 && c.g < 60; };
    const Image image = Frame();
    ASSERT_TRUE(engine::WritePng(image, "/tmp/crosswire_scene_layers.png"));
    const Rgb left = At(image, 0.2f, 0.5f), right = At(image, 0.8f, 0.5f);
    // Either order passes, so the test does not depend on which side of the picture -x falls when
    // looking straight down.
    EXPECT_TRUE((IsRed(left) && blue(right)) || (blue(left) && IsRed(right))) << "one half covered, the other bare";

    // Nothing painted: the ground's own picture everywhere.
    for (int i = 0; i < 64; ++i) painted.rgba[i * 4 + 2] = 0;
    layered->mask = std::make_shared<engine::Texture>(painted);
    const Image bare = Frame();
    EXPECT_TRUE(blue(At(bare, 0.2f, 0.5f)) && blue(At(bare, 0.8f, 0.5f)));
}

TEST_F(RenderScene, InactiveCameraDrawsNothingAndDeeperCameraWins) {
    // A second camera looking at the sky from above, drawn after the first, covers it.
    GameObject* up = Make("up");
    // Pitched 80 degrees upward from 50 m, it has neither ground nor box in view.
    up->transform()->set_position({0, 50, 0});
    up->transform()->set_eulerAngles({-80, 0, 0});
    auto* skyCamera = up->AddComponent<engine::Camera>();
    skyCamera->depth = 1;
    Rgb c = At(Frame(), 0.5f, 0.5f);
    EXPECT_TRUE(Looks(c.b > c.r + 20, c, "sky from the deeper camera"));
    up->SetActive(false);
    c = At(Frame(), 0.5f, 0.5f);
    EXPECT_TRUE(Looks(IsRed(c), c, "red box once it is off"));
}

TEST_F(RenderScene, ParticlesGlowInFrontOfTheBox) {
    GameObject* o = Make("flash");
    o->transform()->set_position({0, 1, -2});
    auto* e = o->AddComponent<engine::ParticleEffect>();
    // One burst of 40 at time zero and no steady rate. With no speed they stay stacked on one
    // spot, and the 5 second life outlasts both frames.
    e->bursts = {{0.0f, 40}};
    e->rateOverTime = 0;
    e->startSpeed = 0;
    e->startSize = 1.0f;
    e->startColor = e->endColor = {0.2f, 0.2f, 1.0f, 1.0f};
    e->startLifetime = 5;
    Frame();  // emitted in this frame's step
    const Image image = Frame();
    ASSERT_TRUE(engine::WritePng(image, "/tmp/crosswire_scene_particles.png"));
    EXPECT_GE(renderer->stats().billboards, 40);
    const Rgb c = At(image, 0.5f, 0.5f);
    // Ordinary blending would pull red down toward the particles' own 0.2. Red staying high beside
    // blue shows that the colours are added.
    EXPECT_TRUE(Looks(c.b > 200 && c.r > 200, c, "blue added onto red"));
}

}  // namespace
