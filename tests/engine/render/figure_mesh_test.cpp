// A soldier figure's pieces: grounded and of a man's height standing, lower kneeling and lying,
// closed solids facing out in every pose, and the same figure whatever object a piece is built
// for. The drawn check puts four poses side by side and compares their silhouettes' tops.
#include "engine/render/figure_mesh.h"

#include "engine/render/renderer.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/mesh_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using engine::Float3;
using engine::FigureMesh;
using engine::FigureMount;
using engine::FigurePart;
using engine::FigurePose;
using engine::MeshData;

constexpr FigurePart kParts[] = {FigurePart::Legs, FigurePart::Body, FigurePart::Head, FigurePart::Helmet, FigurePart::Rifle};

const FigurePose kStanding{};
const FigurePose kKneeling{.hipLeft = 5, .hipRight = 85, .kneeLeft = 95, .kneeRight = 88, .lean = 10, .fall = 0};
const FigurePose kStriding{.hipLeft = 24, .hipRight = -24, .kneeLeft = 40, .kneeRight = 5, .lean = 6, .fall = 0};
const FigurePose kLying{.hipLeft = 15, .hipRight = 30, .kneeLeft = 25, .kneeRight = 45, .lean = 0, .fall = 90};

struct Extent {
    Float3 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Float3 max{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
};

// The whole figure's box, every piece built on the root itself.
Extent Whole(const FigurePose& pose) {
    Extent e;
    for (FigurePart part : kParts)
        for (const Float3& p : FigureMesh(part, pose, {}).positions) {
            e.min = {std::min(e.min.x, p.x), std::min(e.min.y, p.y), std::min(e.min.z, p.z)};
            e.max = {std::max(e.max.x, p.x), std::max(e.max.y, p.y), std::max(e.max.z, p.z)};
        }
    return e;
}

TEST(FigureMesh, StandsAManHighOnTheGroundAndKneelsAndLiesLower) {
    const Extent standing = Whole(kStanding), kneeling = Whole(kKneeling), striding = Whole(kStriding), lying = Whole(kLying);
    for (const Extent* e : {&standing, &kneeling, &striding, &lying}) EXPECT_NEAR(e->min.y, 0.0f, 1e-4f) << "not on the ground";
    EXPECT_GT(standing.max.y, 1.7f);
    EXPECT_LT(standing.max.y, 1.9f);
    EXPECT_LT(kneeling.max.y, standing.max.y - 0.35f);
    EXPECT_GT(kneeling.max.y, 1.0f);
    // A stride spreads the feet along the way and lowers the hips a little.
    EXPECT_GT(striding.max.z - striding.min.z, standing.max.z - standing.min.z + 0.2f);
    EXPECT_LT(striding.max.y, standing.max.y);
    // On its back it is long along the ground and low; the head went back, away from +z.
    EXPECT_LT(lying.max.y, 0.6f);
    EXPECT_GT(lying.max.z - lying.min.z, 1.5f);
    EXPECT_LT(lying.min.z, -0.8f);
}

TEST(FigureMesh, EveryPieceFacesOutInEveryPose) {
    for (const FigurePose& pose : {kStanding, kKneeling, kStriding, kLying})
        for (FigurePart part : kParts) {
            const MeshData mesh = FigureMesh(part, pose, {{0.2f, 0.9f, 0.1f}, {0.6427876f, 0, 0, 0.7660444f}});
            ASSERT_FALSE(mesh.indices.empty());
            const int inward = testing_support::InwardFacing(mesh);
            EXPECT_EQ(inward, 0) << "part " << static_cast<int>(part) << " at fall " << pose.fall;
        }
}

TEST(FigureMesh, APieceBuiltForAMountedObjectSitsWhereTheFigureHasIt) {
    // The rifle's object: forward of the chest, pitched 80 degrees about x.
    const FigureMount mount{{0.28f, 1.15f, 0.25f}, {0.6427876f, 0, 0, 0.7660444f}};
    for (const FigurePose& pose : {kStanding, kLying}) {
        const MeshData onRoot = FigureMesh(FigurePart::Rifle, pose, {});
        const MeshData mounted = FigureMesh(FigurePart::Rifle, pose, mount);
        ASSERT_EQ(onRoot.positions.size(), mounted.positions.size());
        const float x = mount.rotation.x, w = mount.rotation.w;
        const float c = 1 - 2 * x * x, s = 2 * x * w;  // the mount's turn about x
        for (std::size_t i = 0; i < onRoot.positions.size(); ++i) {
            const Float3 p = mounted.positions[i];
            const Float3 back{p.x + mount.position.x, c * p.y - s * p.z + mount.position.y, s * p.y + c * p.z + mount.position.z};
            EXPECT_NEAR(back.x, onRoot.positions[i].x, 1e-4f);
            EXPECT_NEAR(back.y, onRoot.positions[i].y, 1e-4f);
            EXPECT_NEAR(back.z, onRoot.positions[i].z, 1e-4f);
        }
    }
}

TEST(FigureMesh, PartsAreNamedInData) {
    EXPECT_EQ(engine::FigurePartNamed("helmet"), FigurePart::Helmet);
    EXPECT_EQ(engine::FigurePartNamed("legs"), FigurePart::Legs);
    EXPECT_FALSE(engine::FigurePartNamed("Legs").has_value());
    EXPECT_FALSE(engine::FigurePartNamed("").has_value());
}

constexpr int kWidth = 320;
constexpr int kHeight = 120;

class FigureDrawn : public testing_support::GlSuite<::testing::Test, kWidth, kHeight> {
protected:
    void SetUp() override {
        if (!renderer) GTEST_SKIP() << SkipReason();
        renderer->set_render_scale(1.0f);
        renderer->environment() = {};
    }
};

// The highest row, counted from the bottom, where the column band [x0, x1) shows the figure's
// dark colour against the pale sky and ground.
int TopRow(const engine::Image& image, int x0, int x1) {
    for (int y = kHeight - 1; y >= 0; --y)
        for (int x = x0; x < x1; ++x) {
            const testing_support::Rgb c = testing_support::AtPixel(image, x, y);
            if (c.r < 90 && c.g < 90 && c.b < 90) return y;
        }
    return -1;
}

TEST_F(FigureDrawn, FourPosesSideBySideShowTheirHeights) {
    const engine::DrawMaterial dark{{0.15f, 0.18f, 0.1f, 1}, {}, engine::MaterialMode::Unlit};
    const engine::DrawMaterial sand{{0.85f, 0.8f, 0.65f, 1}, {}, engine::MaterialMode::Unlit};
    const engine::MeshHandle ground = renderer->CreateMesh(MeshData::Plane(60, 1));
    std::vector<engine::MeshHandle> meshes;
    renderer->BeginFrame();
    renderer->Submit(ground, sand, engine::Mat4::Identity());
    const FigurePose poses[] = {kStanding, kKneeling, kStriding, kLying};
    for (int i = 0; i < 4; ++i)
        for (FigurePart part : kParts) {
            meshes.push_back(renderer->CreateMesh(FigureMesh(part, poses[i], {})));
            // Seen from the side (turned 90 degrees), so the lying figure shows its length.
            renderer->Submit(meshes.back(), dark, engine::Mat4::Pose(-3.3f + 2.2f * i, 0, 0, 0, 0.7071068f, 0, 0.7071068f));
        }
    engine::CameraView camera;
    camera.position = {0, 1.0f, -6};
    camera.fieldOfView = 30;
    renderer->Render(camera);
    renderer->BeginOverlay();
    const engine::Image image = ReadFrame();
    ASSERT_TRUE(engine::WritePng(image, "/tmp/crosswire_render_figures.png"));
    for (engine::MeshHandle mesh : meshes) renderer->DestroyMesh(mesh);
    renderer->DestroyMesh(ground);

    const int quarter = kWidth / 4;
    const int standing = TopRow(image, 0, quarter), kneeling = TopRow(image, quarter, 2 * quarter),
              striding = TopRow(image, 2 * quarter, 3 * quarter), lying = TopRow(image, 3 * quarter, kWidth);
    ASSERT_GT(standing, 0);
    EXPECT_LT(kneeling, standing - 8);
    EXPECT_GT(kneeling, 0);
    EXPECT_GE(standing, striding);
    EXPECT_GT(striding, kneeling);
    EXPECT_LT(lying, kneeling - 8);
    EXPECT_GT(lying, 0);
}

}  // namespace
