#include "tests/engine/physics/physics_fixture.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace engine;
using testing_support::PhysicsFixture;

namespace {

// Geometry as another layer would hand it over: the corners of a centred box.
class CornerGeometry final : public MeshGeometry {
public:
    explicit CornerGeometry(Vec3 size) { Resize(size); }
    void Resize(Vec3 size) {
        corners.clear();
        for (int i = 0; i < 8; ++i)
            corners.emplace_back((i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y,
                                 (i & 4 ? 0.5f : -0.5f) * size.z);
        ++revision;
    }
    void GetPositions(std::vector<Vec3>& out) const override { out = corners; }
    [[nodiscard]] uint32_t geometryRevision() const override { return revision; }

    std::vector<Vec3> corners;
    uint32_t revision = 0;
};

std::shared_ptr<CornerGeometry> Corners(Vec3 size) { return std::make_shared<CornerGeometry>(size); }

// Stands in for a renderer: the mesh its object draws.
class DrawnShape : public Component {
public:
    std::shared_ptr<MeshGeometry> geometry;
};

std::shared_ptr<MeshGeometry> DrawnShapeOf(const GameObject& object) {
    const auto* drawn = object.GetComponent<DrawnShape>();
    return drawn ? drawn->geometry : nullptr;
}

class MeshColliderTest : public PhysicsFixture {
protected:
    MeshColliderTest() { MeshCollider::SetMeshLookup(&DrawnShapeOf); }
    ~MeshColliderTest() override { MeshCollider::SetMeshLookup(nullptr); }

    // A static mesh collider at the origin whose object draws `drawn` (none when null).
    MeshCollider* Slab(const std::string& name, std::shared_ptr<MeshGeometry> drawn, GameObject* parent = nullptr) {
        GameObject* o = Make(name, parent);
        if (drawn) o->AddComponent<DrawnShape>()->geometry = std::move(drawn);
        return o->AddComponent<MeshCollider>();
    }

    RigidBody* Ball(Vec3 position, float radius) {
        GameObject* o = Make("Ball");
        o->transform()->set_position(position);
        o->AddComponent<SphereCollider>()->radius = radius;
        return o->AddComponent<RigidBody>();
    }

    // Where a ray straight down at x = z = 0.3 first meets something, or nothing.
    static std::optional<float> TopAt() {
        RaycastHit hit;
        if (!Physics::Raycast({0.3f, 20, 0.3f}, Vec3::down(), hit, 100)) return std::nullopt;
        return hit.point.y;
    }
};

TEST_F(MeshColliderTest, HullTakesItsMeshAndScaleAndHoldsABallOnTop) {
    enum class Source { OwnMesh, SharedMesh, Points, SharedOverOwn };
    struct Case {
        const char* name;
        Source source;
        Vec3 scale;
        Vec3 parentScale;
        float top;
    };
    const Case cases[] = {
        {"own mesh", Source::OwnMesh, Vec3::one(), Vec3::one(), 0.5f},
        {"shared mesh", Source::SharedMesh, Vec3::one(), Vec3::one(), 0.5f},
        {"points", Source::Points, Vec3::one(), Vec3::one(), 0.5f},
        // The object draws a thin slab but was given a tall one.
        {"shared over own", Source::SharedOverOwn, Vec3::one(), Vec3::one(), 1.5f},
        {"own mesh, scaled", Source::OwnMesh, {1, 3, 1}, Vec3::one(), 1.5f},
        {"shared mesh, parent scaled", Source::SharedMesh, Vec3::one(), {2, 2, 2}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* parent = Make("Holder");
        parent->transform()->set_localScale(c.parentScale);
        const bool drawn = c.source == Source::OwnMesh || c.source == Source::SharedOverOwn;
        MeshCollider* slab = Slab("Slab", drawn ? Corners({2, 1, 2}) : nullptr, parent);
        slab->transform()->set_localScale(c.scale);
        if (c.source == Source::SharedMesh) slab->sharedMesh = Corners({2, 1, 2});
        if (c.source == Source::SharedOverOwn) slab->sharedMesh = Corners({2, 3, 2});
        if (c.source == Source::Points) slab->SetPoints(Corners({2, 1, 2})->corners);

        const float radius = 0.25f;
        RigidBody* ball = Ball({0.2f, c.top + 2, 0.1f}, radius);
        Seconds(1.5f);
        EXPECT_NEAR(ball->transform()->position().y, c.top + radius, 0.02f);
        EXPECT_LT(ball->velocity().magnitude(), 0.1f);
        // The hull's surface is where the points are, not a margin above them.
        ball->gameObject()->SetActive(false);
        Steps(1);
        ASSERT_TRUE(TopAt().has_value());
        EXPECT_NEAR(*TopAt(), c.top, 0.005f);

        engine::DestroyImmediate(parent);
        engine::DestroyImmediate(ball->gameObject());
        Steps(1);
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(MeshColliderTest, ChangedMeshesRebuildTheHull) {
    auto drawn = Corners({2, 1, 2});
    MeshCollider* slab = Slab("Slab", drawn);
    Steps(1);
    EXPECT_NEAR(TopAt().value_or(-1), 0.5f, 0.005f);

    // A new shared mesh at run time.
    slab->sharedMesh = Corners({2, 3, 2});
    Steps(1);
    EXPECT_NEAR(TopAt().value_or(-1), 1.5f, 0.005f);

    // The same mesh with new positions.
    static_cast<CornerGeometry&>(*slab->sharedMesh).Resize({2, 5, 2});
    Steps(1);
    EXPECT_NEAR(TopAt().value_or(-1), 2.5f, 0.005f);

    // A replacement made where the old one was freed is still a replacement.
    slab->sharedMesh.reset();
    slab->sharedMesh = Corners({2, 7, 2});
    Steps(1);
    EXPECT_NEAR(TopAt().value_or(-1), 3.5f, 0.005f);

    // Without a shared mesh the object's own is back.
    slab->sharedMesh.reset();
    Steps(1);
    EXPECT_NEAR(TopAt().value_or(-1), 0.5f, 0.005f);

    // Scaling the object afterwards scales the hull.
    slab->transform()->set_localScale({1, 4, 1});
    Steps(1);
    EXPECT_NEAR(TopAt().value_or(-1), 2.0f, 0.005f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(MeshColliderTest, WithNothingToBuildFromItTellsOnceAndCollidesWithNothing) {
    ExpectError("MeshCollider on 'Hollow Slab': no mesh");
    MeshCollider* empty = Slab("Hollow Slab", nullptr);
    RigidBody* ball = Ball({0.2f, 2, 0.1f}, 0.25f);
    Seconds(1.0f);
    EXPECT_LT(ball->transform()->position().y, -1.0f);
    ball->gameObject()->SetActive(false);
    Steps(1);
    EXPECT_FALSE(TopAt().has_value());
    // Rebuilt for another reason, it does not tell again.
    Physics::IgnoreLayerCollision(3, 4);
    Steps(2);
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Hollow Slab"));

    // Given a mesh later, it becomes solid.
    empty->sharedMesh = Corners({2, 1, 2});
    Steps(1);
    EXPECT_NEAR(TopAt().value_or(-1), 0.5f, 0.005f);
}

TEST_F(MeshColliderTest, OnABodyAHullLessColliderWaitsForItsMesh) {
    ExpectError("MeshCollider on 'Tube': no mesh");
    GameObject* o = Make("Tube");
    o->transform()->set_position({0, 3, 0});
    auto* body = o->AddComponent<RigidBody>();
    body->isKinematic = true;
    auto* tube = o->AddComponent<MeshCollider>();
    Steps(2);
    EXPECT_FALSE(TopAt().has_value());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);

    tube->sharedMesh = Corners({1, 2, 1});
    Steps(1);
    EXPECT_NEAR(TopAt().value_or(-1), 4.0f, 0.005f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.3f, 20, 0.3f}, Vec3::down(), hit, 100));
    EXPECT_EQ(hit.collider, tube);
    EXPECT_EQ(hit.rigidbody, body);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

}  // namespace
