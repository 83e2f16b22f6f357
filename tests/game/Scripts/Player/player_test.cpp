#include "tests/game/Scripts/Player/player_fixture.h"

#include "game/Scripts/Ptyr/bomb.h"
#include "game/Scripts/game_controller.h"

#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "engine/platform/preference_store.h"
#include "engine/ui/screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using engine::InputSimulator;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;
using player_testing::UseProbe;

// Shared by checks on degrees, distances and spin, each in its own unit.
constexpr float kTolerance = 1e-3f;

// Reads the player's look input in the frame step after the player's own.
class LookProbe : public engine::Component {
public:
    // Must be set before the object is activated, because OnFrame uses it unchecked.
    Player* player = nullptr;
    // Grows by one per frame while active; clear it to make index 0 the next frame.
    std::vector<Vec2> seen;
    void OnFrame() override { seen.push_back(player->deltaRotation()); }
};

// Adds a look finger, pointer 1, which can be down together with the fixture's button and stick
// fingers.
class PlayerTest : public player_testing::PlayerFixture {
protected:
    // A finger down on the look area that has already begun its drag.
    void BeginDrag(Vec2 first) {
        // The step between this move and later ones lets the drag start, so what Drag adds
        // afterwards counts in full.
        InputSimulator::PointerDown(1, kLookAt);
        _finger = kLookAt + first;
        InputSimulator::PointerMove(1, _finger);
        Step();
    }
    // The simulator takes absolute positions, so the delta in pixels is added to the last one. No
    // frame passes here; the caller steps.
    void Drag(Vec2 delta) {
        _finger += delta;
        InputSimulator::PointerMove(1, _finger);
    }
    // Lifts at the last position, so the release adds no movement of its own.
    void EndDrag() { InputSimulator::PointerUp(1, _finger); }

    // Degrees of the body's turn about the vertical (positive to the right) and the view's pitch
    // in (-180, 180].
    [[nodiscard]] float Yaw() const { return Signed(body->transform()->eulerAngles().y); }
    // Reads the controller's stored angle, which leaves out any view offset.
    [[nodiscard]] float Pitch() const { return Signed(view->rotation().x); }
    // fmod leaves a value between -360 and 360, so one correction is enough: 330 becomes -30, -190
    // becomes 170, and -180 becomes 180.
    static float Signed(float degrees) {
        float d = std::fmod(degrees, 360.0f);
        if (d > 180) d -= 360;
        if (d <= -180) d += 360;
        return d;
    }
    // Looks down at the ground 3.3 units ahead.
    void LookDown() { view->set_rotation({30, 0}); }

    // Inside the look area and left of the buttons, which begin at x = 1600.
    static constexpr Vec2 kLookAt{1400, 540};
    Vec2 _finger;
};

// ---------------------------------------------------------------------------------------------
// Looking around

struct LookCase {
    const char* name;
    int inverse;  // -1: never set
    Vec2 drag;
    float yaw;
    float pitch;
    // The screen's: a swipe of the same length covers this many times the pixels, each of which
    // then turns as much less (the pitch squared rule kept).
    float density = 1;
};

TEST_F(PlayerTest, DragsTurnTheBodyAndPitchTheView) {
    const LookCase cases[] = {
        {"right, unset", -1, {10, 0}, 30, 0},
        {"up, unset: pitch 3 x 3 x -10", -1, {0, 10}, 0, -90},
        {"right, 0", 0, {10, 0}, 30, 0},
        {"right, inverted", 1, {10, 0}, -30, 0},
        {"up, inverted", 1, {0, 10}, 0, 90},
        {"left and down", 0, {-2, -3}, -6, 27},
        {"right on a screen of density 2", 0, {20, 0}, 30, 0, 2},
        {"up on a screen of density 2.5", 0, {0, 25}, 0, -90, 2.5f},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.inverse >= 0) engine::PreferenceStore::Main().SetInt("InverseCamera", c.inverse);
        engine::Screen::SetDensity(c.density);
        body->transform()->set_rotation(Quat::identity());
        view->set_rotation({0, 0});
        // The drag has to pass its threshold first; that part turns the view too.
        BeginDrag(c.drag.x != 0 ? Vec2{0, 20} : Vec2{20, 0});
        const float yaw = Yaw();
        const float pitch = Pitch();
        Drag(c.drag);
        Step();
        EXPECT_NEAR(Signed(Yaw() - yaw), c.yaw, kTolerance);
        EXPECT_NEAR(Signed(Pitch() - pitch), c.pitch, kTolerance);
        // A held finger that does not move turns nothing in the next frame.
        const float heldYaw = Yaw();
        const float heldPitch = Pitch();
        Step();
        EXPECT_NEAR(Yaw(), heldYaw, kTolerance);
        EXPECT_NEAR(Pitch(), heldPitch, kTolerance);
        EndDrag();
        Step();
    }
    engine::Screen::SetDensity(1);
}

TEST_F(PlayerTest, TheVerticalLookFactorScalesThePitchAloneAndItsDefaultChangesNothing) {
    // A drag of (2, 3) with sensitivity 3: the body turns 2 x 3 to the right and the view
    // pitches 3 x 3 x 3 up (the sensitivity counts twice for the pitch), times the factor.
    struct Case {
        const char* name;
        float factor;  // 0: never set
        float pitch;
    };
    const Case cases[] = {{"never set", 0, -27}, {"1", 1, -27}, {"2", 2, -54}, {"0.5", 0.5f, -13.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.factor > 0) view->set_vertical(c.factor);
        body->transform()->set_rotation(Quat::identity());
        view->set_rotation({0, 0});
        BeginDrag({20, 0});
        const float yaw = Yaw();
        ASSERT_EQ(view->rotation().x, 0.0f);
        Drag({2, 3});
        Step();
        EXPECT_NEAR(Signed(Yaw() - yaw), 6, kTolerance);
        EXPECT_NEAR(Pitch(), c.pitch, kTolerance);
        // Not merely close: the very angle the view took before the factor existed.
        if (c.factor == 0 || c.factor == 1) {
            EXPECT_EQ(view->rotation().x, 333.0f);
        }
        EndDrag();
        Step();
    }
}

TEST_F(PlayerTest, WithoutRotatingDragsStillFillTheLookInput) {
    engine::GameObject* o = MakeInactive("Probe");
    auto* probe = o->AddComponent<LookProbe>();
    probe->player = player;
    o->SetActive(true);
    player->canRotate = false;
    BeginDrag({20, 0});
    // Drops what was recorded while the drag began, so the two entries below belong to the two
    // steps that follow.
    probe->seen.clear();
    Drag({10, 0});
    Step();
    Step();
    ASSERT_EQ(probe->seen.size(), 2u);
    // The look input is ordered (pitch, yaw) and unscaled: 10 pixels to the right arrive as y =
    // 10. The next frame reads zero because the finger rests.
    EXPECT_EQ(probe->seen[0], Vec2(0, 10));
    EXPECT_EQ(probe->seen[1], Vec2(0, 0));
    EXPECT_NEAR(Yaw(), 0, kTolerance);
    EXPECT_NEAR(Pitch(), 0, kTolerance);
}

// ---------------------------------------------------------------------------------------------
// Using and taking

struct ReachCase {
    const char* name;
    // From the eye to the near face, not to the centre of the box.
    float distance;
    bool shown;
};

TEST_F(PlayerTest, UseableWithinReachShowsUseAndPressingItUsesIt) {
    const ReachCase cases[] = {{"within 4", 3.4f, true}, {"beyond 4", 4.6f, false}};
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The near face is half a unit before the centre.
        engine::GameObject* launcher = Box("Launcher", {0, kEyeHeight, c.distance + 0.5f});
        auto* probe = launcher->AddComponent<UseProbe>();
        Step();
        EXPECT_EQ(use->enabled(), c.shown);
        EXPECT_FALSE(take->enabled());
        // Tapped in the hidden case too, which shows that a press without a target in reach uses
        // nothing.
        Tap(use);
        EXPECT_EQ(probe->users.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(probe->users[0], player);
        }
        // Gone before the next case, whose box is farther away and would stand behind this one.
        engine::DestroyImmediate(launcher);
        Step();
    }
}

TEST_F(PlayerTest, UseableThatCanBeTakenShowsBothAndUsingHidesBoth) {
    engine::GameObject* launcher = Box("Launcher", {0, kEyeHeight, 3}, Vec3::one(), "CanTakeIt");
    auto* probe = launcher->AddComponent<UseProbe>();
    Step();
    EXPECT_TRUE(use->enabled());
    EXPECT_TRUE(take->enabled());
    // Pressed without a release: the use happens on the press, and both buttons have to be hidden
    // within that frame although the launcher is still in view.
    Press(use);
    EXPECT_EQ(probe->users.size(), 1u);
    EXPECT_FALSE(use->enabled());
    EXPECT_FALSE(take->enabled());
    EXPECT_EQ(ghost(), nullptr);
}

TEST_F(PlayerTest, TargetWithoutUseableOrTagHidesTheButtons) {
    Box("Rock", {0, kEyeHeight, 3});
    // Switched on by hand first, so that the check proves the player's step hides them rather than
    // finding them hidden from the start.
    use->set_enabled(true);
    take->set_enabled(true);
    Step();
    EXPECT_FALSE(use->enabled());
    EXPECT_FALSE(take->enabled());
}

// Taking shows the preview; the release of "Take" right after hides it, and a second tap shows it.
TEST_F(PlayerTest, TakingThenShowingThePreviewAndPuttingIt) {
    Ground();
    engine::GameObject* crate = Box("Crate", {0, 0.5f, 2.5f}, Vec3::one(), "CanTakeIt");
    // At 30 degrees down the view meets the crate's near face at z = 2, about 0.5 above the ground
    // and 2.3 units from the eye, within the reach of 4.
    LookDown();
    Step();
    EXPECT_TRUE(take->enabled());
    Press(take);
    ASSERT_NE(ghost(), nullptr);
    EXPECT_FALSE(crate->activeSelf());
    EXPECT_TRUE(ghost()->gameObject()->activeSelf());
    Release(take);
    EXPECT_FALSE(ghost()->gameObject()->activeSelf());
    EXPECT_FALSE(use->enabled());
    EXPECT_TRUE(take->enabled());
    Tap(take);
    ASSERT_TRUE(ghost()->gameObject()->activeSelf());
    Step(10);
    EXPECT_TRUE(use->enabled());
    ASSERT_TRUE(ghost()->canBePut);
    // Copied because the preview is gone by the time the crate is compared with it.
    const Vec3 spot = ghost()->transform()->position();
    // The preview sits where the view meets the ground, turned with the body's left as forward.
    EXPECT_NEAR(spot.z, kEyeHeight / std::tan(30 * engine::Mathf::Deg2Rad), 0.05f);
    EXPECT_NEAR(spot.y, 0, 0.05f);
    EXPECT_NEAR(Vec3::Angle(ghost()->transform()->forward(), Vec3::left()), 0, 0.1f);

    // The press alone keeps the preview; the object is put down when "Use" is released.
    Press(use);
    EXPECT_NE(ghost(), nullptr);
    Release(use);
    EXPECT_EQ(ghost(), nullptr);
    // The crate need not be back at once, so it gets two seconds to reappear at the spot.
    StepSeconds(2);
    EXPECT_TRUE(crate->activeSelf());
    EXPECT_NEAR(Vec3::Distance(crate->transform()->position(), spot), 0, 0.05f);
}

TEST_F(PlayerTest, CarryingReachesEightUnitsInsteadOfFour) {
    engine::GameObject* crate = Box("Crate", {0, kEyeHeight, 2}, Vec3::one(), "CanTakeIt");
    // Its near face is at z = 6, out of reach with empty hands but within the carrying reach.
    engine::GameObject* far = Box("Far crate", {0, kEyeHeight, 6.5f}, Vec3::one(), "CanTakeIt");
    Step();
    Press(take);
    Release(take);
    Tap(take);
    ASSERT_NE(ghost(), nullptr);
    EXPECT_FALSE(crate->activeSelf());
    Step(20);
    // With the first crate gone, the view meets the far one six units away.
    EXPECT_TRUE(ghost()->gameObject()->activeSelf());
    EXPECT_NEAR(ghost()->transform()->position().z, 6, 0.05f);

    // With nothing left along the view, a single frame has to hide the preview.
    engine::DestroyImmediate(far);
    Step();
    EXPECT_FALSE(ghost()->gameObject()->activeSelf());
}

TEST_F(PlayerTest, LookingAtTheSkyHidesThePreviewUntilTakeIsReleased) {
    Ground();
    Box("Crate", {0, 0.5f, 2.5f}, Vec3::one(), "CanTakeIt");
    LookDown();
    Step();
    Press(take);
    Release(take);
    Tap(take);
    ASSERT_TRUE(ghost()->gameObject()->activeSelf());

    // Negative pitch looks up, where the ray has nothing to hit.
    view->set_rotation({-60, 0});
    Step();
    EXPECT_FALSE(ghost()->gameObject()->activeSelf());
    EXPECT_FALSE(use->enabled());
    LookDown();
    // Facing the ground again is not enough, even over several frames; the tap below brings the
    // preview back.
    Step(5);
    EXPECT_FALSE(ghost()->gameObject()->activeSelf());
    Tap(take);
    EXPECT_TRUE(ghost()->gameObject()->activeSelf());
}

TEST_F(PlayerTest, ReleasingUseOverARedPreviewKeepsTheObjectInHand) {
    Ground();
    engine::GameObject* crate = Box("Crate", {0, 0.5f, 2.5f}, Vec3::one(), "CanTakeIt");
    LookDown();
    Step();
    Press(take);
    Release(take);
    Tap(take);
    Step(10);
    // A solid, untagged box around the preview's own position, so the crate may no longer be put
    // there.
    Box("Rock", ghost()->transform()->position(), {2, 2, 2});
    Step(3);
    ASSERT_FALSE(ghost()->canBePut);
    Tap(use);
    EXPECT_NE(ghost(), nullptr);
    // The refused release must not start a put either: the preview stays, and the crate remains
    // inactive as a carried object.
    EXPECT_FALSE(taker->putting());
    EXPECT_FALSE(crate->activeSelf());
}

// A wall whose face looks along the body's left, seen by a view turned to the right: the
// preview's forward would have to be its up. It keeps the rotation it had (here: lying on its
// side against the wall ahead), where a fallback turn would stand it upright.
TEST_F(PlayerTest, HitNormalAlongTheBodysLeftKeepsThePreviewsRotation) {
    Box("Crate", {0, kEyeHeight, 2}, Vec3::one(), "CanTakeIt");
    // Its face is at z = 5 and points back at the player, which is why the preview's up is
    // expected to be back. That is too far to reach before the crate is taken.
    Box("Wall ahead", {0, 2, 5.5f}, {6, 6, 1});
    Box("Wall right", {3.5f, 2, 0}, {1, 6, 6});
    Step();
    Press(take);
    Release(take);
    Tap(take);
    Step(5);
    ASSERT_TRUE(ghost()->gameObject()->activeSelf());
    const Quat before = ghost()->transform()->rotation();
    EXPECT_NEAR(Vec3::Angle(ghost()->transform()->up(), Vec3::back()), 0, 0.1f);
    // Just the view turns; the body still faces +z, so its left is -x, the very direction in which
    // the right wall's face at x = 3 points.
    view->set_rotation({0, 90});
    Step(3);
    ASSERT_TRUE(ghost()->gameObject()->activeSelf());
    EXPECT_NEAR(ghost()->transform()->position().x, 3, 0.05f);
    const Quat after = ghost()->transform()->rotation();
    EXPECT_TRUE(std::isfinite(after.x) && std::isfinite(after.y) && std::isfinite(after.z) && std::isfinite(after.w));
    // Compared exactly, without a tolerance, because the rotation has to be left untouched rather
    // than computed again.
    EXPECT_EQ(after, before);
}

// ---------------------------------------------------------------------------------------------
// Walking

TEST_F(PlayerTest, StickWalksTheBodyAndStartsAndStopsTheWalkingSound) {
    body->transform()->set_rotation(Quat::Euler(0, 90, 0));
    Step();
    EXPECT_FALSE(player->walkSource);
    Stick({0, 1});
    Step(6);
    // The move is held in the body's own axes: it stays +z for a stick pushed forward, although
    // this body walks along +x.
    EXPECT_EQ(player->deltaMove(), Vec3(0, 0, 1));
    ASSERT_TRUE(player->walkSource);
    // A Ref can be asked later whether its object was destroyed, which a plain pointer could not
    // tell.
    const engine::Ref<engine::GameObject> first(player->walkSource->gameObject());
    // Forward for the body is +x now; 6 frames at 5 units a second give about half a unit.
    const Vec3 walked = body->transform()->position();
    // The bound lies well under the half unit so that the first frames may pass before walking
    // sets in.
    EXPECT_GT(walked.x, 0.2f);
    EXPECT_NEAR(walked.z, 0, kTolerance);

    StickReleased();
    Step(4);
    EXPECT_FALSE(player->walkSource);
    EXPECT_FALSE(first);
    const Vec3 stopped = body->transform()->position();
    Step(4);
    EXPECT_EQ(body->transform()->position(), stopped);

    // Walking again has to create a new sound object instead of reviving the destroyed one.
    Stick({1, 0});
    Step(4);
    ASSERT_TRUE(player->walkSource);
    EXPECT_NE(player->walkSource->gameObject(), first.raw());
}

TEST_F(PlayerTest, WithoutMovingTheStickNeitherWalksNorSilencesTheSound) {
    Stick({0, 1});
    Step(4);
    ASSERT_TRUE(player->walkSource);
    std::vector<bool> heard;
    player->onCanMoveChanged.AddListener([&](bool v) { heard.push_back(v); });
    player->set_canMove(false);
    player->set_canMove(false);
    // The event is raised on each call, even when the value does not change.
    EXPECT_EQ(heard, (std::vector<bool>{false, false}));
    const Vec3 at = body->transform()->position();
    // Let go while moving is off: the walking step is skipped as a whole, so nothing notices the
    // stick's rest and the sound goes on until moving is allowed again.
    StickReleased();
    Step(4);
    EXPECT_EQ(body->transform()->position(), at);
    EXPECT_TRUE(player->walkSource);
    player->set_canMove(true);
    Step(4);
    EXPECT_FALSE(player->walkSource);
}

TEST_F(PlayerTest, HandSwayPathIsAFigureOfEight) {
    // The left loop comes first, then the right one, and entries 3 and 7 are both the centre where
    // they cross. The hand uses a tenth of these values.
    const Vec3 expected[8] = {{-0.5f, 0.5f, 0}, {-1, 0, 0}, {-0.5f, -0.5f, 0}, {0, 0, 0},
                              {0.5f, 0.5f, 0},  {1, 0, 0},  {0.5f, -0.5f, 0},  {0, 0, 0}};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Player::handPositionDeltas[static_cast<size_t>(i)], expected[i]) << i;
}

struct SwayCase {
    const char* name;
    Vec2 stick;
    int framesPerStep;  // at 60 frames a second
};

// A sway step lasts over 1/8 s divided by the stick's deflection (at least half): 16 frames at
// rest, 8 at full deflection. The hand's goal moves along the path only while walking.
TEST_F(PlayerTest, HandSwaysAlongThePathWhileWalking) {
    // 1/8 s is 7.5 frames, so at full deflection the 8th frame is the first past it. Half
    // deflection doubles that to exactly 15 frames, and since the time must be exceeded the step
    // ends on the 16th.
    const SwayCase cases[] = {{"at rest", {0, 0}, 16}, {"half", {0, 0.5f}, 16}, {"full", {0, 1}, 8}};
    Step();
    ASSERT_TRUE(player->handTarget);
    EXPECT_EQ(player->handTarget->parent(), hand->transform()->parent());
    const Vec3 rest = player->startHandPosition;
    EXPECT_EQ(rest, Vec3(0.3f, -0.3f, 0.5f));
    for (const SwayCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stick.magnitude() > 0) Stick(c.stick);
        // Gives the new deflection time to reach the player before the count begins.
        Step(2);
        // Timer and index are reset together so that the frame counts below start on the edge of a
        // step.
        player->handTimer = 0;
        player->handPositionIndex = 0;
        Step(c.framesPerStep - 1);
        EXPECT_EQ(player->handPositionIndex, 0);
        Step();
        EXPECT_EQ(player->handPositionIndex, 1);
        Step(c.framesPerStep * 3);
        EXPECT_EQ(player->handPositionIndex, 4);
        // Index 4 is (0.5, 0.5, 0), a tenth of which moves the goal from (0.3, -0.3, 0.5) to
        // (0.35, -0.25, 0.5). At rest the index advances just the same, but the goal stays put.
        const Vec3 goal = player->handTarget->localPosition();
        if (c.stick.magnitude() > 0) EXPECT_LT(Vec3::Distance(goal, rest + Player::handPositionDeltas[4] / 10.0f), 1e-5f);
        else EXPECT_EQ(goal, rest);
        StickReleased();
        Step(2);
    }
}

TEST_F(PlayerTest, MissingViewIsReportedOnceAndSkipped) {
    ExpectError("has no camera controller");
    player->set_cameraController(nullptr);
    // The component goes as well as the reference, so no controller is left under the body.
    engine::DestroyImmediate(view);
    // Within reach of a level view, so "Use" would show if the player still had one to look
    // through.
    Box("Launcher", {0, kEyeHeight, 3})->AddComponent<UseProbe>();
    // Several frames, so that a report made per frame would be counted more than once.
    Step(5);
    EXPECT_FALSE(use->enabled());
    EXPECT_EQ(player->TransformOnForward(10), nullptr);
    size_t reports = 0;
    // The comparison adds 1 for an entry holding the text and 0 otherwise.
    for (const auto& e : log.entries()) reports += e.message.find("has no camera controller") != std::string::npos;
    EXPECT_EQ(reports, 1u);
}

// ---------------------------------------------------------------------------------------------
// Blasts and death

class PlayerDeathTest : public PlayerTest {
protected:
    PlayerDeathTest() {
        bombObject = Make("Bomb");
        bomb = bombObject->AddComponent<Bomb>();
        bomb->force = 500;
        controller = Make("Game")->AddComponent<GameController>();
        // Death leads to the loss as in a running game, and the two counters tell a repeated death
        // from a repeated loss.
        player->onDeath.AddListener([this] {
            ++deaths;
            controller->Lose(0);
        });
        controller->onLose.AddListener([this] { ++losses; });
        // A tenth of a second of silence. Being a clip of its own, it lets a test recognise the
        // death sound among the body's audio sources.
        player->death = engine::AudioClip::FromSamples(std::vector<int16_t>(4410, 0), 1, 44100, "death");
        // Off the origin, so the push has no sideways part only if it is measured from the contact
        // point.
        body->transform()->set_position({1, 0, 1});
        Step();
    }
    // Calls the player's handler directly with a world position; the bomb itself does not go off,
    // and the other contact fields keep their defaults.
    void Blast(Vec3 contact) {
        engine::ContactPoint point;
        point.point = contact;
        player->OnBombDetonate(bomb, point);
    }

    engine::GameObject* bombObject = nullptr;
    Bomb* bomb = nullptr;
    GameController* controller = nullptr;
    int deaths = 0;
    int losses = 0;
};

TEST_F(PlayerDeathTest, BlastPushesTheBodyAwayWithDistanceTimesForce) {
    auto* rb = body->GetComponent<engine::RigidBody>();
    // The contact is 2 units behind the body: (1, 0, 1) - (1, 0, -1) = (0, 0, 2), times the force
    // of 500 gives 1000 along +z.
    Blast({1, 0, -1});
    EXPECT_FALSE(rb->isKinematic);
    EXPECT_FALSE(rb->freezeRotation);
    const Vec3 spin = rb->angularVelocity();
    // The direction of the spin is left open; its length and the signs of its parts are what is
    // fixed.
    EXPECT_NEAR(spin.magnitude(), 1, kTolerance);
    EXPECT_GE(spin.x, 0);
    EXPECT_GE(spin.y, 0);
    EXPECT_GE(spin.z, 0);
    // A force of 1000 along +z for one fixed step of a body of mass 1.
    Step(1, engine::Engine::Current().fixedDeltaTime());
    const Vec3 v = rb->velocity();
    // With a mass of 1 the speed is the force times the step, provided the force acts for exactly
    // one fixed step, hence the frame of that length.
    EXPECT_NEAR(v.z, 1000 * engine::Engine::Current().fixedDeltaTime(), 0.5f);
    EXPECT_NEAR(v.x, 0, 0.05f);
}

TEST_F(PlayerDeathTest, DeathRaisesOnceFreesTheBodyClosesTheEyesAndIsHeard) {
    Blast({1, 0, -1});
    // No frame is stepped before these checks, so the death has to take full effect within the
    // blast call itself.
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(player->enabled());
    EXPECT_FALSE(player->canUse);
    EXPECT_FALSE(player->canRotate);
    EXPECT_TRUE(eyes->IsInState("Close"));
    int sounds = 0;
    // Sources are matched by clip because other sounds may hang on the body as well.
    for (engine::Transform* child : body->transform()->children())
        if (auto* s = child->gameObject()->GetComponent<engine::AudioSource>(); s && s->clip == player->death) ++sounds;
    EXPECT_EQ(sounds, 1);

    // A second blast reaching the body changes nothing: no second death, no second loss.
    Blast({1, 0, 3});
    // Calling Death directly as well tests the second way in, past the blast handler.
    player->Death({0, 100, 0});
    Step(5);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(losses, 1);
    EXPECT_EQ(body->GetComponent<engine::RigidBody>()->velocity().y < 50, true);
    // Drags no longer reach a dead player (its late step, which would clear them, is over too).
    BeginDrag({20, 0});
    Drag({10, 0});
    Step();
    EXPECT_EQ(player->deltaRotation(), Vec2::zero());
}

}  // namespace
