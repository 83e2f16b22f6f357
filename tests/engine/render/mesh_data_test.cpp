#include "engine/render/mesh_data.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::Float3;
using engine::MeshData;

Float3 Sub(Float3 a, Float3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// Swapping the arguments flips the result's sign, so the order of two triangle edges decides which
// side counts as the front.
Float3 Cross(Float3 a, Float3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(Float3 a, Float3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(Float3 a) { return std::sqrt(Dot(a, a)); }

struct BuilderCase {
    std::string name;
    // A function rather than a finished mesh, so that the shape is built inside the running test,
    // after SetUp has silenced the console.
    std::function<MeshData()> build;
    Float3 min;
    Float3 max;
    // Closed solids centred on the origin: every face normal must also point away from it.
    bool closedAroundOrigin;
};

// Peaks at x = 1 + 4k and troughs at x = 3 + 4k, both on a half-unit grid.
void PrintTo(const BuilderCase& c, std::ostream* os) { *os << c.name; }

// The z term is zero, so the height varies along x only. Sampled every half unit, the curve is hit
// at x = 1, where it is 1, and at x = 3, where it is -1, which lets the bounds be compared with
// exactly those heights.
float Wave(float x, float z) { return std::sin(x * 1.5707963f) + 0.0f * z; }

class MeshBuilders : public ::testing::TestWithParam<BuilderCase> {
protected:
    // Some cases ask for too few segments on purpose; their warning is checked below.
    void SetUp() override { engine::Log::SetConsoleEnabled(false); }
    // Runs even when an ASSERT has ended the test early, so the console doesn't stay silent for
    // later tests.
    void TearDown() override { engine::Log::SetConsoleEnabled(true); }
};

TEST_P(MeshBuilders, TrianglesAreWellFormedAndFaceOutward) {
    const BuilderCase& c = GetParam();
    const MeshData mesh = c.build();
    // The size and index checks are fatal because the loops below use these values to index
    // positions and normals. Going on after a failure could read past the end of an array.
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
    ASSERT_EQ(mesh.uvs.size(), mesh.positions.size());
    for (std::uint32_t index : mesh.indices) ASSERT_LT(index, mesh.positions.size());
    for (const Float3& n : mesh.normals) EXPECT_NEAR(Length(n), 1.0f, 1e-4f);

    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const std::uint32_t ia = mesh.indices[t], ib = mesh.indices[t + 1], ic = mesh.indices[t + 2];
        const Float3 a = mesh.positions[ia], b = mesh.positions[ib], c3 = mesh.positions[ic];
        // The direction follows the winding a, b, c and the length is twice the triangle's area,
        // so it is zero when corners coincide or lie on one line.
        const Float3 face = Cross(Sub(b, a), Sub(c3, a));
        ASSERT_GT(Length(face), 0.0f) << "degenerate triangle " << t / 3;
        for (std::uint32_t i : {ia, ib, ic}) {
            // Only the sign is compared, since smooth normals on a curved shape tilt away from the
            // flat face's own normal.
            ASSERT_GT(Dot(face, mesh.normals[i]), 0.0f)
                << "triangle " << t / 3 << " is wound against its vertex normals";
        }
        if (c.closedAroundOrigin) {
            // The centre also serves as a direction from the origin. This check catches a solid
            // whose winding and normals are both reversed, which would pass the comparison above.
            const Float3 centre{(a.x + b.x + c3.x) / 3, (a.y + b.y + c3.y) / 3,
                                (a.z + b.z + c3.z) / 3};
            ASSERT_GT(Dot(face, centre), 0.0f) << "triangle " << t / 3 << " faces inward";
        }
    }
}

// The expected size is that of the actual corners, not of the ideal circle. A cylinder of radius 1
// with three sides has corners at 0, 120 and 240 degrees, so x runs from -0.5 to 1 and z reaches
// only 0.866 either way.
TEST_P(MeshBuilders, BoundsMatchTheRequestedSize) {
    const BuilderCase& c = GetParam();
    const MeshData mesh = c.build();
    const float tolerance = 1e-4f;
    EXPECT_NEAR(mesh.bounds.min.x, c.min.x, tolerance);
    EXPECT_NEAR(mesh.bounds.min.y, c.min.y, tolerance);
    EXPECT_NEAR(mesh.bounds.min.z, c.min.z, tolerance);
    EXPECT_NEAR(mesh.bounds.max.x, c.max.x, tolerance);
    EXPECT_NEAR(mesh.bounds.max.y, c.max.y, tolerance);
    EXPECT_NEAR(mesh.bounds.max.z, c.max.z, tolerance);
}

// Rings of 24 segments reach the full radius on both axes (cos 0 and cos 180 degrees), and
// the terrain's extremes are sampled exactly at its grid points for these sizes.
INSTANTIATE_TEST_SUITE_P(
    All, MeshBuilders,
    ::testing::Values(
        BuilderCase{"Box", [] { return MeshData::Box(2, 4, 6); }, {-1, -2, -3}, {1, 2, 3}, true},
        BuilderCase{"HullSlopedPlates", [] { return MeshData::Hull(3, 1, 6, {0.8f, 0.25f, 0.05f}, {1, 0, 0}); },
                    {-1.5f, -0.5f, -3}, {1.5f, 0.5f, 3}, true},
        // Top wider than the bottom (a boat), and insets beyond the limit clamped to it.
        BuilderCase{"HullBoatBow", [] { return MeshData::Hull(2, 2, 4, {1, 0.9f, 0}, {0.5f, 0, 0.2f}); },
                    {-1, -1, -2}, {1, 1, 2}, true},
        BuilderCase{"Plane", [] { return MeshData::Plane(10, 4); }, {-5, 0, -5}, {5, 0, 5}, false},
        BuilderCase{"PlaneSingleCell", [] { return MeshData::Plane(1, 0); },
                    {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, false},
        BuilderCase{"Cylinder", [] { return MeshData::Cylinder(0.5f, 3, 24); },
                    {-0.5f, -1.5f, -0.5f}, {0.5f, 1.5f, 0.5f}, true},
        BuilderCase{"CylinderFewSegments", [] { return MeshData::Cylinder(1, 1, 1); },
                    {-0.5f, -0.5f, -0.8660254f}, {1, 0.5f, 0.8660254f}, true},
        BuilderCase{"Cone", [] { return MeshData::Cone(1, 2, 24); }, {-1, -1, -1}, {1, 1, 1},
                    true},
        BuilderCase{"Sphere", [] { return MeshData::Sphere(2, 24, 16); }, {-2, -2, -2},
                    {2, 2, 2}, true},
        BuilderCase{"Capsule", [] { return MeshData::Capsule(0.5f, 2, 24, 16); },
                    {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
        BuilderCase{"CapsuleOddRingsIsSphere", [] { return MeshData::Capsule(1, 1, 24, 7); },
                    {-1, -1, -1}, {1, 1, 1}, true},
        BuilderCase{"TerrainFlat", [] { return MeshData::TerrainPatch(8, 4, 8, nullptr); },
                    {0, 0, 0}, {8, 0, 4}, false},
        BuilderCase{"TerrainSloped",
                    [] {
                        return MeshData::TerrainPatch(
                            10, 10, 10, [](float x, float z) { return 0.2f * x + 0.1f * z; });
                    },
                    {0, 0, 0}, {10, 3, 10}, false},
        BuilderCase{"TerrainWavy", [] { return MeshData::TerrainPatch(20, 20, 40, Wave); },
                    {0, -1, 0}, {20, 1, 20}, false}),
    [](const auto& info) { return info.param.name; });

TEST(MeshData, TooFewSegmentsAreRaisedWithAWarning) {
    std::vector<std::string> warnings;
    engine::Log::SetConsoleEnabled(false);
    // The listener holds a reference to the local list and stores a copy of each message, because
    // a string_view doesn't own its text.
    engine::Log::SetListener([&](engine::LogLevel level, std::string_view message) {
        if (level == engine::LogLevel::Warning) warnings.emplace_back(message);
    });
    const MeshData cylinder = MeshData::Cylinder(1, 1, 1);
    // The listener is removed before the first ASSERT, which may return early and would otherwise
    // leave it pointing at a destroyed list.
    engine::Log::SetListener({});
    engine::Log::SetConsoleEnabled(true);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("cylinder segments"), std::string::npos);
    // Three segments: the side (6 triangles) and two caps (3 each).
    EXPECT_EQ(cylinder.triangle_count(), 12u);
}

TEST(MeshData, TerrainFollowsTheHeightFunctionAndItsSlope) {
    const MeshData mesh =
        MeshData::TerrainPatch(4, 4, 4, [](float x, float) { return 0.5f * x; });
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        EXPECT_FLOAT_EQ(mesh.positions[i].y, 0.5f * mesh.positions[i].x);
        // Surface rises along +x, so its normal leans back towards -x.
        EXPECT_NEAR(mesh.normals[i].x, -0.5f / std::sqrt(1.25f), 1e-5f);
        EXPECT_NEAR(mesh.normals[i].z, 0.0f, 1e-5f);
    }
}

// Props: a rock is a lumpy stone on a flat foot, lit by facets; a bush a mass of leafy clumps
// on a flat foot. One seed is one shape on every run; another seed another shape.
TEST(MeshData, RocksAndBushesAreSeededLumpsStandingOnAFlatFoot) {
    const MeshData rock = MeshData::Rock(1, 9, 6, 0.4f, 0.45f, 7);
    ASSERT_FALSE(rock.indices.empty());
    EXPECT_FLOAT_EQ(rock.bounds.min.y, -0.45f) << "cut flat at its foot";
    float nearest = 1e9f, furthest = 0;
    for (std::size_t t = 0; t < rock.indices.size(); t += 3) {
        const Float3 a = rock.positions[rock.indices[t]], b = rock.positions[rock.indices[t + 1]],
                     c = rock.positions[rock.indices[t + 2]];
        const Float3 face = Cross(Sub(b, a), Sub(c, a));
        ASSERT_GT(Length(face), 0.0f) << "degenerate triangle " << t / 3;
        // Lit flat: the three corners carry the face's own normal, and it faces out.
        for (std::uint32_t i = 0; i < 3; ++i) EXPECT_GT(Dot(rock.normals[rock.indices[t + i]], face) / Length(face), 0.999f);
        const Float3 mid{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3 + 0.135f, (a.z + b.z + c.z) / 3};
        ASSERT_GT(Dot(face, mid), 0.0f) << "triangle " << t / 3 << " faces inward";
    }
    for (const Float3& p : rock.positions) {
        if (p.y <= -0.449f) continue;
        nearest = std::min(nearest, Length(p));
        furthest = std::max(furthest, Length(p));
    }
    EXPECT_GT(furthest / nearest, 1.15f) << "a stone, not a ball";

    const auto same = [](const MeshData& a, const MeshData& b) {
        if (a.positions.size() != b.positions.size()) return false;
        for (std::size_t i = 0; i < a.positions.size(); ++i)
            if (a.positions[i].x != b.positions[i].x || a.positions[i].y != b.positions[i].y || a.positions[i].z != b.positions[i].z)
                return false;
        return true;
    };
    EXPECT_TRUE(same(rock, MeshData::Rock(1, 9, 6, 0.4f, 0.45f, 7)));
    EXPECT_FALSE(same(rock, MeshData::Rock(1, 9, 6, 0.4f, 0.45f, 8)));

    const MeshData bush = MeshData::Bush(1, 5, 3);
    ASSERT_FALSE(bush.indices.empty());
    EXPECT_FLOAT_EQ(bush.bounds.min.y, -0.55f);
    EXPECT_GT(bush.bounds.max.x - bush.bounds.min.x, 1.4f) << "clumps spread wider than one ball";
    EXPECT_LT(bush.bounds.max.x - bush.bounds.min.x, 2.8f);
    for (const Float3& n : bush.normals) EXPECT_NEAR(Length(n), 1.0f, 1e-4f);
    for (std::uint32_t i : bush.indices) ASSERT_LT(i, bush.positions.size());
    EXPECT_TRUE(same(bush, MeshData::Bush(1, 5, 3)));
    EXPECT_FALSE(same(bush, MeshData::Bush(1, 5, 4)));
}

TEST(MeshData, BoxFacesCarryUprightTextureCoordinates) {
    // The face a camera at -z sees: v = 0 (top of the image) at its top edge, u = 0 at its left.
    const MeshData box = MeshData::Box(2, 2, 2);
    for (std::size_t i = 0; i < box.positions.size(); ++i) {
        // Picks the vertices of one face. The exact comparison works because that face's normal
        // lies along an axis.
        if (box.normals[i].z != -1.0f) continue;
        EXPECT_FLOAT_EQ(box.uvs[i].x, box.positions[i].x > 0 ? 1.0f : 0.0f);
        // The v coordinate runs against y: a corner at y = 1 has v = 0 and one at y = -1 has v =
        // 1.
        EXPECT_FLOAT_EQ(box.uvs[i].y, box.positions[i].y > 0 ? 0.0f : 1.0f);
    }
}

}  // namespace
