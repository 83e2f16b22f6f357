#include "tests/game/TAP/tap_fixture.h"

#include "game/TAP/ghost_tap.h"

#include "engine/core/engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Vec3;

class GhostTAPTest : public tap_testing::TapFixture {
protected:
    // A preview made the way the taker makes one: the component added to a copy that shows.
    GhostTAP* MakePreview(Vec3 position = {0, 0, 0}) {
        engine::GameObject* o = Shown("Preview", position);
        Shown("Part", {0, 1, 0}, o);
        GhostTAP* g = o->AddComponent<GhostTAP>();
        // The taker can follow the creation because it supplies the green and red paints, which
        // are not needed before the first verdict.
        g->taker = taker;
        return g;
    }
    // The paint of every renderer of the preview: "own", "green" or "red", or "mixed".
    static std::string Paint(const GhostTAP& g) {
        // Stays empty for a preview with no renderers, which matches none of the expected paints.
        std::string paint;
        for (const auto& r : g.renderers) {
            const std::string name = r->material() ? r->material()->name : "none";
            if (paint.empty()) paint = name;
            else if (paint != name) return "mixed";
        }
        return paint;
    }
};

// One collider of the scene, and whether it enters or leaves the preview's box.
enum class Who { PutArea, Rock, Wall, Zone };
struct Event {
    bool enters;
    Who who;
};
// The events run in order, and paint and canBePut are compared once, after the last of them.
struct VerdictCase {
    const char* name;
    std::vector<Event> events;
    std::string paint;
    bool canBePut;
};

// The expected values fit a count of solid colliders that are not put areas, with green at exactly
// zero. For a put area and a wall the count is 1, so red; the put area leaving keeps it at 1; the
// wall leaving makes it 0, so green. Before a first solid collider is reported there is no
// verdict, hence "own" and false.
TEST_F(GhostTAPTest, VerdictFollowsTheSolidCollidersInsideTheBox) {
    const VerdictCase cases[] = {
        {"fresh over empty space", {}, "own", false},
        {"on a put area only", {{true, Who::PutArea}}, "green", true},
        {"a rock enters", {{true, Who::PutArea}, {true, Who::Rock}}, "red", false},
        {"the rock leaves", {{true, Who::PutArea}, {true, Who::Rock}, {false, Who::Rock}}, "green", true},
        {"put area and a wall", {{true, Who::PutArea}, {true, Who::Wall}}, "red", false},
        {"leaving the put area keeps red", {{true, Who::PutArea}, {true, Who::Wall}, {false, Who::PutArea}}, "red", false},
        {"then the wall leaves", {{true, Who::PutArea}, {true, Who::Wall}, {false, Who::PutArea}, {false, Who::Wall}}, "green", true},
        {"leaving a put area for empty space keeps green", {{true, Who::PutArea}, {false, Who::PutArea}}, "green", true},
        {"a trigger zone is not counted", {{true, Who::Zone}}, "own", false},
        {"a trigger zone never turns it red", {{true, Who::PutArea}, {true, Who::Zone}}, "green", true},
        {"an unbalanced exit goes below zero: red", {{true, Who::PutArea}, {false, Who::Rock}}, "red", false},
        {"a rock alone", {{true, Who::Rock}}, "red", false},
    };
    // These four serve all cases as arguments for the handlers. No Step runs in this test and the
    // previews stand at y 50, so the listed events are the whole input.
    engine::Collider* putArea = Solid("Sandbags", {0, -5, 0}, {4, 1, 4}, "PutArea")->GetComponent<engine::Collider>();
    engine::Collider* rock = Solid("Rock", {10, 0, 0}, Vec3::one())->GetComponent<engine::Collider>();
    engine::Collider* wall = Solid("Wall", {-10, 0, 0}, Vec3::one())->GetComponent<engine::Collider>();
    engine::Collider* zone = Solid("Zone", {0, 10, 0}, Vec3::one())->GetComponent<engine::Collider>();
    // The zone carries the same default tag as the rock and the wall, so this flag alone is what
    // keeps it out of the verdict.
    zone->isTrigger = true;
    auto colliderOf = [&](Who who) -> engine::Collider& {
        switch (who) {
            case Who::PutArea: return *putArea;
            case Who::Rock: return *rock;
            case Who::Wall: return *wall;
            case Who::Zone: return *zone;
        }
        // Reached only by a value outside the enum; it gives that path a reference to return.
        return *rock;
    };
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.name);
        GhostTAP* g = MakePreview({0, 50, 0});
        for (const Event& e : c.events) {
            if (e.enters) g->OnTriggerEnter(colliderOf(e.who));
            else g->OnTriggerExit(colliderOf(e.who));
        }
        EXPECT_EQ(Paint(*g), c.paint);
        EXPECT_EQ(g->canBePut, c.canBePut);
        // Gives the next case a new preview, with no count or paint carried over.
        engine::DestroyImmediate(g->gameObject());
    }
}

// The same verdicts arrive from the physics world as the preview is moved around.
TEST_F(GhostTAPTest, PhysicsTellsThePreviewWhatItTouches) {
    // The top of the sandbags is at -0.45 + 0.5 = 0.05. A preview at y 0.5 has its bottom at 0, so
    // the two overlap by 0.05 and the contact is reported.
    Solid("Sandbags", {0, -0.45f, 0}, {6, 1, 6}, "PutArea");
    engine::GameObject* rock = Solid("Rock", {20, 0.5f, 0}, Vec3::one());
    GhostTAP* g = MakePreview({0, 30, 0});
    Step(3);
    EXPECT_EQ(Paint(*g), "own");

    g->MovePosition({0, 0.5f, 0});
    Step(3);
    EXPECT_EQ(Paint(*g), "green");
    EXPECT_TRUE(g->canBePut);

    // Here the scene moves and the preview stays. The rock now spans x 0 to 1 and the preview -0.5
    // to 0.5, so they overlap by half a unit.
    rock->transform()->set_position({0.5f, 0.5f, 0});
    Step(3);
    EXPECT_EQ(Paint(*g), "red");
    EXPECT_FALSE(g->canBePut);

    rock->transform()->set_position({20, 0.5f, 0});
    Step(3);
    EXPECT_EQ(Paint(*g), "green");
    EXPECT_TRUE(g->canBePut);
}

TEST_F(GhostTAPTest, HidingPaintsGreenAndCountsAgainFromZero) {
    Solid("Sandbags", {0, -0.45f, 0}, {6, 1, 6}, "PutArea");
    engine::GameObject* rock = Solid("Rock", {0.5f, 0.5f, 0}, Vec3::one());
    GhostTAP* g = MakePreview({0, 0.5f, 0});
    Step(3);
    ASSERT_EQ(Paint(*g), "red");

    // Checked without a Step, so hiding itself must repaint. Green does not mean it can be put
    // here: canBePut is false while it is hidden.
    g->gameObject()->SetActive(false);
    EXPECT_EQ(Paint(*g), "green");
    EXPECT_FALSE(g->canBePut);

    // The rock left while the preview was hidden; what it overlaps when shown is all that counts.
    engine::DestroyImmediate(rock);
    // A count of 1 kept from before the hiding would leave the preview red, as the rock is gone.
    // Starting from 0, the sandbags are all it meets.
    g->gameObject()->SetActive(true);
    Step(3);
    EXPECT_EQ(Paint(*g), "green");
    EXPECT_TRUE(g->canBePut);
}

// The colour-safe setting swaps the pair of paints, never the verdict; switched while the
// preview shows, it repaints at once. Without the second pair wired it keeps green and red.
TEST_F(GhostTAPTest, TheColourSafeSettingPaintsBlueAndOrangeInstead) {
    const auto blue = std::make_shared<engine::Material>(engine::Color{0.15f, 0.45f, 1, 0.45f}, engine::MaterialMode::Transparent, "blue");
    const auto orange = std::make_shared<engine::Material>(engine::Color{1, 0.6f, 0.1f, 0.6f}, engine::MaterialMode::Transparent, "orange");
    struct Case {
        const char* name;
        bool colourSafe;
        bool pairWired;
        bool blocked;
        std::string paint;
    };
    const Case cases[] = {
        {"off, free", false, true, false, "green"},
        {"off, blocked", false, true, true, "red"},
        {"on, free", true, true, false, "blue"},
        {"on, blocked", true, true, true, "orange"},
        {"on without the pair, free", true, false, false, "green"},
        {"on without the pair, blocked", true, false, true, "red"},
    };
    engine::Collider* putArea = Solid("Sandbags", {0, -5, 0}, {4, 1, 4}, "PutArea")->GetComponent<engine::Collider>();
    engine::Collider* rock = Solid("Rock", {10, 0, 0}, Vec3::one())->GetComponent<engine::Collider>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        taker->blue = c.pairWired ? blue : nullptr;
        taker->orange = c.pairWired ? orange : nullptr;
        taker->set_colourSafe(c.colourSafe);
        GhostTAP* g = MakePreview({0, 50, 0});
        g->OnTriggerEnter(*putArea);
        if (c.blocked) g->OnTriggerEnter(*rock);
        EXPECT_EQ(Paint(*g), c.paint);
        EXPECT_EQ(g->canBePut, !c.blocked);
        engine::DestroyImmediate(g->gameObject());
    }

    // Switched with a preview on show: the taker's preview takes the other pair at once.
    taker->blue = blue;
    taker->orange = orange;
    taker->set_colourSafe(false);
    GhostTAP* g = MakePreview({0, 50, 0});
    taker->ghost = g;
    g->OnTriggerEnter(*putArea);
    g->OnTriggerEnter(*rock);
    ASSERT_EQ(Paint(*g), "red");
    taker->set_colourSafe(true);
    EXPECT_EQ(Paint(*g), "orange");
    EXPECT_FALSE(g->canBePut) << "the verdict stays";
    g->OnTriggerExit(*rock);
    EXPECT_EQ(Paint(*g), "blue");
    taker->set_colourSafe(false);
    EXPECT_EQ(Paint(*g), "green");
    EXPECT_TRUE(g->canBePut);
}

TEST_F(GhostTAPTest, PreviewWithoutTakerStillDecides) {
    GhostTAP* g = MakePreview();
    // Without a taker there are no paints to apply, so canBePut changes while the renderers keep
    // their own material.
    g->taker = nullptr;
    engine::Collider* rock = Solid("Rock", {10, 0, 0}, Vec3::one())->GetComponent<engine::Collider>();
    engine::Collider* area = Solid("Area", {-10, 0, 0}, Vec3::one(), "PutArea")->GetComponent<engine::Collider>();
    g->OnTriggerEnter(*area);
    EXPECT_TRUE(g->canBePut);
    g->OnTriggerEnter(*rock);
    EXPECT_FALSE(g->canBePut);
    EXPECT_EQ(Paint(*g), "own");
}

struct BoxCase {
    const char* name;
    Vec3 position;
    engine::Quat rotation;
    Vec3 scale;
};

// Three parts with world boxes (0,0,0)-(1,1,1), (0,1,0)-(1,2,1) stacked on it and (2,0,0)-(3,1,1):
// the box is their union along the world axes, whatever the preview's own turn and scale, centred
// on the union's middle in the preview's own space (not on the parts' average middle, which
// the two stacked parts pull to one side and up, leaving the box short of the third part and of
// the ground under all of them).
TEST_F(GhostTAPTest, TriggerBoxCoversTheUnionOfThePartsWorldBoxes) {
    const BoxCase cases[] = {
        {"at the origin", {0, 0, 0}, engine::Quat::identity(), Vec3::one()},
        {"moved", {5, 2, -3}, engine::Quat::identity(), Vec3::one()},
        {"turned", {1, 0, 0}, engine::Quat::Euler(0, 90, 0), Vec3::one()},
        {"scaled", {0, 0, 0}, engine::Quat::identity(), {2, 2, 2}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* root = MakeInactive("Preview");
        root->transform()->SetPositionAndRotation(c.position, c.rotation);
        root->transform()->set_localScale(c.scale);
        // Parts placed in world space so their world boxes are the example's whatever the root.
        for (Vec3 centre : {Vec3{0.5f, 0.5f, 0.5f}, Vec3{0.5f, 1.5f, 0.5f}, Vec3{2.5f, 0.5f, 0.5f}}) {
            engine::GameObject* part = Make("Part", root);
            part->transform()->set_position(centre);
            part->transform()->set_rotation(engine::Quat::identity());
            part->transform()->set_localScale(Vec3{1 / c.scale.x, 1 / c.scale.y, 1 / c.scale.z});
            part->AddComponent<engine::MeshRenderer>()->mesh = engine::Mesh::Box(Vec3::one());
        }
        GhostTAP* g = root->AddComponent<GhostTAP>();
        root->SetActive(true);
        ASSERT_TRUE(g->trigger);
        const engine::BoxCollider& box = *g->trigger;
        EXPECT_TRUE(box.isTrigger);
        EXPECT_NEAR(box.size.x, 3, 1e-4f);
        EXPECT_NEAR(box.size.y, 2, 1e-4f);
        EXPECT_NEAR(box.size.z, 1, 1e-4f);
        const Vec3 expected = root->transform()->InverseTransformPoint({1.5f, 1, 0.5f});
        EXPECT_NEAR(box.center.x, expected.x, 1e-4f);
        EXPECT_NEAR(box.center.y, expected.y, 1e-4f);
        EXPECT_NEAR(box.center.z, expected.z, 1e-4f);
        const auto* body = root->GetComponent<engine::RigidBody>();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->isKinematic);
        engine::DestroyImmediate(root);
    }
}

// With no parts there are no centres to average, so zero is expected rather than the result of
// dividing by a count of 0.
TEST_F(GhostTAPTest, PreviewWithoutRenderersGetsAnEmptyBoxAtItsOrigin) {
    engine::GameObject* o = Make("Bare");
    o->transform()->set_position({3, 4, 5});
    GhostTAP* g = o->AddComponent<GhostTAP>();
    ASSERT_TRUE(g->trigger);
    EXPECT_EQ(g->trigger->center, Vec3::zero());
    EXPECT_EQ(g->trigger->size, Vec3::zero());
    Step(2);
    EXPECT_FALSE(g->canBePut);
}

// Renderers below an inactive sub-object are not the preview's: they neither size the box nor
// get painted.
TEST_F(GhostTAPTest, InactivePartsAreLeftOut) {
    engine::GameObject* o = MakeInactive("Preview");
    Shown("Visible", {0, 0, 0}, o);
    engine::GameObject* hidden = Shown("Hidden", {5, 0, 0}, o);
    hidden->SetActive(false);
    GhostTAP* g = o->AddComponent<GhostTAP>();
    o->SetActive(true);
    ASSERT_EQ(g->renderers.size(), 1u);
    // If the hidden part counted, the box would reach from x -0.5 to 5.5 and be 6 wide.
    EXPECT_NEAR(g->trigger->size.x, 1, 1e-4f);
}

}  // namespace
