// The launcher through a headless scene: the launcher, its animations and the touch controls
// come from the fixture data; the keyboard presses the on-screen buttons as a finger would, and
// the animations' events call the launcher back.
#include "tests/game/game_fixture.h"

#include "game/Scripts/Player/camera_controller.h"
#include "game/Scripts/Player/player.h"
#include "game/Scripts/Ptyr/ptyr.h"
#include "game/Scripts/Ptyr/rocket.h"
#include "game/Scripts/Settings/settings.h"
#include "game/TAP/rotation_setter.h"
#include "game/TAP/taker.h"
#include "game/UIInputSystem/u_input.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/data/entry_calls.h"
#include "engine/data/scene_file.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/math/mathf.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_simulator.h"
#include "engine/ui/ui_image.h"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::InputSimulator;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;
using Varnelo::UIInputSystem::UInput;

// Sets up one launcher, idle and loaded, with a player standing behind it who has not used it yet.
// Tests bring it forward with Seat or IntoScope and then press keys. The pointers below are
// borrowed from the scene and go stale if a test destroys what they point to.
class LauncherTest : public game_testing::GameFixture {
protected:
    // The runtime is installed before the scene is loaded, and the objects are looked up by the
    // names in the scene data. The closing step gives the launcher and the player their first
    // frame before a test begins.
    LauncherTest() {
        modules = engine::Runtime::Install(*engine);
        engine::SceneFile::Load(game_testing::FixtureRoot() / "Scenes/Launcher.json");
        launcher = engine::GameObject::Find("Launcher");
        ptyr = launcher->GetComponent<Ptyr>();
        animator = launcher->GetComponent<engine::Animator>();
        head = engine::GameObject::Find("Head")->GetComponent<CameraController>();
        scope = ptyr->cameraScope.get();
        tube = engine::GameObject::Find("Tube");
        // The rocket has to be the tube's first child in the scene data. It is the one that
        // launches are copied from.
        tubeRocket = tube->transform()->GetChild(0)->gameObject()->GetComponent<Rocket>();
        player = MakePlayer({0, 0, -3});
        Step();
    }

    // A player as the map has one: a body with a view camera below it and a hand to carry with.
    Player* MakePlayer(Vec3 position) {
        // Built inactive and switched on at the end, so that the components first run with the
        // camera controller, the hand and the body already in place.
        engine::GameObject* body = MakeInactive("Player");
        body->tag = "Player";
        body->transform()->set_position(position);
        body->AddComponent<engine::CapsuleCollider>();
        auto* rb = body->AddComponent<engine::RigidBody>();
        rb->freezeRotation = true;
        engine::GameObject* view = Make("View", body);
        view->transform()->set_localPosition({0, 1.6f, 0});
        view->AddComponent<engine::Camera>();
        auto* look = view->AddComponent<CameraController>();
        engine::GameObject* hand = Make("Hand", view);
        hand->transform()->set_localPosition({0.3f, -0.3f, 0.5f});
        body->AddComponent<Taker>()->hand = hand->transform();
        auto* p = body->AddComponent<Player>();
        p->set_cameraController(look);
        body->SetActive(true);
        return p;
    }

    // A press and release of the key bound to an on-screen button, a frame each.
    void Press(engine::KeyCode key) {
        // Takes two frames, and the button already acts in the first. Tests that look at the
        // launch frame itself therefore hold the key down by hand instead of calling this.
        InputSimulator::KeyDown(key);
        Step();
        InputSimulator::KeyUp(key);
        Step();
    }
    static bool Shown(const char* id) {
        // A button that cannot be found counts as not shown.
        auto* image = UInput::GetButtonComponent<engine::UIImage>(id);
        return image && image->enabled();
    }
    // The device turning at so many degrees per second about the screen's right (x) and up (y)
    // axes, counter-clockwise positive, from the next frame on.
    static void TurnDevice(float xDegreesPerSecond, float yDegreesPerSecond) {
        // The sensor update is given radians per second, so the degrees are converted here.
        constexpr float k = engine::Mathf::Deg2Rad;
        InputSimulator::SensorUpdate({engine::SensorSource::Device, {xDegreesPerSecond * k, yDegreesPerSecond * k, 0}});
    }
    static bool GyroRunning() { return engine::EventSystem::Current()->gyroAsked(); }
    std::vector<Rocket*> Rockets() const { return engine::FindObjectsOfType<Rocket>(); }
    Rocket* LaunchedRocket() const {
        // Tells a flying rocket from the mounted one by identity and by its body, which is no
        // longer kinematic. With several in flight it returns whichever is found first, and null
        // when there is none.
        for (Rocket* r : Rockets())
            if (r != tubeRocket && !r->rigidbody()->isKinematic) return r;
        return nullptr;
    }

    // Seated in the body view with the controls live.
    void Seat() {
        ptyr->OnUse(player);
        // Waits out the entering animation, which still runs after 0.5 seconds and is over by 1.1.
        // A failed ASSERT in a helper leaves the helper but not the test that called it.
        StepSeconds(1.1f);
        ASSERT_TRUE(player->canRotate);
    }
    // Then "Fire" and the blink behind which the scope comes on.
    void IntoScope() {
        Seat();
        // With the launcher loaded and the operator in the body view, this press changes the view
        // and launches nothing; it takes another one in the scope to fire.
        Press(SDLK_f);
        StepSeconds(0.6f);
        ASSERT_TRUE(ptyr->focus());
    }

    engine::RuntimeModules modules;
    engine::GameObject* launcher = nullptr;
    Ptyr* ptyr = nullptr;
    engine::Animator* animator = nullptr;
    CameraController* head = nullptr;
    engine::Camera* scope = nullptr;
    engine::GameObject* tube = nullptr;
    // Stays mounted and kinematic when a copy is launched, so it is never the rocket in flight.
    Rocket* tubeRocket = nullptr;
    Player* player = nullptr;
};

TEST_F(LauncherTest, UsingItSeatsThePlayerAndHandsTheControlsOverAtTheEndOfTheEntering) {
    // The checks that follow run without a step in between, so seating, locking the controls and
    // showing the button all have to happen inside OnUse itself.
    ptyr->OnUse(player);
    EXPECT_FALSE(player->canUse);
    EXPECT_FALSE(player->canMove());
    EXPECT_FALSE(player->canRotate);
    EXPECT_EQ(player->transform()->parent(), launcher->transform());
    EXPECT_TRUE(player->rigidbody()->isKinematic);
    EXPECT_TRUE(Shown("Fire"));
    EXPECT_EQ(animator->currentState(), "PlayerEnter");

    StepSeconds(0.5f);
    EXPECT_FALSE(player->canRotate) << "still entering";
    StepSeconds(0.6f);
    EXPECT_TRUE(player->canRotate);
    // Pulled toward the seat meanwhile.
    const Vec3 seat = engine::GameObject::Find("Seat")->transform()->position();
    // The player started 3 units behind the origin and has to be drawn to within 0.2 of the seat
    // by the time the controls come back.
    EXPECT_LT((player->transform()->position() - seat).magnitude(), 0.2f);
}

TEST_F(LauncherTest, FireInTheBodyViewEntersTheScopeWithoutLaunching) {
    Seat();
    Press(SDLK_f);
    EXPECT_TRUE(Shown("Exit"));
    EXPECT_EQ(animator->currentState(), "PlayerEnterFocus");
    EXPECT_FALSE(player->canRotate);
    // The one rocket counted is the tube's own.
    EXPECT_EQ(Rockets().size(), 1u) << "no rocket leaves";

    // Focus is not set by the press but during the animation, so the views are checked after its
    // 0.6 seconds.
    StepSeconds(0.6f);
    EXPECT_TRUE(ptyr->focus());
    EXPECT_TRUE(scope->gameObject()->activeSelf());
    EXPECT_FALSE(player->cameraController()->gameObject()->activeSelf());
    EXPECT_FALSE(player->canRotate) << "the scope holds the operator's view";
    EXPECT_EQ(LaunchedRocket(), nullptr);
}

TEST_F(LauncherTest, FireInTheScopeLaunchesACopyFromTheTubeAndShakesTheHeadThenTheNextReloads) {
    IntoScope();
    const Vec3 from = tubeRocket->transform()->position();
    const Quat facing = tubeRocket->transform()->rotation();
    // Held by hand so that the very frame of the launch can be examined, before the rocket has
    // moved away from the tube.
    InputSimulator::KeyDown(SDLK_f);
    Step();
    Rocket* flying = LaunchedRocket();
    ASSERT_NE(flying, nullptr);
    EXPECT_EQ(flying->transform()->parent(), nullptr);
    EXPECT_LT((flying->transform()->position() - from).magnitude(), 1e-4f);
    EXPECT_EQ(flying->transform()->rotation(), facing);
    EXPECT_EQ(ptyr->rocket(), flying);
    // The rocket starts inside the tube, next to its operator, so it must not collide with either
    // of them.
    EXPECT_TRUE(engine::Physics::GetIgnoreCollision(launcher->GetComponent<engine::Collider>(),
                                                    flying->GetComponent<engine::Collider>()));
    EXPECT_TRUE(engine::Physics::GetIgnoreCollision(player->GetComponent<engine::Collider>(),
                                                    flying->GetComponent<engine::Collider>()));
    EXPECT_GT(head->offset().magnitude(), 1.0f) << "the recoil shakes the head";
    // The tube and its rocket stay as they are.
    EXPECT_TRUE(tube->activeSelf());
    EXPECT_EQ(tubeRocket->transform()->parent(), tube->transform());
    EXPECT_TRUE(tubeRocket->rigidbody()->isKinematic);
    InputSimulator::KeyUp(SDLK_f);
    Step();

    Press(SDLK_f);
    // Two are the mounted rocket and the one in flight; a third would mean that the spent launcher
    // had fired again.
    EXPECT_EQ(Rockets().size(), 2u) << "the second press reloads instead";
    EXPECT_TRUE(animator->GetBool("isReloading"));
    EXPECT_EQ(animator->currentState(), "Reload");
    EXPECT_FALSE(Shown("Exit"));
}

TEST_F(LauncherTest, TheLaunchedRocketSteersToTheCrosshairPointFromTheFirstFrame) {
    struct Case {
        std::string name;
        bool wall;
    };
    // The wall's face toward the launcher.
    constexpr float kFace = 299.5f;
    for (const Case& c : {Case{"a wall ahead", true}, Case{"nothing within reach", false}}) {
        SCOPED_TRACE(c.name);
        engine::GameObject* wall = nullptr;
        if (c.wall) {
            wall = Make("Wall");
            // The wall is 1 thick and centred half a unit behind kFace, so its near face lies at
            // 299.5. It is 4000 wide and high, so the crosshair still meets it when the recoil
            // swings the view.
            wall->transform()->set_position({0, 1, kFace + 0.5f});
            wall->AddComponent<engine::BoxCollider>()->size = {4000, 4000, 1};
        }
        IntoScope();
        InputSimulator::KeyDown(SDLK_f);
        Step();
        InputSimulator::KeyUp(SDLK_f);
        Rocket* flying = LaunchedRocket();
        ASSERT_NE(flying, nullptr);
        // Already in the frame of the launch (the recoil turns the head right after it).
        const Vec3 lens = scope->transform()->position();
        // With a wall the focus is where the line of sight meets it; with nothing in reach it is a
        // point 1000 units ahead of the lens.
        if (c.wall) EXPECT_NEAR(flying->focus().z, kFace, 1e-2f);
        else EXPECT_NEAR((flying->focus() - lens).magnitude(), 1000, 0.1f);  // the lens swings a little with the recoil

        // Once the recoil has died down, the focus is the point under the crosshair frame after frame.
        StepSeconds(1.5f);
        for (int frame = 0; frame < 3; ++frame) {
            Step();
            const engine::Transform* t = scope->transform();
            const Vec3 p = t->position();
            const Vec3 f = t->forward();
            // Follows the line of sight to the plane z = kFace. From p.z = 0 looking straight
            // ahead the distance is 299.5; with f.z = 0.5 it doubles to 599, since the ray gains
            // only half a unit of z per unit of length.
            const Vec3 expected = c.wall ? p + f * ((kFace - p.z) / f.z) : p + f * 1000.0f;
            EXPECT_LT((flying->focus() - expected).magnitude(), 1e-2f) << "frame " << frame;
        }
        engine::DestroyImmediate(flying->gameObject());
        if (wall) engine::DestroyImmediate(wall);
        // Puts the launcher back for the next case. It is spent, so without the reload the next
        // press would not launch, and focus outlasts the release of the operator, so it has to be
        // cleared by hand before IntoScope runs again.
        ptyr->StopUse();
        ptyr->InstantlyReload();
        ptyr->set_focus(false);
    }
}

TEST_F(LauncherTest, TheReloadThrowsTheSpentTubeOffAndMakesTheLauncherReadyAgain) {
    IntoScope();
    // The first press launches and leaves the launcher spent; the one after it starts the reload.
    Press(SDLK_f);
    ASSERT_NE(LaunchedRocket(), nullptr);
    Press(SDLK_f);
    ASSERT_TRUE(animator->GetBool("isReloading"));
    EXPECT_FALSE(player->canRotate);

    // Frame by frame until the tube leaves: the thrown copy flies off with the speed it was given.
    engine::RigidBody* thrown = nullptr;
    // The animation decides when the tube leaves, so the loop looks after each frame and stops on
    // the first one that has a body named "Tube". After 60 frames it gives up, and the assertion
    // below fails.
    for (int frame = 0; frame < 60 && !thrown; ++frame) {
        Step();
        for (engine::RigidBody* body : engine::FindObjectsOfType<engine::RigidBody>())
            if (body->gameObject()->name == "Tube") thrown = body;
    }
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->mass, 30);
    // Checked in the frame the tube appears, before gravity and contacts have had time to change
    // the speed of 5 along its own right axis.
    EXPECT_LT((thrown->velocity() - thrown->transform()->right() * 5.0f).magnitude(), 1e-4f);
    EXPECT_EQ(thrown->transform()->parent(), nullptr);
    auto* hull = thrown->GetComponent<engine::MeshCollider>();
    ASSERT_NE(hull, nullptr);
    EXPECT_TRUE(engine::Physics::GetIgnoreCollision(launcher->GetComponent<engine::Collider>(), hull));
    // What flies off is a copy; the mounted tube is merely switched off and comes back at the end
    // of the reload.
    EXPECT_FALSE(tube->activeSelf()) << "an empty mount";

    // A second request while the reload runs changes nothing.
    const float into = animator->stateTime();
    Press(SDLK_f);
    EXPECT_EQ(animator->currentState(), "Reload");
    EXPECT_GT(animator->stateTime(), into) << "the reload goes on, not again from its start";
    EXPECT_EQ(engine::FindObjectsOfType<engine::MeshCollider>().size(), 1u);

    StepSeconds(2.0f);
    EXPECT_FALSE(animator->GetBool("isReloading"));
    EXPECT_TRUE(tube->activeSelf());
    EXPECT_TRUE(ptyr->focus()) << "the reload leaves the view as it was";
    EXPECT_EQ(engine::FindObjectsOfType<engine::MeshCollider>().size(), 1u) << "the thrown tube stays";
    // Loaded again: the next press launches.
    const size_t before = Rockets().size();
    Press(SDLK_f);
    EXPECT_EQ(Rockets().size(), before + 1);
}

TEST_F(LauncherTest, InstantlyReloadLetsTheNextFireLaunchWithoutTheReloadAnimation) {
    IntoScope();
    Press(SDLK_f);
    ASSERT_EQ(Rockets().size(), 2u);
    // Called by name on the launcher object, the way an entry in data reaches it, and not through
    // the Ptyr pointer.
    EXPECT_EQ(engine::CallEntryPoint(*launcher, "InstantlyReload"), 1);
    Press(SDLK_f);
    // The mounted rocket and two launched ones.
    EXPECT_EQ(Rockets().size(), 3u);
    EXPECT_FALSE(animator->GetBool("isReloading"));
    EXPECT_TRUE(tube->activeSelf()) << "the tube is neither hidden";
    EXPECT_TRUE(engine::FindObjectsOfType<engine::MeshCollider>().empty()) << "nor thrown";
}

TEST_F(LauncherTest, TheOperatorDyingInTheScopeIsReleasedWithBothButtonsHidden) {
    IntoScope();
    ASSERT_TRUE(Shown("Fire"));
    ASSERT_TRUE(Shown("Exit"));
    // The checks below run without a step, so the release has to be complete when Death returns.
    player->Death({0, 0, -100});
    EXPECT_FALSE(Shown("Fire"));
    EXPECT_FALSE(Shown("Exit"));
    EXPECT_TRUE(player->cameraController()->gameObject()->activeSelf()) << "the operator's view is back";
    EXPECT_FALSE(scope->gameObject()->activeSelf());
    EXPECT_EQ(player->transform()->parent(), nullptr);
    EXPECT_FALSE(player->rigidbody()->isKinematic);
    EXPECT_EQ(ptyr->controller.get(), nullptr);
    EXPECT_TRUE(ptyr->focus()) << "kept through the release";
    // Nothing of the launcher runs for the dead.
    Press(SDLK_f);
    // The only rocket left is the mounted one, so the press launched nothing even though focus is
    // still set.
    EXPECT_EQ(Rockets().size(), 1u);
}

TEST_F(LauncherTest, ARocketKeepsItsLastFocusOnceItsOperatorDies) {
    IntoScope();
    Press(SDLK_f);
    Rocket* flying = LaunchedRocket();
    ASSERT_NE(flying, nullptr);
    StepSeconds(0.3f);
    player->Death({0, 0, -100});
    const Vec3 last = flying->focus();
    // Turns the head, and the crosshair with it, by 40 degrees. A rocket that was still being
    // steered would get a new focus within the five frames that follow.
    head->set_rotation({0, 40});
    Step(5);
    // Makes sure a rocket is still flying before its focus is read through the earlier pointer.
    ASSERT_NE(LaunchedRocket(), nullptr);
    EXPECT_EQ(flying->focus(), last) << "nobody steers it any more";
}

TEST_F(LauncherTest, AReloadFromTheBodyViewEndsSeatedInTheBodyView) {
    IntoScope();
    Press(SDLK_f);
    // Leaves the scope with the launcher spent, which is the state this test needs: in the body
    // view with a reload due.
    Press(SDLK_q);
    StepSeconds(0.6f);
    ASSERT_FALSE(ptyr->focus());
    Press(SDLK_f);
    EXPECT_EQ(animator->currentState(), "Reload") << "spent: \"Fire\" reloads instead of entering the scope";
    EXPECT_FALSE(Shown("Exit"));
    // Covers the whole reload, so what is checked next is the state it ends in.
    StepSeconds(2.5f);
    EXPECT_FALSE(ptyr->focus());
    EXPECT_TRUE(player->canRotate) << "the operator's own view again";
    EXPECT_TRUE(player->cameraController()->gameObject()->activeSelf());
    // Loaded: "Fire" enters the scope again.
    Press(SDLK_f);
    EXPECT_EQ(animator->currentState(), "PlayerEnterFocus");
}

TEST_F(LauncherTest, AReloadInTheScopeGivesTheWayOutBackAtItsEnd) {
    IntoScope();
    Press(SDLK_f);
    Press(SDLK_f);
    ASSERT_EQ(animator->currentState(), "Reload");
    EXPECT_FALSE(Shown("Exit")) << "hidden while reloading";
    StepSeconds(2.5f);
    ASSERT_TRUE(ptyr->focus());
    EXPECT_TRUE(Shown("Exit"));
    // Presses the button as well as looking at it, to show that the way out works again and is not
    // just drawn.
    Press(SDLK_q);
    EXPECT_EQ(animator->currentState(), "PlayerExitFocus");
    StepSeconds(0.6f);
    EXPECT_FALSE(ptyr->focus());
}

TEST_F(LauncherTest, ALauncherWithoutARocketInItsTubeLaunchesNothing) {
    // From here on tubeRocket dangles. LaunchedRocket still compares against it but does not
    // follow it.
    engine::DestroyImmediate(tubeRocket->gameObject());
    IntoScope();
    // Announced before the press, since the press is what logs the error.
    ExpectError("has no rocket in its tube");
    Press(SDLK_f);
    EXPECT_TRUE(Rockets().empty());
    EXPECT_FALSE(animator->GetBool("isReloading"));
    EXPECT_TRUE(ptyr->focus()) << "still in the scope, nothing stuck";
}

TEST_F(LauncherTest, InTheScopeTheStickAimsAndInTheBodyViewItLeaves) {
    IntoScope();
    const float s = head->sensitive();
    InputSimulator::KeyDown(SDLK_d);
    // The stick turns the head by its sensitivity in each frame, so two frames give twice that.
    Step(2);
    EXPECT_NEAR(head->rotation().y, 2 * s, 1e-3f) << "pushing right turns the aim right, per frame";
    InputSimulator::KeyUp(SDLK_d);
    InputSimulator::KeyDown(SDLK_w);
    Step();
    // Raising the aim lowers the pitch, and the angle is kept between 0 and 360, so one frame up
    // from 0 reads as 360 - s.
    EXPECT_NEAR(head->rotation().x, 360 - s, 1e-3f) << "pushing up raises the aim";
    InputSimulator::KeyUp(SDLK_w);
    Step();
    // The same stick makes the operator leave when in the body view, as the second half of the
    // test shows, so in the scope it must do nothing but aim.
    EXPECT_TRUE(ptyr->controller) << "the stick never leaves from the scope";

    // Out of the scope, then the stick leaves the launcher.
    Press(SDLK_q);
    EXPECT_EQ(animator->currentState(), "PlayerExitFocus");
    EXPECT_FALSE(Shown("Exit"));
    StepSeconds(0.6f);
    EXPECT_FALSE(ptyr->focus());
    EXPECT_TRUE(player->canRotate);
    EXPECT_TRUE(player->cameraController()->gameObject()->activeSelf());
    InputSimulator::KeyDown(SDLK_s);
    Step(2);
    InputSimulator::KeyUp(SDLK_s);
    EXPECT_EQ(animator->currentState(), "PlayerExit");
    // The player is let go during the leaving animation and not by the stick itself, so the
    // controls are checked after it has had a second to run.
    StepSeconds(1.0f);
    EXPECT_FALSE(ptyr->controller);
    EXPECT_TRUE(player->canUse);
    EXPECT_TRUE(player->canMove());
    EXPECT_FALSE(Shown("Fire"));
}

TEST_F(LauncherTest, InTheScopeADragAimsWhileTheStickRestsAndIsIgnoredWhileItIsDeflected) {
    struct Case {
        std::string name;
        engine::KeyCode stickKey;
        float yawPerFrame;  // in units of the head's sensitivity
    };
    // The yaw is what the last frame adds. A drag of 20 pixels gives 20 times the sensitivity;
    // with the stick held right the drag is dropped and the stick gives its single unit.
    const Case cases[] = {{"stick at rest", 0, 20}, {"stick pushed right", SDLK_d, 1}};
    IntoScope();
    const float s = head->sensitive();
    const Vec2 start{1400, 500};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        head->set_rotation({0, 0});
        if (c.stickKey) InputSimulator::KeyDown(c.stickKey);
        InputSimulator::PointerDown(1, start);
        Step();
        // The first 30 pixels get the drag past its threshold. The measurement starts after them,
        // so the next move, from 30 to 50, counts as exactly 20.
        InputSimulator::PointerMove(1, start + Vec2{30, 0});
        Step();
        const float before = head->rotation().y;
        InputSimulator::PointerMove(1, start + Vec2{50, 0});
        Step();
        EXPECT_NEAR(head->rotation().y - before, c.yawPerFrame * s, 1e-3f);
        InputSimulator::PointerUp(1, start + Vec2{50, 0});
        if (c.stickKey) InputSimulator::KeyUp(c.stickKey);
        Step(2);
    }
}

TEST_F(LauncherTest, ASceneWithAPresetOperatorStartsWithThatPlayerEntering) {
    engine::GameObject* second = engine::Instantiate(*launcher, {10, 0, 0}, Quat::identity());
    Player* other = MakePlayer({10, 0, -3});
    // Set before the copy has run a frame and without any call to OnUse, so the launcher has to
    // notice the operator by itself when it starts.
    second->GetComponent<Ptyr>()->controller = other;
    Step();
    EXPECT_EQ(other->transform()->parent(), second->transform());
    EXPECT_EQ(second->GetComponent<engine::Animator>()->currentState(), "PlayerEnter");
}

TEST_F(LauncherTest, CarriedTheHeadEasesBackAndDeactivatedItRestsAtZero) {
    head->set_rotation({10, 30});
    // Picking the launcher up puts a RotationSetter on the head, and putting it down removes it.
    // The removal shows after a step, hence the one before the second check.
    ptyr->OnTake();
    EXPECT_NE(head->gameObject()->GetComponent<RotationSetter>(), nullptr);
    ptyr->OnPut();
    Step();
    EXPECT_EQ(head->gameObject()->GetComponent<RotationSetter>(), nullptr);
    ptyr->OnPut();  // nothing left to remove

    launcher->SetActive(false);
    EXPECT_EQ(head->rotation(), Vec2::zero());
}

// ---------------------------------------------------------------------------------------------
// Aiming by turning the device

TEST_F(LauncherTest, TheGyroTurnsTheHeadInTheScopeAndNowhereElse) {
    // The fixture has no sound channels: the walking sound finds none.
    ExpectError("no sound channel template 'AudioSourceEffect'");
    // Each setting this test depends on is given a value, so that the defaults do not matter.
    Settings::set_gyro(true);
    Settings::set_gyroSensitiveX(1);
    Settings::set_gyroSensitiveY(1);
    Settings::set_gyroInvertX(false);
    Settings::set_gyroInvertY(false);
    struct Case {
        std::string where;
        std::function<void()> get_there;
        bool turns;
    };
    const Case cases[] = {
        // One after the other: walk up, sit down, lean into the scope.
        {"walking, the launcher on the ground", [] { InputSimulator::KeyDown(SDLK_w); }, false},
        {"seated in the body view",
         [this] {
             InputSimulator::KeyUp(SDLK_w);
             Seat();
         },
         false},
        {"in the scope",
         [this] {
             Press(SDLK_f);
             StepSeconds(0.6f);
             ASSERT_TRUE(ptyr->focus());
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Each case carries on from the state the one before left, so their order must stay as it
        // is.
        c.get_there();
        Step();
        head->set_rotation({10, 10});
        const Vec2 view = player->cameraController()->rotation();
        const Quat body = player->transform()->rotation();
        // Turning left at 60 degrees a second and tipping the top back at 30.
        TurnDevice(30, 60);
        // At 60 frames a second, 30 and 60 degrees a second make 0.5 and 1 degree a frame, so in
        // the scope the head goes from (10, 10) to (9.5, 9).
        Step();
        EXPECT_EQ(GyroRunning(), c.turns) << "the sensors run only while the scope reads them";
        if (c.turns) {
            EXPECT_NEAR(head->rotation().x, 10 - 30 * kFrame, 1e-4f) << "tipped back, the aim rises";
            EXPECT_NEAR(head->rotation().y, 10 - 60 * kFrame, 1e-4f) << "turned left, the aim goes left";
        } else {
            EXPECT_EQ(head->rotation(), Vec2(10, 10));
        }
        // The operator's own view and body never follow the device (in the scope the launcher
        // holds them).
        if (!c.turns) {
            EXPECT_EQ(player->cameraController()->rotation(), view);
            EXPECT_LT(Quat::Angle(player->transform()->rotation(), body), 1e-3f);
        }
        // The rate set by TurnDevice holds until it is replaced, so it is zeroed before the next
        // case moves the player.
        TurnDevice(0, 0);
        Step();
    }
}

TEST_F(LauncherTest, WithTheGyroSettingOffTurningTheDeviceDoesNothingAndTheSensorsStayOff) {
    IntoScope();
    head->set_rotation({10, 10});
    TurnDevice(30, 60);
    // Were the gyro read, three frames at these rates would turn the head by 1.5 degrees of pitch
    // and 3 of yaw, well clear of an exact match.
    Step(3);
    EXPECT_EQ(head->rotation(), Vec2(10, 10));
    EXPECT_FALSE(GyroRunning());
}

TEST_F(LauncherTest, EachGyroAxisHasItsOwnSensitivityAndInversion) {
    Settings::set_gyro(true);
    IntoScope();
    // The device turns at 30 degrees a second about both axes: half a degree a frame.
    struct Case {
        const char* name;
        // X stands for sideways aim, which is the head's yaw and comes from turning about the
        // device's y axis; Y stands for up and down, the head's pitch.
        float sensitiveX, sensitiveY;
        bool invertX, invertY;
        // Scale first, then the sign. In the last case the yaw is -0.5 * 0.5 = -0.25, reversed to
        // 0.25, and the pitch is -0.5 * 3 = -1.5, reversed to 1.5.
        float pitch, yaw;  // degrees in one frame
    };
    const Case cases[] = {
        {"one to one", 1, 1, false, false, -0.5f, -0.5f},
        {"sideways twice as fast", 2, 1, false, false, -0.5f, -1},
        {"up and down at a quarter", 1, 0.25f, false, false, -0.125f, -0.5f},
        {"sideways reversed", 1, 1, true, false, -0.5f, 0.5f},
        {"up and down reversed", 1, 1, false, true, 0.5f, -0.5f},
        {"both reversed, both scaled", 0.5f, 3, true, true, 1.5f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings::set_gyroSensitiveX(c.sensitiveX);
        Settings::set_gyroSensitiveY(c.sensitiveY);
        Settings::set_gyroInvertX(c.invertX);
        Settings::set_gyroInvertY(c.invertY);
        // Starts each case from the same angles, so the differences below are the turn of a single
        // frame.
        head->set_rotation({10, 10});
        TurnDevice(30, 30);
        Step();
        EXPECT_NEAR(head->rotation().x - 10, c.pitch, 1e-4f);
        EXPECT_NEAR(head->rotation().y - 10, c.yaw, 1e-4f);
    }
}

TEST_F(LauncherTest, TheDragAndTheStickKeepAimingBesideTheGyro) {
    Settings::set_gyro(true);
    Settings::set_gyroSensitiveX(1);
    Settings::set_gyroInvertX(false);
    IntoScope();
    const float s = head->sensitive();
    // The device turns right at 30 degrees a second: half a degree of yaw a frame.
    constexpr float kGyroYaw = 0.5f;
    const Vec2 start{1400, 500};
    struct Case {
        std::string name;
        engine::KeyCode stickKey;
        float fingerYaw;  // in units of the head's sensitivity
    };
    for (const Case& c : {Case{"a drag of 20 pixels", 0, 20}, Case{"the stick pushed right", SDLK_d, 1}}) {
        SCOPED_TRACE(c.name);
        if (c.stickKey) InputSimulator::KeyDown(c.stickKey);
        InputSimulator::PointerDown(1, start);
        Step();
        InputSimulator::PointerMove(1, start + Vec2{30, 0});
        Step();
        // The drag is past its threshold by now. Resetting the head here and starting the device
        // in the same frame as the second move puts one frame of each input into the measurement.
        head->set_rotation({10, 10});
        TurnDevice(0, -30);
        InputSimulator::PointerMove(1, start + Vec2{50, 0});
        Step();
        // The inputs add up: 20 * s + 0.5 for the drag, and s + 0.5 with the stick, where the
        // finger's 20 pixels are still ignored.
        EXPECT_NEAR(head->rotation().y - 10, c.fingerYaw * s + kGyroYaw, 1e-3f);
        InputSimulator::PointerUp(1, start + Vec2{50, 0});
        if (c.stickKey) InputSimulator::KeyUp(c.stickKey);
        TurnDevice(0, 0);
        Step(2);
    }
}

// ---------------------------------------------------------------------------------------------
// Up and down against sideways

TEST_F(LauncherTest, TheVerticalLookFactorScalesTheHeadsPitchAloneAndItsDefaultChangesNothing) {
    IntoScope();
    const float s = head->sensitive();
    const Vec2 start{1400, 500};
    struct Case {
        const char* name;
        float factor;  // 0: never set
    };
    // The case that never sets the factor has to come first, because a factor once set stays on
    // the head for the cases after it.
    for (const Case& c : {Case{"never set", 0}, Case{"1", 1}, Case{"1.5", 1.5f}, Case{"0.5", 0.5f}}) {
        SCOPED_TRACE(c.name);
        if (c.factor > 0) head->set_vertical(c.factor);
        const float v = c.factor > 0 ? c.factor : 1;
        // A drag 6 pixels right and 8 up, past its threshold first.
        InputSimulator::PointerDown(1, start);
        Step();
        // Passes the threshold with a purely vertical move, so that the next one, from (0, 30) to
        // (6, 38), is the drag of 6 and 8 being measured.
        InputSimulator::PointerMove(1, start + Vec2{0, 30});
        Step();
        head->set_rotation({15, 10});
        InputSimulator::PointerMove(1, start + Vec2{6, 38});
        Step();
        // With a factor of 1.5 the 8 pixels count as 12, so the pitch drops by 12 * s while the
        // yaw still grows by 6 * s.
        EXPECT_NEAR(head->rotation().x, 15 - 8 * s * v, 1e-4f) << "dragging up raises the aim";
        EXPECT_NEAR(head->rotation().y, 10 + 6 * s, 1e-4f) << "sideways is never scaled";
        // The exact angles of the head before the factor existed.
        if (v == 1) {
            // Compares floats exactly, which a tolerance would not do, so at a factor of 1 the
            // scaling may not change even the last bit. The expected value is written with the
            // operations in this order for the same reason.
            EXPECT_EQ(head->rotation(), Vec2(15 + -8 * s, 10 + 6 * s));
        }
        InputSimulator::PointerUp(1, start + Vec2{6, 38});
        Step(2);

        // The stick pushed up raises the aim by the sensitivity a frame, times the factor.
        head->set_rotation({15, 10});
        InputSimulator::KeyDown(SDLK_w);
        Step();
        InputSimulator::KeyUp(SDLK_w);
        EXPECT_NEAR(head->rotation().x, 15 - s * v, 1e-4f);
        EXPECT_EQ(head->rotation().y, 10.0f);
        if (v == 1) {
            EXPECT_EQ(head->rotation().x, 15 - 1 * s);
        }
        // Lets the release of the stick take effect before the next case presses the pointer,
        // since a deflected stick would make the drag be ignored.
        Step();
    }
}

}  // namespace
