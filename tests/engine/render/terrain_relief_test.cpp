/*
 * Checks the height function of a terrain relief and the mesh built from it, with one fixed set of
 * numbers from Valley(). The tests sample HeightAt on grids over the ground: inside the flats,
 * just past their edges and far out. The last test then ties the mesh to the same function, so
 * what holds for the heights holds for the mesh's vertices too.
 */
#include "engine/render/mesh_data.h"
#include "engine/render/terrain_relief.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using engine::MeshData;
using engine::TerrainRelief;

TerrainRelief Valley() {
    TerrainRelief r;
    r.size = 400;
    r.cells = 50;
    r.relief = 12;
    r.wavelength = 90;
    r.seed = 9;
    r.rise = 10;
    r.riseDistance = 120;
    r.margin = 30;
    // A flat is a centre in x and z, then half extents: the first spans x -40..40 and z -60..60,
    // the second x 70..90 and z -10..10.
    r.flats = {{0, 0, 40, 60}, {80, 0, 10, 10}};
    return r;
}

TEST(TerrainRelief, FlatsStayLevelAndTheReliefGrowsOutOfThemSmoothly) {
    const TerrainRelief r = Valley();
    for (float x = -40; x <= 40; x += 4)
        for (float z = -60; z <= 60; z += 5) EXPECT_EQ(r.HeightAt(x, z), 0.0f) << x << ", " << z;
    EXPECT_EQ(r.HeightAt(85, -9), 0.0f);
    // Half a metre off a flat's edge the ground has barely begun to move; far off, it rolls.
    float lowest = 1e9f, highest = -1e9f;
    for (float z = -60; z <= 60; z += 3) {
        EXPECT_LT(std::fabs(r.HeightAt(40.5f, z)), 0.05f) << z;
        EXPECT_LT(std::fabs(r.HeightAt(-40.5f, z)), 0.05f) << z;
        for (float x = -200; x <= -100; x += 7) {
            const float h = r.HeightAt(x, z);
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
        }
    }
    EXPECT_GT(highest - lowest, 2.0f);
    // Within the waves' reach above and below, and climbing by the rise away from the flats.
    EXPECT_GE(lowest, -0.3f * r.relief);
    EXPECT_LE(highest, 0.7f * r.relief + r.rise);
    // These points lie 135 or more units from the flats, past riseDistance, so the rise counts in
    // full: the sum must exceed 3 * (10 - 3.6) = 19.2.
    EXPECT_GT(r.HeightAt(0, 195) + r.HeightAt(0, -195) + r.HeightAt(-195, 0), 3 * (r.rise - 0.3f * r.relief));
}

TEST(TerrainRelief, TheSameNumbersGiveTheSameGroundAndAnotherSeedAnother) {
    const TerrainRelief a = Valley();
    TerrainRelief b = Valley();
    TerrainRelief c = Valley();
    c.seed = 10;
    int differ = 0;
    for (float x = -190; x <= 190; x += 13) {
        for (float z = -190; z <= 190; z += 11) {
            EXPECT_EQ(a.HeightAt(x, z), b.HeightAt(x, z));
            // The grid has 30 x 35 = 1050 points. Two seeds may agree closely at some of them, so
            // only a count is asked for.
            if (std::fabs(a.HeightAt(x, z) - c.HeightAt(x, z)) > 0.5f) ++differ;
        }
    }
    EXPECT_GT(differ, 100);
}

TEST(TerrainRelief, WithoutFlatsTheWholeGroundRolls) {
    TerrainRelief r = Valley();
    r.flats.clear();
    EXPECT_GT(r.DistanceFromFlats(0, 0), 1e30f);
    int level = 0;
    for (float x = -150; x <= 150; x += 10)
        for (float z = -150; z <= 150; z += 10) level += r.HeightAt(x, z) == 0.0f;
    EXPECT_EQ(level, 0);
}

TEST(TerrainRelief, TheMeshIsTheReliefOnACentredGrid) {
    const TerrainRelief r = Valley();
    const MeshData mesh = MeshData::Terrain(r);
    // 50 cells a side need 51 vertices, 8 units apart, from -200 to 200.
    ASSERT_EQ(mesh.positions.size(), 51u * 51u);
    EXPECT_EQ(mesh.triangle_count(), 50u * 50u * 2u);
    EXPECT_FLOAT_EQ(mesh.positions.front().x, -200);
    EXPECT_FLOAT_EQ(mesh.positions.back().z, 200);
    for (const auto& p : mesh.positions) ASSERT_EQ(p.y, r.HeightAt(p.x, p.z));
    // Every face looks up: nothing of the ground is turned inside out.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const auto& a = mesh.positions[mesh.indices[i]];
        const auto& b = mesh.positions[mesh.indices[i + 1]];
        const auto& c = mesh.positions[mesh.indices[i + 2]];
        const float ux = b.x - a.x, uz = b.z - a.z, vx = c.x - a.x, vz = c.z - a.z;
        // The y part of cross(b - a, c - a).
        ASSERT_GT(uz * vx - ux * vz, 0.0f);
    }
}

}  // namespace
