// A cabin's windows are open from the driver's seat and its panels and roof show their inner
// faces there; a wheel is a closed tyre of its radius with its hub and nuts standing out; a
// ruined wall keeps its box and breaks off raggedly, the same way for the same seed.
#include "engine/render/vehicle_mesh.h"

#include "tests/support/mesh_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using engine::Float3;
using testing_support::FirstMeet;

Float3 Unit(Float3 v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l};
}

TEST(CabinMesh, FromTheSeatTheWindowsAreOpenAndThePanelsShowTheirInside) {
    const engine::MeshData cabin = engine::CabinMesh({1.6f, 0.85f, 2.2f}, 0.3f, {0.92f, 0.04f, 0.03f}, 0.07f);
    EXPECT_EQ(testing_support::InwardFacing(cabin), 0);
    EXPECT_NEAR(cabin.bounds.min.y, -0.425f, 1e-4f);
    EXPECT_NEAR(cabin.bounds.max.y, 0.425f, 1e-3f);
    // The driver's eye: left of the middle, above the sill.
    const Float3 eye{-0.4f, 0.05f, 0.2f};
    struct Look {
        const char* what;
        Float3 dir;
        bool open;
    };
    const Look looks[] = {
        {"ahead, through the windscreen", {0, 0, 1}, true},
        {"ahead and a little up", {0.1f, 0.25f, 1}, true},
        {"out of the left window", {-1, 0.05f, 0.5f}, true},
        {"out of the right window", {1, 0, 0.3f}, true},
        {"back, through the rear window", {0, 0.1f, -1}, true},
        {"down onto the dashboard", {0, -0.35f, 1}, false},
        {"down onto the door", {-1, -0.6f, 0}, false},
        {"up at the roof", {0, 1, 0.2f}, false},
    };
    for (const Look& look : looks) {
        const auto meet = FirstMeet(cabin, eye, Unit(look.dir));
        if (look.open) {
            EXPECT_FALSE(meet.has_value()) << look.what << ": met a face " << meet->distance << " m away";
        } else {
            ASSERT_TRUE(meet.has_value()) << look.what;
            EXPECT_TRUE(meet->facing) << look.what << ": the face met is culled from the seat";
        }
    }
}

TEST(CabinMesh, WithoutASillTheSidesAreOpenToTheFloor) {
    const engine::MeshData cabin = engine::CabinMesh({1.6f, 0.85f, 2.2f}, 0.0f, {1, 0, 0}, 0.07f);
    EXPECT_EQ(testing_support::InwardFacing(cabin), 0);
    EXPECT_FALSE(FirstMeet(cabin, {-0.4f, 0.05f, 0.2f}, Unit({0, -0.6f, 1})).has_value());
}

TEST(WheelMesh, IsATyreOfItsRadiusWithTheHubStandingOut) {
    const engine::MeshData wheel = engine::WheelMesh(0.38f, 0.25f, 18, 20);
    EXPECT_EQ(testing_support::InwardFacing(wheel), 0);
    EXPECT_NEAR(std::max(wheel.bounds.max.x, wheel.bounds.max.z), 0.38f, 0.01f);
    EXPECT_GT(wheel.bounds.max.y, 0.125f + 0.03f);
    EXPECT_LT(wheel.bounds.min.y, -0.125f - 0.03f);
    // Along the axis at the nuts' radius, the ray meets a nut before the hub's face.
    const auto nut = FirstMeet(wheel, {0, 1, 0.38f * 0.3f}, {0, -1, 0});
    const auto hub = FirstMeet(wheel, {0, 1, -0.38f * 0.3f}, {0, -1, 0});
    ASSERT_TRUE(nut && hub);
    EXPECT_LT(nut->distance, hub->distance - 0.02f);
    // Without treads the tyre is smooth and a little smaller.
    const engine::MeshData smooth = engine::WheelMesh(0.38f, 0.25f, 0, 20);
    EXPECT_LT(std::max(smooth.bounds.max.x, smooth.bounds.max.z), 0.36f);
}

}  // namespace

namespace {

TEST(RuinMesh, ABrokenWallKeepsItsFootprintAndARaggedSeededTop) {
    const engine::MeshData wall = engine::RuinMesh({9, 3.2f, 0.5f}, 0.55f, 3);
    EXPECT_EQ(testing_support::InwardFacing(wall), 0);
    // Standing on the ground of its box, as long and thick as the box, never above it.
    EXPECT_NEAR(wall.bounds.min.y, -1.6f, 1e-4f);
    EXPECT_LE(wall.bounds.max.y, 1.6f + 1e-4f);
    EXPECT_NEAR(wall.bounds.min.x, -4.5f, 1e-4f);
    EXPECT_NEAR(wall.bounds.max.x, 4.5f, 1e-4f);
    EXPECT_NEAR(wall.bounds.max.z, 0.25f, 1e-4f);
    // Looking down along the wall's length, the top is at many heights, none below the break.
    std::vector<float> tops;
    for (float x = -4.25f; x < 4.5f; x += 0.5f) {
        const auto meet = testing_support::FirstMeet(wall, {x, 5, 0}, {0, -1, 0});
        ASSERT_TRUE(meet) << x;
        tops.push_back(5 - meet->distance);
    }
    const auto [low, high] = std::minmax_element(tops.begin(), tops.end());
    EXPECT_GT(*high - *low, 0.5f);
    EXPECT_GE(*low, -1.6f + 3.2f * 0.45f - 1e-3f);
    // The same seed builds the same wall; another seed another.
    EXPECT_EQ(engine::RuinMesh({9, 3.2f, 0.5f}, 0.55f, 3).positions.size(), wall.positions.size());
    const engine::MeshData again = engine::RuinMesh({9, 3.2f, 0.5f}, 0.55f, 3), other = engine::RuinMesh({9, 3.2f, 0.5f}, 0.55f, 4);
    bool same = true, differs = false;
    for (std::size_t i = 0; i < wall.positions.size(); ++i) same = same && wall.positions[i].y == again.positions[i].y;
    for (std::size_t i = 0; i < std::min(wall.positions.size(), other.positions.size()); ++i)
        differs = differs || wall.positions[i].y != other.positions[i].y;
    EXPECT_TRUE(same);
    EXPECT_TRUE(differs || other.positions.size() != wall.positions.size());
}

}  // namespace
