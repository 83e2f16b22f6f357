// The render components through a headless engine: visibility and its events, particles,
// cameras, materials. Nothing here needs a window.
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/render/render_system.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <limits>

#include <memory>
#include <string>

namespace {

using engine::Camera;
using engine::GameObject;
using engine::Material;
using engine::MaterialMode;
using engine::Mesh;
using engine::MeshRenderer;
using engine::ParticleEffect;
using engine::Quat;
using engine::Ref;
using engine::RenderSystem;
using engine::Vec3;

// Counts the becoming-visible calls it hears.
class VisibilityProbe : public engine::Component {
public:
    void OnBecameVisible() override { ++calls; }
    // Runs on for the life of the probe and is never reset, so a test looking for a second arrival
    // compares with the running total: 1 after the first, 2 after the next.
    int calls = 0;
};

// Gives each test its own engine with a render system already in it, and makes the two things
// visibility depends on: a camera, and a renderer with a mesh and a material. Objects only come
// into view when the engine steps, so a test places them, calls Step and then reads isVisible() or
// a probe's count.
class RenderComponents : public testing_support::EngineFixture {
protected:
    // Angles are in degrees. Left at zero the camera looks along +z, so {0, 90, 0} turns it toward
    // +x.
    Camera* MakeCamera(const std::string& name, Vec3 position, Vec3 euler = {}) {
        GameObject* o = Make(name);
        o->transform()->set_position(position);
        o->transform()->set_eulerAngles(euler);
        return o->AddComponent<Camera>();
    }
    // Every box shares the fixture's one mesh and one material, so a test that changed either
    // would change all of its boxes.
    MeshRenderer* MakeBox(const std::string& name, Vec3 position, GameObject* parent = nullptr) {
        GameObject* o = Make(name, parent);
        o->transform()->set_position(position);
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = box;
        r->set_material(red);
        return r;
    }

    // Reads the base fixture's engine while this object is still being constructed, so the engine
    // has to be made in the base's constructor. Made in SetUp, it would come too late for this
    // line.
    RenderSystem& system = *RenderSystem::Install(*engine);  // headless: visibility without drawing
    std::shared_ptr<Mesh> box = Mesh::Box();
    std::shared_ptr<Material> red = std::make_shared<Material>(engine::Color{1, 0, 0, 1});
};

TEST_F(RenderComponents, BecomesVisibleOnceWhenTheCameraTurnsTowardIt) {
    Camera* camera = MakeCamera("camera", {0, 0, 0});
    // The camera at the origin looks along +z, which puts this box a full 90 degrees off its axis.
    // It only comes into view by a turn of the camera, never by moving itself.
    MeshRenderer* target = MakeBox("target", {20, 0, 0});  // off to the right
    auto* probe = target->gameObject()->AddComponent<VisibilityProbe>();
    Step(5);
    EXPECT_EQ(probe->calls, 0);
    EXPECT_FALSE(target->isVisible());

    camera->transform()->set_eulerAngles({0, 90, 0});  // now looking along +x
    Step(1);
    EXPECT_EQ(probe->calls, 1);
    EXPECT_TRUE(target->isVisible());
    Step(10);
    EXPECT_EQ(probe->calls, 1) << "staying in view is not becoming visible again";

    // Out of view and back in is a new arrival.
    camera->transform()->set_eulerAngles({0, -90, 0});
    // Facing -x leaves the box straight behind the camera. Losing it makes no call of its own, so
    // the total read after the turn back is 2 and not 3.
    Step(2);
    EXPECT_FALSE(target->isVisible());
    camera->transform()->set_eulerAngles({0, 90, 0});
    Step(1);
    EXPECT_EQ(probe->calls, 2);
}

// The first row is the control, with everything on and one call. Each other row switches off a
// single thing, so a wrong count points at that switch.
TEST_F(RenderComponents, OnlyDrawingCamerasMakeThingsVisible) {
    struct Case {
        const char* name;
        bool cameraEnabled;
        bool cameraObjectActive;
        bool rendererEnabled;
        int expectedCalls;
    };
    const Case cases[] = {
        {"all on", true, true, true, 1},
        {"camera disabled", false, true, true, 0},
        {"camera object inactive", true, false, true, 0},
        {"renderer disabled", true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Five units back and looking along +z, the camera has the box at the origin straight
        // ahead, so only the switches can keep it from being seen.
        Camera* camera = MakeCamera("camera", {0, 0, -5});
        camera->set_enabled(c.cameraEnabled);
        camera->gameObject()->SetActive(c.cameraObjectActive);
        MeshRenderer* target = MakeBox("target", {0, 0, 0});
        target->set_enabled(c.rendererEnabled);
        auto* probe = target->gameObject()->AddComponent<VisibilityProbe>();
        Step(2);
        EXPECT_EQ(probe->calls, c.expectedCalls);
        // Clears the row's camera and box before the next row. A camera left over from the "all
        // on" row would see the later targets and spoil their expected zeros.
        engine->ClearScene();
        Step(1);
    }
}

TEST_F(RenderComponents, BecomingVisibleReachesTheOwnerAboveTheRenderer) {
    // The behaviour sits on the root; the renderer two levels down has none of its own.
    GameObject* tank = Make("tank");
    auto* owner = tank->AddComponent<VisibilityProbe>();
    GameObject* hull = Make("hull", tank);
    GameObject* world = Make("world");
    auto* above = world->AddComponent<VisibilityProbe>();
    // Completes the chain world, tank, hull, turret. With a probe on both world and tank, a call
    // that went on past the first owner would show up in the world's count.
    tank->transform()->SetParent(world->transform(), false);
    MeshRenderer* turret = MakeBox("turret", {0, 0, 0}, hull);
    MakeCamera("camera", {0, 0, -5});
    Step(1);
    EXPECT_TRUE(turret->isVisible());
    EXPECT_EQ(owner->calls, 1);
    EXPECT_EQ(above->calls, 0) << "the walk stops at the first object with a behaviour";
}

TEST_F(RenderComponents, HeadlessVisibilityUsesTheScreenAspect) {
    // 16:9 sees further to the side than 1:1: a box just outside a square view is inside a wide one.
    Camera* camera = MakeCamera("camera", {0, 0, 0});
    // With 60 degrees from top to bottom, the view at 10 units ahead reaches 10 * tan(30) = 5.8 to
    // each side on a square screen and 5.8 * 16 / 9 = 10.3 on a wide one. The unit box at x = 8
    // starts at 7.5, outside the first and inside the second.
    camera->fieldOfView = 60;
    MeshRenderer* side = MakeBox("side", {8, 0, 10});
    system.SetScreenSize(1000, 1000);
    Step(1);
    EXPECT_FALSE(side->isVisible());
    system.SetScreenSize(1920, 1080);
    Step(1);
    EXPECT_TRUE(side->isVisible());
}

// The camera with the highest depth wins among those that are enabled and on an active object. No
// step runs between the changes, so the answer has to follow them at once and can't wait for a
// frame.
TEST_F(RenderComponents, MainCameraIsTheDeepestActiveOne) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* low = MakeCamera("low", {});
    Camera* high = MakeCamera("high", {});
    low->depth = -1;
    high->depth = 3;
    EXPECT_EQ(Camera::main(), high);
    high->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), low);
    high->gameObject()->SetActive(true);
    high->set_enabled(false);
    EXPECT_EQ(Camera::main(), low);
    // The high camera is still disabled here, so destroying the low one leaves none that counts,
    // and the result is null rather than a switched-off camera.
    engine::DestroyImmediate(low->gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
}

// The scale is held between 0.1 and 1. Zero and negative values rise to 0.1, and 4 comes down to
// 1.
TEST_F(RenderComponents, RenderScaleIsClamped) {
    const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {0.0f, 0.1f}, {-3.0f, 0.1f}, {1.0f, 1.0f}, {4.0f, 1.0f}};
    for (const auto& [given, applied] : cases) {
        system.SetRenderScale(given);
        EXPECT_FLOAT_EQ(system.renderScale(), applied) << given;
    }
}

TEST_F(RenderComponents, BoundsFollowTheObject) {
    MeshRenderer* r = MakeBox("box", {3, 0, 0});
    // The unit box reaches 0.5 from its centre. Doubled along x it reaches 1, so around x = 3 it
    // spans 2 to 4, while y keeps its 0.5.
    r->transform()->set_localScale({2, 1, 1});
    const engine::Bounds b = r->bounds();
    EXPECT_NEAR(b.min().x, 2.0f, 1e-5f);
    EXPECT_NEAR(b.max().x, 4.0f, 1e-5f);
    EXPECT_NEAR(b.max().y, 0.5f, 1e-5f);
}

// ---------------------------------------------------------------------------------------------
// Particles

class Particles : public testing_support::EngineFixture {
protected:
    // Seeds the random numbers so that every run draws the same particles, and turns the steady
    // emission off, so a count comes only from the bursts or rates the test sets itself.
    ParticleEffect* MakeEffect(float duration, float lifetime) {
        engine::Random::Seed(7);
        auto* e = Make("effect")->AddComponent<ParticleEffect>();
        e->playOnAwake = false;
        e->duration = duration;
        e->startLifetime = lifetime;
        e->rateOverTime = 0;
        return e;
    }
};

TEST_F(Particles, TotalTimeIsDurationPlusLifetime) {
    ParticleEffect* e = MakeEffect(2.0f, 0.75f);
    EXPECT_FLOAT_EQ(e->totalTime(), 2.75f);
}

TEST_F(Particles, BurstParticlesLiveOutTheirLifetime) {
    ParticleEffect* e = MakeEffect(0.5f, 1.0f);
    // Pairs of a time in seconds from the start and a number of particles. The second burst at
    // 0.25 s falls within the 0.5 s cycle.
    e->bursts = {{0.0f, 30}, {0.25f, 5}};
    e->Play();
    Step(1);
    EXPECT_EQ(e->particleCount(), 30);
    StepSeconds(0.3f);
    EXPECT_EQ(e->particleCount(), 35);
    EXPECT_TRUE(e->isPlaying());
    // The first burst dies at 1 s, the second at 1.25 s.
    StepSeconds(0.7f - 2 * kFrame);
    EXPECT_EQ(e->particleCount(), 35);
    StepSeconds(4 * kFrame);
    EXPECT_EQ(e->particleCount(), 5);
    StepSeconds(0.3f);
    EXPECT_EQ(e->particleCount(), 0);
    EXPECT_FALSE(e->isPlaying());
}

TEST_F(Particles, ContinuousEmissionFollowsTheRate) {
    ParticleEffect* e = MakeEffect(1.0f, 5.0f);
    // 120 a second gives 60 after half a second. By 1.5 s the count stands at 120 and not 180,
    // because the cycle ended at 1 s, and the 5 s lifetime means that none has died yet.
    e->rateOverTime = 120;
    e->Play();
    StepSeconds(0.5f);
    EXPECT_NEAR(e->particleCount(), 60, 2);
    StepSeconds(1.0f);
    EXPECT_NEAR(e->particleCount(), 120, 2) << "emission ends with the duration";
    EXPECT_FALSE(e->isEmitting());
}

TEST_F(Particles, LoopingRepeatsBurstsAndCapacityCaps) {
    ParticleEffect* e = MakeEffect(0.5f, 10.0f);
    e->loop = true;
    e->bursts = {{0.1f, 40}};
    // Three bursts of 40 ask for 120, and the 10 s lifetime frees no places in between, so the
    // third burst can add only 20 before the store is full.
    e->maxParticles = 100;
    e->Play();
    StepSeconds(1.2f);  // bursts at 0.1, 0.6 and 1.1
    EXPECT_EQ(e->particleCount(), 100);
    EXPECT_TRUE(e->isEmitting());
    e->Stop();
    EXPECT_FALSE(e->isEmitting());
    EXPECT_TRUE(e->isPlaying()) << "live particles run out their lives";
}

TEST_F(Particles, SettingsBeyondAnySaneEffectAreHeldToTheLimit) {
    ExpectWarning("maxParticles 2147483647 is above 10000");
    constexpr int kHuge = std::numeric_limits<int>::max();
    struct Case {
        const char* label;
        int maxParticles;
        std::vector<ParticleEffect::Burst> bursts;
        float rate;
        // The 5 s lifetime outlasts the three frames, so this is simply the number emitted after
        // the limits: the burst itself when it fits, otherwise maxParticles, itself held to
        // kMaxParticles.
        int live;  // after the first frames
    };
    const Case cases[] = {
        // Each once asked for gigabytes at Play, overflowed an int or cast a float out of range.
        {"a store of two billion", kHuge, {{0.0f, 50}}, 0.0f, 50},
        {"a store of two billion filled at once", kHuge, {{0.0f, kHuge}}, 0.0f, ParticleEffect::kMaxParticles},
        {"bursts past int range together", 100, {{0.0f, kHuge}, {0.0f, kHuge}}, 0.0f, 100},
        {"a rate beyond int range", 100, {}, 3e38f, 100},
    };
    for (const Case& c : cases) {
        // Set up before the activation, which plays it.
        GameObject* o = Make("effect", nullptr, false);
        auto* e = o->AddComponent<ParticleEffect>();
        e->startLifetime = 5.0f;
        e->maxParticles = c.maxParticles;
        e->bursts = c.bursts;
        e->rateOverTime = c.rate;
        o->SetActive(true);
        Step(3);
        EXPECT_EQ(e->particleCount(), c.live) << c.label;
        engine->DestroyImmediate(e->gameObject());
    }
}

TEST_F(Particles, DestroyWhenDoneRemovesTheObjectAfterTotalTime) {
    ParticleEffect* e = MakeEffect(1.0f, 0.5f);
    e->bursts = {{1.0f, 10}};  // at the very end of the cycle: the last particles out
    e->stopAction = ParticleEffect::StopAction::Destroy;
    e->Play();
    // Reads as false once the object is destroyed. The raw pointer e would dangle by then, so the
    // checks after this go through the Ref.
    const Ref<GameObject> object(e->gameObject());
    // The burst at 1 s lives until 1.5 s, which is also the total time. Three frames before that
    // the object must still be there with its particles; the six frames after it end three past
    // the total.
    StepSeconds(e->totalTime() - 3 * kFrame);
    EXPECT_TRUE(object);
    EXPECT_GT(object->GetComponent<ParticleEffect>()->particleCount(), 0);
    StepSeconds(6 * kFrame);
    EXPECT_FALSE(object) << "destroyed once the last particle died";
}

TEST_F(Particles, PlayOnAwakeStartsAtActivationAndGravityPulls) {
    engine::Random::Seed(3);
    GameObject* o = Make("fountain", nullptr, false);
    auto* e = o->AddComponent<ParticleEffect>();
    e->bursts = {{0.0f, 20}};
    e->rateOverTime = 0;
    e->startSpeed = 0;
    e->gravityModifier = 1;
    // With no start speed, gravity alone moves the particles. After 0.5 s they are a quarter
    // through this life, which is why the fade is expected to have begun but not to have passed
    // half.
    e->startLifetime = 2;
    Step(2);
    EXPECT_FALSE(e->isPlaying());
    o->SetActive(true);
    EXPECT_TRUE(e->isPlaying());
    StepSeconds(0.5f);
    const auto quads = e->Billboards();
    ASSERT_EQ(quads.size(), 20u);
    EXPECT_LT(quads[0].position.y, -0.5f);  // about g t^2 / 2 = 1.2 below the start
    // Colour fades from start to end over the life.
    EXPECT_LT(quads[0].color.a, 1.0f);
    EXPECT_GT(quads[0].color.a, 0.5f);
}

TEST_F(Particles, ABlastBehindLeavesItsOffsetAlongItsAxisThenSlowsAndDrifts) {
    GameObject* o = Make("tube");
    o->transform()->set_position({10, 0, 0});
    // Direction and offset turn with the object: the local offset (0, 0.5, -1) becomes one metre
    // toward -x and half a metre up, so the burst starts at (9, 0.5, 0).
    o->transform()->set_rotation(Quat::Euler(0, 90, 0));  // forward is +x
    auto* e = o->AddComponent<ParticleEffect>();
    e->playOnAwake = false;
    e->rateOverTime = 0;
    e->bursts = {{0.0f, 8}};
    e->startSpeed = 10;
    e->spreadAngle = 0;
    e->startLifetime = 5;
    e->direction = {0, 0, -1};   // out of the back
    e->offset = {0, 0.5f, -1};   // half a metre up, a metre behind
    // Speed 10 against drag 2 can carry a particle at most about 10 / 2 = 5 m, so it ends near x =
    // 9 - 5 = 4. The drift is in world axes and isn't slowed: 1 m/s for two seconds gives z = 2.
    e->drag = 2;
    e->drift = {0, 0, 1};        // a breeze toward +z
    e->Play();
    Step(1);
    auto quads = e->Billboards();
    ASSERT_EQ(quads.size(), 8u);
    EXPECT_NEAR(quads[0].position.x, 9.0f, 1e-3f);
    EXPECT_NEAR(quads[0].position.y, 0.5f, 1e-3f);
    // Without drag a particle would be 20 m behind after two seconds; it stops near 5 m, and
    // the breeze has carried it two metres aside.
    StepSeconds(2.0f);
    quads = e->Billboards();
    EXPECT_GT(quads[0].position.x, 3.0f);
    EXPECT_LT(quads[0].position.x, 5.0f);
    EXPECT_NEAR(quads[0].position.z, 2.0f, 0.1f);
}

TEST_F(Particles, DustComesWithTheDistanceTravelledAndNotWithATeleport) {
    ParticleEffect* e = MakeEffect(1.0f, 20.0f);
    // Keeps the effect emitting past its 1 s cycle, which the standing second alone uses up. The
    // 20 s lifetime keeps particles from dying during the drive, so the count is the number
    // emitted.
    e->loop = true;
    e->rateOverDistance = 3;
    e->Play();
    StepSeconds(1.0f);
    EXPECT_EQ(e->particleCount(), 0) << "standing still";
    for (int i = 0; i < 50; ++i) {
        // Each step covers 0.1414 m, so fifty of them make about 7.07 m, and three particles a
        // metre give about 21.
        e->transform()->set_position(e->transform()->position() + Vec3{0.1f, 0, 0.1f});
        Step(1);
    }
    const int driven = e->particleCount();
    EXPECT_NEAR(driven, 3 * 50 * 0.1414f, 1.5f);
    // A jump of about 700 m in one frame would ask for some 2100 particles if it counted as
    // travel. The count must not move at all.
    e->transform()->set_position({500, 0, 500});
    Step(1);
    EXPECT_EQ(e->particleCount(), driven);
}

TEST_F(Particles, ALingeringTrailOutlivesItsObjectAndThenFadesOut) {
    RenderSystem::Install(*engine);
    // Makes two trails that differ only in linger, so whatever remains after both objects are
    // destroyed comes down to that flag. The 5 s duration has them still emitting when they go.
    const auto trail = [this](bool linger) {
        ParticleEffect* e = MakeEffect(5.0f, 2.0f);
        e->rateOverTime = 50;
        e->linger = linger;
        e->Play();
        return e;
    };
    ParticleEffect* kept = trail(true);
    ParticleEffect* gone = trail(false);
    StepSeconds(1.0f);
    const int live = kept->particleCount();
    ASSERT_GT(live, 40);
    engine::Destroy(kept->gameObject());
    engine::Destroy(gone->gameObject());
    Step(1);
    // Only the lingering one's particles stay, aging on with nothing left to emit them.
    EXPECT_EQ(ParticleEffect::remnantParticles(), static_cast<std::size_t>(live));
    // Made over a second and living two, the first half of them are gone 1.5 s later.
    StepSeconds(1.5f);
    EXPECT_GT(ParticleEffect::remnantParticles(), static_cast<std::size_t>(live) / 4);
    EXPECT_LT(ParticleEffect::remnantParticles(), static_cast<std::size_t>(live) * 3 / 4);
    StepSeconds(0.6f);
    EXPECT_EQ(ParticleEffect::remnantParticles(), 0u);
    // A switched-off effect's particles go with it, lingering or not.
    ParticleEffect* off = trail(true);
    StepSeconds(0.5f);
    ASSERT_GT(off->particleCount(), 0);
    off->gameObject()->SetActive(false);
    Step(1);
    EXPECT_EQ(ParticleEffect::remnantParticles(), 0u);
}

TEST_F(Particles, TheQualitysDetailThinsEveryEffectButKeepsABurstsFirstParticle) {
    // Counts what one effect has alive after half a second: its burst plus 40 a second for that
    // time, so 20 + 20 at full detail. The 5 s lifetime means that nothing has died, and the
    // effect is removed before the next is measured.
    const auto burst = [this](int count) {
        ParticleEffect* e = MakeEffect(0.5f, 5.0f);
        e->bursts = {{0.0f, count}};
        e->rateOverTime = 40;
        e->Play();
        StepSeconds(0.5f);
        const int n = e->particleCount();
        engine->DestroyImmediate(e->gameObject());
        return n;
    };
    RenderSystem* render = RenderSystem::Install(*engine);
    render->SetQuality(RenderSystem::kQualityLow);
    EXPECT_FLOAT_EQ(ParticleEffect::detail(), RenderSystem::EffectShareAt(RenderSystem::kQualityLow));
    const int low = burst(20), lone = burst(1);
    render->SetQuality(RenderSystem::kQualityHigh);
    const int high = burst(20);
    EXPECT_NEAR(high, 20 + 20, 1);
    // The low quality keeps a share of 0.4, applied to the burst and the steady stream alike: 20
    // becomes 8 in both.
    EXPECT_NEAR(low, 8 + 8, 1);
    EXPECT_GE(lone, 1);
    ParticleEffect::SetDetail(0);
    EXPECT_FLOAT_EQ(ParticleEffect::detail(), 0.1f);
    // The detail is static and outlives this test's engine, so it is put back to full. Left at 0.1
    // it would thin the effects of tests run later in the same process.
    ParticleEffect::SetDetail(1);
}

// ---------------------------------------------------------------------------------------------
// Materials from data

TEST(MaterialData, ReadsColourAndMode) {
    // Three numbers are enough for a colour; the alpha then defaults to 1. In the hex form below
    // the last pair is the alpha, 0x80 / 255 = 0.502, hence the tolerance there.
    const auto m = Material::FromJson(R"({"color": [0.2, 0.4, 0.6], "mode": "additive"})", "glow");
    EXPECT_FLOAT_EQ(m->color.g, 0.4f);
    EXPECT_FLOAT_EQ(m->color.a, 1.0f);
    EXPECT_EQ(m->mode, MaterialMode::Additive);
    const auto hex = Material::FromJson(R"({"color": "#ff000080"})", "hex");
    EXPECT_FLOAT_EQ(hex->color.r, 1.0f);
    EXPECT_NEAR(hex->color.a, 0.5f, 0.01f);
    EXPECT_EQ(hex->mode, MaterialMode::Lit);
    EXPECT_FLOAT_EQ(hex->tile, 0.0f) << "the mesh's own coordinates unless asked";
    EXPECT_FLOAT_EQ(Material::FromJson(R"({"tile": 3.5})", "ground")->tile, 3.5f);
}

TEST(MaterialData, BrokenFilesNameTheProblem) {
    struct Case {
        const char* text;
        const char* mentions;
        // Text the message must not hold. The default is a phrase no message is expected to carry,
        // so rows that give no third value pass that check.
        const char* notMentions = "(nothing)";
    };
    // The two oversized numbers fail at different stages. 1e39 is valid JSON but too big for a
    // float, so the complaint names the colour, while 1e999 doesn't even fit a double and is
    // reported as malformed JSON.
    const Case cases[] = {
        {"[1, 2]", "not a JSON object"},
        {R"({"color": [1, 0]})", "color"},
        {R"({"color": [1, 1e39, 0]})", "color"},
        // Where the JSON breaks, by line and column, however it breaks.
        {R"({"color": [1, 0, 0, 1e999]})", "malformed JSON", "not a JSON object"},
        {"{\n  \"mode\": \"lit\",\n  \"color\": [1,, 0]\n}", "line 3, column"},
        {"{\"mode\": \"lit\"", "line 1, column"},
        // A plain name with two dots in it stays inside the folder: only the missing picture is reported.
        {R"({"texture": "a..b.png"})", "a..b.png", "must stay inside"},
        {R"({"texture": "sub/../../x.png"})", "must stay inside"},
        {R"({"color": "#12"})", "color"},
        {R"({"mode": "shiny"})", "mode"},
        {R"({"texture": "../../etc/passwd"})", "texture"},
        {R"({"texture": "/etc/passwd"})", "texture"},
        {R"({"texture": "missing.png"})", "missing.png"},
        {R"({"tile": 0})", "tile"},
        {R"({"tile": -2})", "tile"},
        {R"({"tile": "big"})", "tile"},
        {R"({"tile": 1e30})", "tile"},
        // The ground's layers come whole: a cover and a mask together, laid by a tiled texture.
        {R"({"coverTile": 0})", "coverTile"},
        {R"({"maskArea": [0, 0]})", "maskArea"},
        {R"({"maskArea": [0, 0, -5]})", "maskArea"},
        {R"({"cover": "/etc/passwd"})", "\"cover\" must stay inside"},
        {R"({"mask": "missing_mask.png"})", "missing_mask.png"},
    };
    for (const Case& c : cases) {
        try {
            (void)Material::FromJson(c.text, "broken");
            // Reached only when the text was accepted without an exception, which is itself a
            // failure. The message shows the text, since the rows carry no label.
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const engine::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find(c.notMentions), std::string::npos) << e.what();
            // The name given to FromJson has to appear in every error, so that whoever reads it
            // can tell which material is at fault.
            EXPECT_NE(std::string(e.what()).find("broken"), std::string::npos) << e.what();
        }
    }
}

TEST(MaterialData, ShippedMaterialsLoad) {
    const char* root = std::getenv("CROSSWIRE_CONTENT");
    // The content folder comes from the environment. Without it the test is reported as skipped
    // rather than passed, so a run that loaded no material can be told apart.
    if (!root) GTEST_SKIP() << "CROSSWIRE_CONTENT not set";
    for (const char* name : {"Ground", "Red", "Green", "Smoke"}) {
        const auto m = Material::FromFile(std::string(root) + "/materials/" + name + ".json");
        // The JSON file's name without its extension becomes the material's name.
        EXPECT_EQ(m->name, name);
    }
}

}  // namespace
