#include "tests/engine/nav/nav_fixture.h"

#include "engine/core/error.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_scene_geometry.h"
#include "engine/physics/rigid_body.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace engine;
using testing_support::NavFixture;

namespace {

// Adds up the legs between neighbouring corners. Starting at 1 makes an empty or one-corner path
// give 0 without an index below zero.
float Length(const std::vector<Vec3>& corners) {
    float sum = 0;
    for (size_t i = 1; i < corners.size(); ++i) sum += Vec3::Distance(corners[i - 1], corners[i]);
    return sum;
}

// Inside the wall's footprint, grown by the agent radius.
bool InWall(Vec3 p) { return std::fabs(p.x) < 10.4f && std::fabs(p.z) < 0.9f; }

// Has no SetUp of its own, because each test needs a different scene.
class NavMeshTest : public NavFixture {};

TEST_F(NavMeshTest, PathGoesRoundAnObstacle) {
    Ground();
    Wall();
    Surface();
    Step();
    std::vector<Vec3> corners;
    ASSERT_EQ(Mesh().CalculatePath({2, 0, -8}, {-2, 0, 8}, corners), NavPathStatus::Complete);
    // Start, end and at least one bend.
    ASSERT_GE(corners.size(), 3u);
    EXPECT_NEAR(Vec3::Distance(corners.front(), {2, 0, -8}), 0, 0.3f);
    EXPECT_NEAR(Vec3::Distance(corners.back(), {-2, 0, 8}), 0, 0.3f);
    // Round one end of the wall: at least to x = +-10.5 and back.
    EXPECT_GT(Length(corners), 2 * std::sqrt(10.5f * 10.5f + 8 * 8) - 4);
    // Samples along each leg, because two corners can both lie outside the wall while the line
    // between them crosses it.
    for (size_t i = 1; i < corners.size(); ++i)
        for (float t = 0; t <= 1; t += 0.05f) EXPECT_FALSE(InWall(Vec3::Lerp(corners[i - 1], corners[i], t))) << i << " " << t;
}

TEST_F(NavMeshTest, ObstacleOutsideTheChosenLayersIsWalkedThrough) {
    Ground();
    Wall(5);
    NavMeshSurface* s = Surface();
    // The wall is on layer 5 and this mask holds just layer 0, so the wall plays no part in the
    // build.
    s->walkableLayers = LayerMask(1u << 0);
    Step();
    std::vector<Vec3> corners;
    ASSERT_EQ(Mesh().CalculatePath({2, 0, -8}, {-2, 0, 8}, corners), NavPathStatus::Complete);
    // Two corners mean a straight line from start to end.
    EXPECT_EQ(corners.size(), 2u);
}

TEST_F(NavMeshTest, ObstacleLayerBlocksWithoutBeingWalkable) {
    Ground();
    // A wide low block: walkable on top if it were ground, but it is on the obstacle layer.
    Block("Crate", {0, 0.5f, 0}, {6, 1, 6}, 5);
    NavMeshSurface* s = Surface();
    s->walkableLayers = LayerMask(1u << 0);
    s->obstacleLayers = LayerMask(1u << 5);
    Step();
    // The crate is centred at 0.5 and 1 high, so this point is on its top face.
    EXPECT_FALSE(Mesh().IsOnMesh({0, 1, 0}));
    EXPECT_TRUE(Mesh().IsOnMesh({5, 0, 5}));
}

// A surface with a volume takes only the ground over it: a far field beside it is left out of
// the build (and so costs nothing); without the volume the same scene walks both.
TEST_F(NavMeshTest, OnlyTheGroundOverTheSurfacesVolumeCounts) {
    Ground();
    Block("Far Field", {120, -0.5f, 0}, {40, 1, 40});
    NavMeshSurface* s = Surface();
    s->volumeCenter = {0, 0, 0};
    s->volumeSize = {60, 10, 60};
    Step();
    EXPECT_TRUE(Mesh().IsOnMesh({5, 0, 5}));
    EXPECT_FALSE(Mesh().IsOnMesh({120, 0, 0}));
    s->volumeSize = {};
    s->Rebuild();
    Step();
    EXPECT_TRUE(Mesh().IsOnMesh({5, 0, 5}));
    EXPECT_TRUE(Mesh().IsOnMesh({120, 0, 0}));
}

struct OnMeshCase {
    const char* what;
    Vec3 point;
    bool onMesh;
};

TEST_F(NavMeshTest, PointsOnAndOffTheMesh) {
    Ground();
    Wall();
    Surface();
    Step();
    // The rows cover both sides of each limit: half a unit above the ground still counts as on it,
    // six below does not. The ground ends at x = 20, so 19.8 is over it but only 0.2 from the
    // edge, within the 0.5 agent radius.
    const OnMeshCase cases[] = {
        {"open ground", {5, 0, 5}, true},
        {"a little above the ground", {-6, 0.5f, -12}, true},
        {"inside the wall", {0, 0, 0}, false},
        {"beside the ground", {25, 0, 0}, false},
        {"far below the ground", {5, -6, 5}, false},
        {"closer to the edge than the agent radius", {19.8f, 0, 0}, false},
    };
    for (const OnMeshCase& c : cases) EXPECT_EQ(Mesh().IsOnMesh(c.point), c.onMesh) << c.what;
    std::vector<Vec3> corners;
    // A goal far off the mesh makes the whole request invalid and leaves no corners, instead of a
    // path to the nearest reachable point.
    EXPECT_EQ(Mesh().CalculatePath({5, 0, 5}, {300, 0, 0}, corners), NavPathStatus::Invalid);
    EXPECT_TRUE(corners.empty());
}

TEST_F(NavMeshTest, BuildIsLoggedAtTheFirstFrameAndTheSameSceneAgainIsCopied) {
    // A ground of its own size, so no other test has built this mesh in this run.
    Block("Ground", {0, -0.5f, 0}, {37, 1, 23});
    Surface();
    // Adding the surface alone builds nothing; the crowd does not exist before the first frame.
    EXPECT_EQ(nav->crowd(), nullptr);
    Step();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "navigation mesh of 'Navigation' built in"));
    const int polygons = Mesh().polygonCount();
    EXPECT_GT(polygons, 0);

    // The same scene once more: the mesh comes from the cache and works as the built one.
    engine->ClearScene();
    Block("Ground", {0, -0.5f, 0}, {37, 1, 23});
    Surface();
    // Drops the messages of the first build, so what is found below was logged by the second.
    log.Clear();
    Step();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "navigation mesh of 'Navigation' copied from this run's cache"));
    EXPECT_EQ(Mesh().polygonCount(), polygons);
    std::vector<Vec3> corners;
    EXPECT_EQ(Mesh().CalculatePath({-15, 0, -8}, {15, 0, 8}, corners), NavPathStatus::Complete);
}

TEST_F(NavMeshTest, RebuildTakesInWhatChanged) {
    Ground();
    Surface();
    Step();
    EXPECT_TRUE(Mesh().IsOnMesh({0, 0, 0}));
    Wall();
    // The wall now stands on this point, but the mesh is a snapshot and still calls it walkable.
    EXPECT_TRUE(Mesh().IsOnMesh({0, 0, 0}));
    // Takes effect within the call; no frame is stepped before the next check.
    engine::FindObjectOfType<NavMeshSurface>()->Rebuild();
    EXPECT_FALSE(Mesh().IsOnMesh({0, 0, 0}));
}

TEST_F(NavMeshTest, SecondSurfaceIsIgnoredWithAWarning) {
    Ground();
    Surface();
    ExpectWarning("'Second' is a second navigation surface in the scene");
    // The radius of 3 differs from the first surface's 0.5, so the check below can tell whose
    // settings the mesh was built with.
    Make("Second")->AddComponent<NavMeshSurface>()->agentRadius = 3;
    Step();
    EXPECT_FLOAT_EQ(Mesh().settings().agentRadius, 0.5f);
}

TEST_F(NavMeshTest, SteepAndMirroredGroundFollowTheSlopeLimit) {
    // A ramp of 30 degrees is walkable with a 45 degree limit, not with a 20 degree one; a
    // mirrored copy of it has the same faces up.
    for (float limit : {45.0f, 20.0f}) {
        for (float mirror : {1.0f, -1.0f}) {
            // Fresh for each pass, so that a ramp from an earlier pass cannot add polygons to this
            // mesh.
            NavGeometry g;
            GameObject* ramp = Make("Ramp");
            // A negative scale on one axis reverses the winding of the triangles. Unless the
            // geometry step allows for that, the top of the ramp would count as facing down and
            // not be walkable.
            ramp->transform()->set_localScale({mirror, 1, 1});
            ramp->transform()->set_rotation(Quat::Euler(-30, 0, 0));
            ramp->AddComponent<BoxCollider>()->size = {10, 0.2f, 10};
            AddObjectGeometry(*ramp, false, true, g);
            NavBuildSettings settings;
            settings.agentSlope = limit;
            settings.cellSize = 0.25f;
            auto mesh = NavMesh::Build(g, settings);
            // True for the 45 degree limit and false for 20, whichever way the ramp is mirrored.
            EXPECT_EQ(mesh->polygonCount() > 0, limit > 30) << limit << " " << mirror;
            // Removed at once, as no frame runs inside the loop.
            DestroyImmediate(ramp);
        }
    }
}

// A square of ground `half` metres each way from the origin, at x offset `at`.
NavGeometry GroundSquare(float half, float at = 0) {
    NavGeometry g;
    const int a = g.AddVertex({at - half, 0, -half}), b = g.AddVertex({at - half, 0, half}), c = g.AddVertex({at + half, 0, half}),
              d = g.AddVertex({at + half, 0, -half});
    g.AddTriangle(a, b, c, false);
    g.AddTriangle(a, c, d, false);
    return g;
}

TEST_F(NavMeshTest, BadSettingsAreAnError) {
    struct Case {
        const char* label;
        NavBuildSettings settings;
        NavGeometry geometry;
        const char* message;
    };
    auto with = [](auto change) {
        NavBuildSettings s;
        change(s);
        return s;
    };
    NavGeometry apart = GroundSquare(1, -3e38f);
    const NavGeometry east = GroundSquare(1, 3e38f);
    for (float v : east.vertices) apart.vertices.push_back(v);
    apart.AddTriangle(4, 5, 6, false);
    const Case cases[] = {
        {"no radius", with([](auto& s) { s.agentRadius = 0; }), {}, "bad settings"},
        {"small tiles", with([](auto& s) { s.tileSize = 4; }), {}, "bad settings"},
        // Each of these once cast a float beyond int range, overflowed an int or asked for
        // billions of voxels.
        {"a radius at float's end", with([](auto& s) { s.agentRadius = 3e38f; }), GroundSquare(10), "bad settings"},
        {"a height at float's end", with([](auto& s) { s.agentHeight = 3e38f; }), GroundSquare(10), "bad settings"},
        {"a climb at float's end", with([](auto& s) { s.agentClimb = 1e30f; }), GroundSquare(10), "bad settings"},
        {"a cell of almost nothing", with([](auto& s) { s.cellSize = 1e-30f; }), GroundSquare(10), "bad settings"},
        {"a wide agent in fine cells", with([](auto& s) { s.agentRadius = 10; s.cellSize = 0.01f; }), GroundSquare(10), "bad settings"},
        {"tiles of two billion cells", with([](auto& s) { s.tileSize = std::numeric_limits<int>::max(); }), GroundSquare(10), "bad settings"},
        {"fine cells over a wide field", with([](auto& s) { s.cellSize = 0.01f; }), GroundSquare(500), "more than"},
        {"ground at both ends of float", {}, apart, "more than"},
    };
    for (const Case& c : cases) {
        try {
            (void)NavMesh::Build(c.geometry, c.settings);
            ADD_FAILURE() << c.label << ": built";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.label << ": " << e.what();
        }
    }
    // The shipped settings' kind of values still build.
    EXPECT_NO_THROW((void)NavMesh::Build(GroundSquare(200), with([](auto& s) { s.agentRadius = 1.2f; s.cellSize = 1.0f; })));
}

TEST_F(NavMeshTest, EmptySceneGivesAnEmptyMesh) {
    Surface();
    Step();
    // With no ground there is still a mesh object, which Mesh() insists on; it just holds no
    // polygons.
    EXPECT_EQ(Mesh().polygonCount(), 0);
    EXPECT_FALSE(Mesh().IsOnMesh({0, 0, 0}));
}

}  // namespace
