#include "tests/game/TAP/tap_fixture.h"

#include "game/TAP/i_tap.h"
#include "game/TAP/rotation_setter.h"
#include "game/TAP/taker.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

// Game logic of the carried object: it must never run on the copies.
class TapProbe : public engine::Component {
public:
    static inline int created = 0;
    void OnCreate() override { ++created; }
    static void Register(engine::TypeBuilder<TapProbe>& t) { t.Name("TapProbe"); }
};
CROSSWIRE_REGISTER(TapProbe)

// An object that hears the taker, and turns its head away on taking (as a launcher does, so the
// head has something to turn back).
class TapItem : public engine::Component, public ITAP {
public:
    static inline std::vector<std::string>* journal = nullptr;
    engine::Ref<engine::Transform> head;
    void OnTake() override {
        Note("OnTake");
        if (auto* h = head.get()) {
            h->set_localRotation(Quat::Euler(0, 60, 0));
            h->gameObject()->AddComponent<RotationSetter>();
        }
    }
    void OnPut() override { Note(gameObject()->activeSelf() ? "OnPut (object shown)" : "OnPut (object hidden)"); }
    static void Register(engine::TypeBuilder<TapItem>& t) { t.Name("TapItem").Field("head", &TapItem::head); }

private:
    void Note(const char* what) {
        if (journal) journal->push_back(what);
    }
};
CROSSWIRE_REGISTER(TapItem)

class TakerTest : public tap_testing::TapFixture {
protected:
    TakerTest() {
        TapItem::journal = &journal;
        TapProbe::created = 0;
    }
    ~TakerTest() override { TapItem::journal = nullptr; }

    // A crate five units in front of the hand, with an item component and a head.
    GameObject* Crate(Vec3 position = {0, 1, 6}) {
        GameObject* crate = Shown("Crate", position);
        crate->AddComponent<engine::BoxCollider>();
        auto* body = crate->AddComponent<engine::RigidBody>();
        body->useGravity = false;
        body->isKinematic = true;
        GameObject* head = Shown("Head", {0, 1, 0}, crate);
        crate->AddComponent<TapItem>()->head = head->transform();
        return crate;
    }
    // A shown, green preview: what a player sees over free ground.
    void ShowGreen() {
        ASSERT_NE(ghost(), nullptr);
        Solid("Sandbags", {0, -20.3f, 0}, {10, 1, 10}, "PutArea");
        ghost()->MovePosition({0, -19.5f, 0});
        Step(2);
        ASSERT_TRUE(ghost()->canBePut);
    }
    // Frames until the taker has nothing in flight.
    int FramesToLand(int limit = 600) {
        int frames = 0;
        while (taker->putting() && frames < limit) {
            Step();
            ++frames;
        }
        return frames;
    }
};

// What the carried copy and the preview keep of an object with a camera on an active sub-object,
// an inactive sub-object with game logic and a collider, and engine parts of every kind.
TEST_F(TakerTest, TakingStripsTheActiveObjectsOfBothCopies) {
    GameObject* crate = Crate();
    crate->AddComponent<TapProbe>();
    crate->AddComponent<engine::AudioSource>();
    GameObject* eye = Make("Eye", crate);
    eye->AddComponent<engine::Camera>();
    Shown("Lens", {0, 0, 0}, eye);
    GameObject* spare = MakeInactive("Spare");
    spare->transform()->SetParent(crate->transform(), false);
    spare->AddComponent<TapProbe>();
    spare->AddComponent<engine::BoxCollider>();
    ASSERT_EQ(TapProbe::created, 1);

    taker->Take(crate->transform());

    EXPECT_FALSE(crate->activeSelf());
    GameObject* copy = carried();
    ASSERT_NE(copy, nullptr);
    GhostTAP* preview = ghost();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->transform()->parent(), nullptr);
    EXPECT_TRUE(preview->gameObject()->activeSelf());
    EXPECT_FALSE(preview->canBePut);

    struct Shell {
        const char* name;
        GameObject* root;
    };
    for (const Shell& s : {Shell{"carried copy", copy}, Shell{"preview", preview->gameObject()}}) {
        SCOPED_TRACE(s.name);
        GameObject* o = s.root;
        EXPECT_TRUE(o->activeInHierarchy());
        EXPECT_EQ(o->GetComponent<TapProbe>(), nullptr);
        EXPECT_EQ(o->GetComponent<TapItem>(), nullptr);
        EXPECT_NE(o->GetComponent<engine::MeshRenderer>(), nullptr);
        EXPECT_NE(o->GetComponent<engine::AudioSource>(), nullptr);
        EXPECT_EQ(o->transform()->Find("Eye"), nullptr);
        ASSERT_NE(o->transform()->Find("Head"), nullptr);
        EXPECT_NE(o->transform()->Find("Head")->gameObject()->GetComponent<engine::MeshRenderer>(), nullptr);
        // The inactive sub-object is copied as it is and stays off.
        engine::Transform* kept = o->transform()->Find("Spare");
        ASSERT_NE(kept, nullptr);
        EXPECT_FALSE(kept->gameObject()->activeSelf());
        EXPECT_NE(kept->gameObject()->GetComponent<TapProbe>(), nullptr);
        EXPECT_NE(kept->gameObject()->GetComponent<engine::BoxCollider>(), nullptr);
    }
    EXPECT_EQ(copy->GetComponent<engine::RigidBody>(), nullptr);
    EXPECT_EQ(copy->GetComponent<engine::Collider>(), nullptr);
    // The preview's only body and collider are the trigger box it made for itself.
    ASSERT_EQ(preview->gameObject()->GetComponents<engine::Collider>().size(), 1u);
    EXPECT_EQ(preview->gameObject()->GetComponent<engine::Collider>(), preview->trigger.get());
    EXPECT_TRUE(preview->gameObject()->GetComponent<engine::RigidBody>()->isKinematic);
    // The stripped game logic never started on either shell.
    EXPECT_EQ(TapProbe::created, 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"OnTake"}));
}

TEST_F(TakerTest, RotationSetterAddedOnTakeTurnsBothCopiesBackToRest) {
    GameObject* crate = Crate();
    taker->Take(crate->transform());
    // The original's setter snapped its head back when the original was switched off.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Disable: Head"));
    EXPECT_EQ(crate->transform()->Find("Head")->localRotation(), Quat::identity());

    engine::Transform* copyHead = carried()->transform()->Find("Head");
    engine::Transform* previewHead = ghost()->transform()->Find("Head");
    ASSERT_NE(copyHead->gameObject()->GetComponent<RotationSetter>(), nullptr);
    ASSERT_NE(previewHead->gameObject()->GetComponent<RotationSetter>(), nullptr);
    EXPECT_NE(copyHead->localRotation(), Quat::identity());

    Step(120);
    for (engine::Transform* head : {copyHead, previewHead}) {
        EXPECT_EQ(head->localRotation(), Quat::identity());
        EXPECT_EQ(head->gameObject()->GetComponent<RotationSetter>(), nullptr);
    }
}

// With speed 10 at 60 frames a second each frame covers a sixth of the way left; within 0.1 the
// copy lands on the hand exactly, and then moves with it.
TEST_F(TakerTest, CopyFliesIntoTheHandAndStaysThere) {
    GameObject* crate = Crate({0.4f, 1.2f, 6.6f});
    crate->transform()->set_rotation(Quat::Euler(0, 90, 0));
    Step();
    taker->Take(crate->transform());
    engine::Transform* copy = carried()->transform();
    const Vec3 goal = hand()->position();
    float remaining = (copy->position() - goal).magnitude();
    ASSERT_NEAR(remaining, 6 * 5.0f / 6.0f, 1e-3f);  // the first step runs at once
    int frames = 0;
    while ((copy->position() - goal).sqrMagnitude() > 0 && frames < 100) {
        const float before = (copy->position() - goal).magnitude();
        Step();
        ++frames;
        const float after = (copy->position() - goal).magnitude();
        if (before > 0.1f) EXPECT_NEAR(after, before * 5.0f / 6.0f, 1e-3f) << "frame " << frames;
        else EXPECT_EQ(after, 0.0f) << "frame " << frames;
    }
    EXPECT_LT(frames, 100);
    EXPECT_EQ(copy->rotation(), hand()->rotation());

    handObject->transform()->set_localPosition({-1, 1, 0});
    Step();
    EXPECT_EQ(copy->position(), hand()->position());
}

TEST_F(TakerTest, PutFliesTheCopyThenShowsTheObjectWhereThePreviewStood) {
    GameObject* crate = Crate();
    taker->Take(crate->transform());
    Step(60);
    ShowGreen();
    ghost()->MoveRotation(Quat::Euler(0, -90, 0));
    const Vec3 spot = ghost()->transform()->position();
    const Quat turn = ghost()->transform()->rotation();
    const engine::Ref<engine::GameObject> preview(ghost()->gameObject());
    const engine::Ref<engine::GameObject> copy(carried());

    taker->Put();
    EXPECT_EQ(taker->ghost.get(), nullptr);
    EXPECT_TRUE(taker->putting());
    EXPECT_EQ(copy->transform()->parent(), nullptr);
    Step();
    EXPECT_FALSE(preview);
    EXPECT_FALSE(crate->activeSelf());
    EXPECT_EQ(journal, (std::vector<std::string>{"OnTake"}));

    const int frames = FramesToLand();
    EXPECT_GT(frames, 5);
    EXPECT_FALSE(taker->putting());
    EXPECT_TRUE(crate->activeSelf());
    EXPECT_EQ(crate->transform()->position(), spot);
    EXPECT_EQ(crate->transform()->rotation(), turn);
    EXPECT_EQ(journal, (std::vector<std::string>{"OnTake", "OnPut (object shown)"}));
    Step();
    EXPECT_FALSE(copy);
}

struct IgnoredPut {
    const char* name;
    bool show;       // make it green first
    bool rock;       // then let a rock in
    bool hide;       // then hide it
};

TEST_F(TakerTest, PutIsIgnoredUnlessThePreviewIsShownAndGreen) {
    const IgnoredPut cases[] = {
        {"fresh and uncoloured", false, false, false},
        {"red", true, true, false},
        {"hidden after green", true, false, true},
    };
    for (const IgnoredPut& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* crate = Crate();
        taker->Take(crate->transform());
        Step(30);
        if (c.show) ShowGreen();
        GameObject* rock = nullptr;
        if (c.rock) {
            rock = Solid("Rock", ghost()->transform()->position(), Vec3::one());
            Step(2);
        }
        if (c.hide) ghost()->gameObject()->SetActive(false);

        taker->Put();
        Step(30);
        ASSERT_NE(ghost(), nullptr);
        EXPECT_FALSE(taker->putting());
        EXPECT_NE(carried(), nullptr);
        EXPECT_FALSE(crate->activeSelf());
        EXPECT_EQ(journal, (std::vector<std::string>{"OnTake"}));

        // Clear up for the next case.
        engine::DestroyImmediate(ghost()->gameObject());
        engine::DestroyImmediate(carried());
        engine::DestroyImmediate(crate);
        engine::DestroyImmediate(rock);
        journal.clear();
    }
}

TEST_F(TakerTest, TakeDuringAPutFlightIsRefusedUntilItEnds) {
    GameObject* first = Crate();
    GameObject* second = Crate({5, 1, 6});
    taker->Take(first->transform());
    Step(60);
    ShowGreen();
    taker->Put();
    Step();

    taker->Take(second->transform());
    EXPECT_EQ(ghost(), nullptr);
    EXPECT_TRUE(second->activeSelf());
    FramesToLand();
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(journal, (std::vector<std::string>{"OnTake", "OnPut (object shown)"}));

    taker->Take(second->transform());
    EXPECT_NE(ghost(), nullptr);
    EXPECT_FALSE(second->activeSelf());
}

struct StoppedFlight {
    const char* name;
    bool objectOff;  // else only the taker component is switched off
};

// Switching the player off ends a put flight where it is, and taking works again once it is back;
// switching off only the taker leaves the flight running, so a Take still waits for it.
TEST_F(TakerTest, PutFlightStoppedWithThePlayerDoesNotBlockTaking) {
    const StoppedFlight cases[] = {{"player switched off", true}, {"taker switched off", false}};
    for (const StoppedFlight& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* first = Crate();
        GameObject* second = Crate({5, 1, 6});
        taker->Take(first->transform());
        Step(60);
        ShowGreen();
        taker->Put();
        Step();
        if (c.objectOff) taker->gameObject()->SetActive(false);
        else taker->set_enabled(false);
        Step(3);
        if (c.objectOff) taker->gameObject()->SetActive(true);
        else taker->set_enabled(true);
        EXPECT_EQ(taker->putting(), !c.objectOff);
        EXPECT_FALSE(first->activeSelf());

        taker->Take(second->transform());
        EXPECT_EQ(ghost() != nullptr, c.objectOff);
        if (!c.objectOff) {
            FramesToLand();
            EXPECT_TRUE(first->activeSelf());
        }
        if (GhostTAP* g = ghost()) engine::DestroyImmediate(g->gameObject());
        for (engine::Transform* child : std::vector<engine::Transform*>(hand()->children())) engine::DestroyImmediate(child->gameObject());
        taker->ghost = nullptr;
        Step();
        journal.clear();
    }
}

TEST_F(TakerTest, PutDuringTheTakeFlightEndsItSoOnlyThePutMovesTheCopy) {
    GameObject* crate = Crate({0, 1, 30});
    Step();
    taker->Take(crate->transform());
    Solid("Sandbags", {0, -20.3f, 0}, {10, 1, 10}, "PutArea");
    ghost()->MovePosition({0, -19.5f, 0});
    Step(2);
    ASSERT_TRUE(ghost()->canBePut);
    engine::Transform* copy = carried()->transform();
    ASSERT_GT((copy->position() - hand()->position()).magnitude(), 1.0f);

    taker->Put();
    const Vec3 goal{0, -19.5f, 0};
    // Every frame now closes a sixth of the way to the put pose; a take flight still running
    // would pull the copy back toward the hand.
    for (int i = 0; i < 5; ++i) {
        const float before = (copy->position() - goal).magnitude();
        Step();
        EXPECT_NEAR((copy->position() - goal).magnitude(), before * 5.0f / 6.0f, 1e-3f);
    }
    FramesToLand();
    EXPECT_EQ(crate->transform()->position(), goal);
    EXPECT_TRUE(crate->activeSelf());
}

TEST_F(TakerTest, ObjectWithoutTapIsCarriedAndPutTheSameWay) {
    GameObject* rock = Shown("Rock", {0, 1, 6});
    taker->Take(rock->transform());
    EXPECT_FALSE(rock->activeSelf());
    Step(60);
    ShowGreen();
    taker->Put();
    FramesToLand();
    EXPECT_TRUE(rock->activeSelf());
    EXPECT_EQ(rock->transform()->position(), Vec3(0, -19.5f, 0));
}

TEST_F(TakerTest, TakerWithoutHandTakesNothing) {
    ExpectError("has no hand");
    taker->hand = nullptr;
    GameObject* crate = Crate();
    taker->Take(crate->transform());
    EXPECT_TRUE(crate->activeSelf());
    EXPECT_EQ(ghost(), nullptr);
}

}  // namespace
