/*
 * Drops bombs onto boxes in a stepped physics scene and checks who hears of the blast, what effect
 * and sound it leaves, and when the bomb goes. A test builds its scene with the fixture's helpers,
 * steps it frame by frame, then reads a journal that its target probes share, along with the
 * effects and audio sources found in the scene. Where targets must be listed before the fall, the
 * bomb starts kinematic, a step or two lets the volume report them, and clearing the kinematic
 * flag then starts the drop.
 */
#include "tests/game/game_fixture.h"

#include "game/Scripts/Ptyr/bomb.h"
#include "game/Scripts/Ptyr/bomb_trigger.h"
#include "game/Scripts/Ptyr/i_bomb_target.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/instantiate.h"
#include "engine/data/asset.h"
#include "engine/data/scene_file.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/platform/content_path.h"
#include "engine/runtime/runtime.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Vec3;

// A blast target that notes what it is told in a journal shared by the test.
class TargetProbe : public engine::Component, public IBombTarget {
public:
    // Borrowed from the fixture. A probe whose journal is left null still stores the last bomb and
    // point but records no entries.
    std::vector<std::string>* journal = nullptr;
    Bomb* lastBomb = nullptr;
    engine::ContactPoint lastPoint;

    // Runs when the blast reaches it, as a dying unit's own reactions would.
    std::function<void(Bomb*)> onDetonate;

    // The entry is written before the hook runs, so a hook that counts ".detonate" entries already
    // finds its own among them.
    void OnBombDetonate(Bomb* bomb, engine::ContactPoint point) override {
        lastBomb = bomb;
        lastPoint = point;
        Note("detonate");
        if (onDetonate) onDetonate(bomb);
    }
    void OnBombEnter(Bomb*) override { Note("enter"); }
    void OnBombExit(Bomb*) override { Note("exit"); }

private:
    // An entry is the object's name, a dot and the event, such as "Near.detonate". Heard matches
    // on the part from the dot, and the ordering test cuts the name off at it.
    void Note(const char* what) {
        if (journal) journal->push_back(name() + "." + what);
    }
};

// Counts the contacts its object hears.
class ContactCounter : public engine::Component {
public:
    // Shared, so a test that keeps its own pointer can still read the count if the component goes
    // away with its object.
    std::shared_ptr<int> contacts = std::make_shared<int>(0);
    void OnContactEnter(const engine::Collision&) override { ++*contacts; }
};

// Bombs as the projectile templates make them: a body, a collider and a blast volume whose
// trigger is wired to the bomb by data, over the engine's real physics and sound.
class BombTest : public game_testing::GameFixture {
protected:
    static constexpr float kStep = 0.02f;

    // The fixture's folder is listed ahead of the default content roots, and the cache is emptied
    // so that nothing loaded under earlier roots is reused. The fixed step is set to the same
    // length as the frames the tests run, which keeps frames and physics steps in pace.
    BombTest() {
        std::vector<std::filesystem::path> roots{game_testing::FixtureRoot()};
        for (const auto& root : engine::ContentPath::DefaultRoots()) roots.push_back(root);
        engine::Assets::SetRoots(std::move(roots));
        engine::Assets::ClearCache();
        engine::Runtime::Install(*engine, {});
        engine->set_fixedDeltaTime(kStep);
    }

    // Adding a half before the cast rounds to the nearest frame count. 1.5 seconds at 0.02 give 75
    // frames even if the float division lands just below 75.
    void Seconds(float s) { Step(static_cast<int>(s / kStep + 0.5f), kStep); }

    // A static box whose top face is at y = 0 (turned about its centre by rotation).
    engine::GameObject* Ground(engine::Quat rotation = engine::Quat::identity()) {
        engine::GameObject* o = Make("Ground");
        o->transform()->set_rotation(rotation);
        // The box is 1 thick, so its centre goes half a unit down along its own turned axis. The
        // top face therefore passes through the origin at whatever tilt is given.
        o->transform()->set_position(rotation * Vec3{0, -0.5f, 0});
        o->AddComponent<engine::BoxCollider>()->size = {200, 1, 200};
        return o;
    }

    // A bomb at `at`; `collider` is its solid shape's data; the blast volume has radius 5.
    Bomb* MakeBomb(Vec3 at, bool kinematic = false, const char* collider = R"({"type": "SphereCollider", "radius": 0.25})",
                   bool withEffect = true) {
        // The volume sits on a child object, and its trigger events reach the bomb through the
        // path "/Bomb", so the root has to keep that name.
        nlohmann::json bomb = nlohmann::json::parse(R"({"name": "Bomb", "components": [
            {"type": "RigidBody"},
            {"type": "Bomb", "explosionClip": "Audio/explosion_near"}],
          "children": [{"name": "Volume", "components": [
            {"type": "SphereCollider", "isTrigger": true, "radius": 5},
            {"type": "BombTrigger",
             "onTriggerEnter": [{"target": "/Bomb", "component": "Bomb", "call": "OnTargetEnter", "raised": true}],
             "onTriggerExit": [{"target": "/Bomb", "component": "Bomb", "call": "OnTargetExit", "raised": true}]}]}]})");
        // The parsed data has no transform; indexing into it with a new key creates the object.
        bomb["transform"]["position"] = {at.x, at.y, at.z};
        bomb["components"][0]["isKinematic"] = kinematic;
        // The solid collider goes in at index 1, which moves the Bomb component from 1 to 2. The
        // effect template below relies on that index, so the insertion has to come first.
        bomb["components"].insert(bomb["components"].begin() + 1, nlohmann::json::parse(collider));
        if (withEffect) bomb["components"][2]["detonateEffectTemplate"] = "Prefabs/Blast";
        auto roots = engine::SceneFile::Build(nlohmann::json{{"objects", {bomb}}}, "bomb");
        // The pointer dangles once the bomb has gone off and been removed. Tests that look at the
        // bomb afterwards hold it in an engine::Ref, which then tests false.
        return roots.at(0)->GetComponent<Bomb>();
    }

    // A target with a box collider of its own (static: nothing pushes it).
    TargetProbe* Target(const std::string& name, Vec3 at, engine::GameObject* parent = nullptr) {
        engine::GameObject* o = Make(name, parent);
        o->transform()->set_position(at);
        o->AddComponent<engine::BoxCollider>();
        return Probe(o);
    }
    // Separate from Target so that a probe can sit on an object without a collider of its own,
    // such as a tank whose colliders belong to its children.
    TargetProbe* Probe(engine::GameObject* o) {
        auto* probe = o->AddComponent<TargetProbe>();
        probe->journal = &journal;
        return probe;
    }

    // Journal entries of one kind, in order.
    std::vector<std::string> Heard(const std::string& what) const {
        std::vector<std::string> out;
        // Matches by suffix. The length test also keeps the start offset from wrapping below zero:
        // "Near.detonate" has 13 characters and ".detonate" 9, so the comparison starts at 4.
        for (const std::string& e : journal)
            if (e.size() > what.size() && e.compare(e.size() - what.size(), what.size(), what) == 0) out.push_back(e);
        return out;
    }

    // The blast effects and sounds left in the scene.
    std::vector<engine::GameObject*> Effects() const {
        std::vector<engine::GameObject*> out;
        // Recognises an effect by its object name, so the root of the Prefabs/Blast template must
        // be called "Blast". Inactive objects and those already due for destruction are left out.
        for (engine::GameObject* o : engine->objects())
            if (o->name == "Blast" && o->activeInHierarchy() && !o->destroyPending()) out.push_back(o);
        return out;
    }
    // Finds the audio sources of the whole scene, so a test that counts blast sounds must not add
    // a source of its own.
    static std::vector<engine::AudioSource*> Sounds() { return engine::FindObjectsOfType<engine::AudioSource>(); }

    static engine::ContactPoint Contact(Vec3 point, Vec3 normal) {
        engine::ContactPoint c;
        c.point = point;
        c.normal = normal;
        return c;
    }
};

// The target stands 30 units away against a volume radius of 5, so the list stays empty while
// effect, sound and removal still have to happen.
TEST_F(BombTest, WithNoTargetsItStillExplodesSoundsAndGoes) {
    Ground();
    Target("FarAway", {30, 0.5f, 0});
    engine::Ref<Bomb> bomb(MakeBomb({0, 2, 0}));
    Seconds(1.5f);

    EXPECT_FALSE(bomb);
    EXPECT_TRUE(journal.empty());
    const auto effects = Effects();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->transform()->parent(), nullptr);
    // The effect is placed at the contact on the ground, while the sound below is placed at the
    // bomb's centre, one sphere radius (0.25) higher. The wider tolerance there allows for the
    // bomb's movement within a step.
    EXPECT_NEAR(effects[0]->transform()->position().y, 0, 0.05f);
    EXPECT_GT(Vec3::Dot(effects[0]->transform()->forward(), Vec3::up()), 0.99f);

    const auto sounds = Sounds();
    ASSERT_EQ(sounds.size(), 1u);
    engine::AudioSource* sound = sounds[0];
    EXPECT_EQ(sound->transform()->parent(), nullptr);
    EXPECT_NEAR(sound->transform()->position().y, 0.25f, 0.1f);
    EXPECT_EQ(sound->outputGroup, engine::AudioGroup::Effect);
    EXPECT_EQ(sound->spatialBlend, 1);
    EXPECT_EQ(sound->minDistance, 300);
    EXPECT_EQ(sound->maxDistance, 1000);
    ASSERT_TRUE(sound->clip);
    EXPECT_EQ(sound->clip, engine::Assets::Load<engine::AudioClip>("Audio/explosion_near"));
    EXPECT_TRUE(sound->isPlaying());
    // The sound outlives the bomb for its clip and a second.
    Seconds(sound->clip->length() + 1.2f);
    EXPECT_TRUE(Sounds().empty());
}

// The listener's distance decides both clip and delay. At 686 units, beyond farDistance of 150,
// the far clip is due after 686 / 343 = 2 seconds; at 40 units the near clip is due after about
// 0.12.
TEST_F(BombTest, AFarBlastIsHeardAfterItsFlashByTheDistanceOverTheSpeedOfSound) {
    struct Case {
        float listenerZ;
        const char* clip;
    };
    for (const Case& c : {Case{-686, "Audio/explosion_far"}, Case{-40, "Audio/explosion_near"}}) {
        SCOPED_TRACE(c.listenerZ);
        for (engine::GameObject* o : engine->objects()) engine::Destroy(o);
        // Lets the pending destructions happen before the next scene is built, so that the
        // previous case's effect and sound are not counted again.
        Step(1, kStep);
        Ground();
        engine::GameObject* ears = Make("Ears");
        ears->transform()->set_position({0, 1, c.listenerZ});
        ears->AddComponent<engine::AudioListener>()->speedOfSound = 343;
        Step(1, kStep);
        engine::Ref<Bomb> bomb(MakeBomb({0, 2, 0}));
        bomb->farExplosionClip = engine::Assets::Load<engine::AudioClip>("Audio/explosion_far");
        bomb->farDistance = 150;

        // Negative means not seen yet. The loop stops on the first frame that shows the effect,
        // and the wait for the sound is measured from there.
        float flash = -1;
        for (float t = 0; t < 2 && flash < 0; t += kStep) {
            Step(1, kStep);
            if (!Effects().empty()) flash = t;
        }
        ASSERT_GE(flash, 0) << "the bomb never went off";
        const auto sounds = Sounds();
        ASSERT_EQ(sounds.size(), 1u);
        engine::AudioSource* sound = sounds[0];
        EXPECT_EQ(sound->clip, engine::Assets::Load<engine::AudioClip>(c.clip));
        const float delay = engine::Vec3::Distance(sound->transform()->position(), ears->transform()->position()) / 343;

        const engine::AudioMixer& mixer = engine::AudioSystem::Current()->mixer();
        float heard = -1;
        // The voice is checked before stepping, so a sound without any delay would give 0. The
        // limit of 3 seconds leaves room for the 2 second case.
        for (float t = 0; t < 3 && heard < 0; t += kStep) {
            if (!mixer.IsWaiting(sound->voice())) heard = t;
            Step(1, kStep);
        }
        // Within the frame in which the blast was made and the one that ended the wait.
        EXPECT_NEAR(heard, delay, 2.5f * kStep);
        // Its removal waits for the delay too: the clip is heard to its end.
        engine::Ref<engine::AudioSource> copy(sound);
        // Three looks at the source, counted from when it became audible: still playing 0.2
        // seconds before the clip ends, still present 0.7 after the end, gone by 1.2 after it.
        // That brackets a removal one second after the clip.
        Seconds(sound->clip->length() - 0.2f);
        EXPECT_TRUE(copy && copy->isPlaying());
        Seconds(0.9f);
        EXPECT_TRUE(copy);
        Seconds(0.5f);
        EXPECT_FALSE(copy);
    }
}

TEST_F(BombTest, WithoutAnEffectTheBlastStillTellsSoundsAndGoes) {
    Ground();
    TargetProbe* near = Target("Near", {2, 0.5f, 0});
    engine::Ref<Bomb> bomb(MakeBomb({0, 2, 0}, false, R"({"type": "SphereCollider", "radius": 0.25})", false));
    Seconds(1.5f);
    EXPECT_FALSE(bomb);
    EXPECT_EQ(Heard(".detonate"), std::vector<std::string>{"Near.detonate"});
    // The bomb is already gone, so the stored pointer may be compared but not followed.
    EXPECT_NE(near->lastBomb, nullptr);
    EXPECT_TRUE(Effects().empty());
    EXPECT_EQ(Sounds().size(), 1u);
}

TEST_F(BombTest, OnASlopeTheEffectFacesAlongTheSurfaceNormal) {
    const engine::Quat tilt = engine::Quat::Euler(0, 0, 25);
    Ground(tilt);
    const Vec3 normal = tilt * Vec3::up();
    // The slope passes through the origin, so this starts the bomb 2 units off its surface, from
    // where it falls straight down.
    MakeBomb(normal * 2.0f);
    Seconds(1.5f);
    const auto effects = Effects();
    ASSERT_EQ(effects.size(), 1u);
    // The tilt is 25 degrees, so an effect facing straight up would reach only cos 25, about 0.91,
    // and fail the bound.
    EXPECT_GT(Vec3::Dot(effects[0]->transform()->forward(), normal), 0.99f);
}

TEST_F(BombTest, TargetsInsideAreToldOnceEachInTheOrderTheyCameIn) {
    Ground();
    TargetProbe* left = Target("Left", {-2, 0.5f, 0});
    TargetProbe* right = Target("Right", {2, 0.5f, 1});
    Target("Outside", {20, 0.5f, 0});
    engine::Ref<Bomb> bomb(MakeBomb({0, 2, 0}));
    // Kept for comparing addresses later, because the Ref no longer yields the bomb once it is
    // destroyed.
    Bomb* const raw = bomb.get();
    Step(1, kStep);
    const std::vector<std::string> entered = Heard(".enter");
    ASSERT_EQ(entered.size(), 2u);
    Seconds(1.5f);

    EXPECT_FALSE(bomb);
    std::vector<std::string> told = Heard(".detonate");
    std::vector<std::string> expected;
    // The expected order is built from the enter entries instead of being written out, since the
    // test does not fix which of the two targets the physics reports first.
    for (const std::string& e : entered) expected.push_back(e.substr(0, e.find('.')) + ".detonate");
    EXPECT_EQ(told, expected);
    for (TargetProbe* t : {left, right}) {
        EXPECT_EQ(t->lastBomb, raw);
        EXPECT_NEAR(t->lastPoint.point.y, 0, 0.05f);
        EXPECT_GT(t->lastPoint.normal.y, 0.99f);
    }
    // Targets hear of the blast before it is shown, all of them in the same moment.
    EXPECT_EQ(Effects().size(), 1u);
    // Nobody is told of leaving when the bomb goes.
    Step(3, kStep);
    EXPECT_TRUE(Heard(".exit").empty());
}

TEST_F(BombTest, TargetsChangingTheListWhileToldDoNotChangeWhoIsTold) {
    Ground();
    TargetProbe* first = Target("First", {2, 0.5f, 0});
    TargetProbe* second = Target("Second", {-2, 0.5f, 1});
    TargetProbe* late = Target("Late", {60, 0.5f, 0});
    Bomb* bomb = MakeBomb({0, 2, 0}, true);
    Step(1, kStep);
    ASSERT_EQ(Heard(".enter").size(), 2u);
    // Whichever is told first leaves the list and brings another in.
    for (TargetProbe* t : {first, second})
        t->onDetonate = [this, t, late](Bomb* b) {
            // The probe has already noted itself, so a count of 1 means this is the first target
            // told. The second one returns here and leaves the list alone.
            if (Heard(".detonate").size() != 1) return;
            b->OnTargetExit(t);
            b->OnTargetEnter(late);
        };
    bomb->rigidbody()->isKinematic = false;
    Seconds(1.5f);
    std::vector<std::string> told = Heard(".detonate");
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, (std::vector<std::string>{"First.detonate", "Second.detonate"}));
    // Two enters come from the volume and the third from the direct OnTargetEnter call. Late was
    // thus really added during the blast and still was not told.
    EXPECT_EQ(Heard(".enter").size(), 3u);
}

TEST_F(BombTest, ATargetThatCameAndWentBeforeTheContactIsNotTold) {
    Ground();
    TargetProbe* passer = Target("Passer", {2, 0.5f, 0});
    Target("Stayer", {-2, 0.5f, 0});
    Bomb* bomb = MakeBomb({0, 2, 0}, true);
    Step(2, kStep);
    // Moves the passer 40 units off, far outside the radius of 5, while the kinematic bomb hangs
    // still; the next steps report the exit.
    passer->transform()->set_position({40, 0.5f, 0});
    Step(2, kStep);
    EXPECT_EQ(journal, (std::vector<std::string>{"Passer.enter", "Stayer.enter", "Passer.exit"}));

    bomb->rigidbody()->isKinematic = false;
    Seconds(1.5f);
    EXPECT_EQ(Heard(".detonate"), std::vector<std::string>{"Stayer.detonate"});
}

// The tank has one probe but two colliders, and each collider entering adds a listing. With both
// inside it is told twice; one exit takes away a single listing, so it is told once.
TEST_F(BombTest, ATargetIsToldOncePerColliderInside) {
    struct Case {
        bool oneColliderLeaves;
        size_t told;
    };
    for (const Case& c : {Case{false, 2}, Case{true, 1}}) {
        journal.clear();
        Ground();
        engine::GameObject* tank = Make("Tank");
        tank->transform()->set_position({2, 0, 0});
        Probe(tank);
        engine::BoxCollider* parts[2];
        for (int i = 0; i < 2; ++i) {
            engine::GameObject* part = Make(i == 0 ? "Hull" : "Turret", tank);
            part->transform()->set_localPosition({0, 0.5f + i, 0});
            parts[i] = part->AddComponent<engine::BoxCollider>();
        }
        Bomb* bomb = MakeBomb({0, 2, 0}, true);
        Step(2, kStep);
        EXPECT_EQ(Heard(".enter").size(), 2u);
        if (c.oneColliderLeaves) {
            parts[1]->set_enabled(false);
            Step(2, kStep);
            EXPECT_EQ(Heard(".exit").size(), 1u);
        }
        bomb->rigidbody()->isKinematic = false;
        Seconds(1.5f);
        EXPECT_EQ(Heard(".detonate").size(), c.told) << c.oneColliderLeaves;
        // The second case builds its ground, tank and bomb again under the same names, so the
        // first scene has to be gone by then.
        engine->ClearScene();
        Step();
    }
}

TEST_F(BombTest, TheVolumeFindsTheNearestTargetOnTheColliderOrItsAncestors) {
    Ground();
    // A collider two levels below its target.
    engine::GameObject* tank = Make("Tank");
    tank->transform()->set_position({2, 0, 0});
    Probe(tank);
    // The inner call makes Hull under Tank and the outer one makes Armour under Hull, so the
    // search has to climb two parents to reach the probe.
    engine::GameObject* armour = Make("Armour", Make("Hull", tank));
    armour->transform()->set_localPosition({0, 0.5f, 0});
    armour->AddComponent<engine::BoxCollider>();
    // Targets above each other: the nearer one is found.
    engine::GameObject* squad = Make("Squad");
    // Squad has a probe but no collider. If the search went past the soldier's own probe,
    // "Squad.enter" would show up in the journal.
    Probe(squad);
    Target("Soldier", {-2, 0.5f, 0}, squad);
    // No target at all.
    Make("Rock")->AddComponent<engine::BoxCollider>()->transform()->set_position({0, 0.5f, 2});

    MakeBomb({0, 2, 0});
    Step(1, kStep);
    std::vector<std::string> entered = Heard(".enter");
    std::sort(entered.begin(), entered.end());
    EXPECT_EQ(entered, (std::vector<std::string>{"Soldier.enter", "Tank.enter"}));
}

TEST_F(BombTest, AnExitOfATargetNotListedIsStillToldAndChangesNothing) {
    Ground();
    Target("Inside", {2, 0.5f, 0});
    TargetProbe* stranger = Target("Stranger", {60, 0.5f, 0});
    Bomb* bomb = MakeBomb({0, 2, 0}, true);
    Step(1, kStep);
    // Called directly, since a target 60 units away never enters the volume and so would never be
    // reported as leaving it.
    bomb->OnTargetExit(stranger);
    EXPECT_EQ(journal, (std::vector<std::string>{"Inside.enter", "Stranger.exit"}));
    bomb->rigidbody()->isKinematic = false;
    Seconds(1.5f);
    EXPECT_EQ(Heard(".detonate"), std::vector<std::string>{"Inside.detonate"});
}

TEST_F(BombTest, ATargetDestroyedSinceItCameInIsSkipped) {
    Ground();
    TargetProbe* gone = Target("Gone", {2, 0.5f, 0});
    Target("Here", {-2, 0.5f, 0});
    Bomb* bomb = MakeBomb({0, 2, 0}, true);
    Step(1, kStep);
    // The probe component is destroyed, not its object, and the step after it lets that take
    // effect before the bomb is released.
    engine::Destroy(gone);
    Step(1, kStep);
    bomb->rigidbody()->isKinematic = false;
    Seconds(1.5f);
    EXPECT_EQ(Heard(".detonate"), std::vector<std::string>{"Here.detonate"});
}

TEST_F(BombTest, AnUnfiredBombTouchingThingsDoesNothing) {
    Ground();
    Target("Near", {2, 0.5f, 0});
    engine::Ref<Bomb> bomb(MakeBomb({0, 1, 0}, true));
    const auto contacts = bomb->gameObject()->AddComponent<ContactCounter>()->contacts;
    // Something falls onto the resting bomb.
    engine::GameObject* crate = Make("Crate");
    crate->transform()->set_position({0, 3, 0});
    crate->AddComponent<engine::RigidBody>();
    crate->AddComponent<engine::BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    Seconds(2);

    // Proves that the crate really touched the bomb; without it the checks below would also pass
    // if nothing had ever landed.
    EXPECT_GE(*contacts, 1);
    ASSERT_TRUE(bomb);
    EXPECT_FALSE(bomb->detonated());
    EXPECT_TRUE(Heard(".detonate").empty());
    EXPECT_TRUE(Effects().empty());
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(BombTest, TwoContactsInOneStepMakeOneBlast) {
    Ground();
    Target("Near", {0, 0.5f, 3});
    // A long bomb falling flat onto two posts touches both in the same step.
    for (float x : {-1.5f, 1.5f}) {
        engine::GameObject* post = Make("Post");
        post->transform()->set_position({x, 0.5f, 0});
        post->AddComponent<engine::BoxCollider>();
    }
    // The box is 4 long in x and reaches from -2 to 2, so it spans both posts at -1.5 and 1.5.
    engine::Ref<Bomb> bomb(MakeBomb({0, 2, 0}, false, R"({"type": "BoxCollider", "size": [4, 0.2, 0.2]})"));
    Seconds(1.5f);
    EXPECT_FALSE(bomb);
    EXPECT_EQ(Heard(".detonate").size(), 1u);
    EXPECT_EQ(Effects().size(), 1u);
    EXPECT_EQ(Sounds().size(), 1u);

    // However the contacts arrive, a bomb that has gone off waits for its removal in silence.
    journal.clear();
    Bomb* second = MakeBomb({30, 2, 0}, false);
    Target("Other", {32, 0.5f, 0});
    // One step is enough for the volume to list the new target, while the bomb is still well above
    // the ground and has not gone off by itself.
    Step(1, kStep);
    engine::Collision twice;
    twice.contacts = {Contact({30, 0, 0}, Vec3::up())};
    // Both calls come without a step between them, so the bomb still exists at the second one and
    // has to ignore it through its own state.
    second->OnContactEnter(twice);
    second->OnContactEnter(twice);
    EXPECT_TRUE(second->detonated());
    EXPECT_EQ(Heard(".detonate"), std::vector<std::string>{"Other.detonate"});
    // The first bomb's effect and sound are still in the scene, so a total of two means one of
    // each from the second bomb.
    EXPECT_EQ(Effects().size(), 2u);
    EXPECT_EQ(Sounds().size(), 2u);
}

TEST_F(BombTest, ACopyStartsWithAnEmptyList) {
    Ground();
    Target("Near", {2, 0.5f, 0});
    Bomb* original = MakeBomb({0, 2, 0}, true);
    Step(1, kStep);
    ASSERT_EQ(Heard(".enter").size(), 1u);
    ASSERT_NE(original->rigidbody(), nullptr);
    // The copy is made while the original lists Near, and is placed 50 units away. If the list
    // were copied along, Near would be told when the copy goes off.
    Bomb* copy = engine::Instantiate(*original, {50, 2, 0}, engine::Quat::identity());
    ASSERT_NE(copy, nullptr);
    // Its body is its own, even when the original had already found its own.
    EXPECT_EQ(copy->rigidbody(), copy->GetComponent<engine::RigidBody>());
    EXPECT_EQ(copy->explosionClip, original->explosionClip);
    EXPECT_EQ(copy->detonateEffectTemplate, original->detonateEffectTemplate);
    engine::Ref<Bomb> fired(copy);
    // The copy takes over the kinematic flag and has to be released itself. The original stays
    // held, which is why a single effect is expected.
    copy->rigidbody()->isKinematic = false;
    Seconds(1.5f);
    EXPECT_FALSE(fired);
    EXPECT_TRUE(Heard(".detonate").empty());
    EXPECT_EQ(Effects().size(), 1u);
}

}  // namespace
