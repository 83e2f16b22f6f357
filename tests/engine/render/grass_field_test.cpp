// Where a grass field grows its tufts round a camera: inside the radius on the ground, never in a
// clearing, the same tuft on the same spot wherever the camera stands, fewer of the same tufts at
// a lower share, and nothing at all for a layout that makes no sense.
#include "engine/render/grass_field.h"
#include "engine/render/mesh_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <tuple>
#include <vector>

namespace engine {
namespace {

struct Tuft {
    float x, y, z, scale;
    bool operator<(const Tuft& o) const { return std::tie(x, z, y, scale) < std::tie(o.x, o.z, o.y, o.scale); }
    bool operator==(const Tuft& o) const = default;
};

std::vector<Tuft> Tufts(const GrassField& field, float x, float z, float share = 1.0f) {
    std::vector<Tuft> out;
    field.ForEachTuft(x, z, share, [&out](const Mat4& m) {
        const float scale = std::hypot(m.m[0], m.m[1], m.m[2]);
        out.push_back({m.m[12], m.m[13], m.m[14], scale});
    });
    return out;
}

GrassField Field() {
    GrassField field;
    field.radius = 10;
    field.spacing = 0.5f;
    field.density = 0.6f;
    field.height = 0.25f;
    field.seed = 3;
    return field;
}

TEST(GrassField, TuftsStandOnTheGroundInsideTheRadiusAndOutOfClearings) {
    GrassField field = Field();
    field.clearings = {{4, -2, 1.5f, 2.5f}};
    const std::vector<Tuft> tufts = Tufts(field, 3, -1);
    // A share 0.6 of the cells of a 10 m circle of 0.5 m cells.
    const float expected = 3.14159f * 100 / 0.25f * 0.6f;
    EXPECT_GT(tufts.size(), expected * 0.85f);
    EXPECT_LT(tufts.size(), expected * 1.15f);
    for (const Tuft& t : tufts) {
        EXPECT_LE(std::hypot(t.x - 3, t.z + 1), 10.0f + 1e-4f);
        EXPECT_FLOAT_EQ(t.y, 0.25f);
        EXPECT_FALSE(std::fabs(t.x - 4) <= 1.5f && std::fabs(t.z + 2) <= 2.5f) << "a tuft in the clearing at " << t.x << ", " << t.z;
        EXPECT_GE(t.scale, field.minScale - 1e-4f);
        EXPECT_LE(t.scale, field.maxScale + 1e-4f);
    }
}

TEST(GrassField, TheSameSpotShowsTheSameTuftWhereverTheCameraStands) {
    const GrassField field = Field();
    const std::vector<Tuft> here = Tufts(field, 0, 0), there = Tufts(field, 4.3f, -2.1f);
    const auto nearBoth = [](const Tuft& t) { return std::hypot(t.x, t.z) < 9.5f && std::hypot(t.x - 4.3f, t.z + 2.1f) < 9.5f; };
    std::set<Tuft> a, b;
    for (const Tuft& t : here)
        if (nearBoth(t)) a.insert(t);
    for (const Tuft& t : there)
        if (nearBoth(t)) b.insert(t);
    EXPECT_GT(a.size(), 100u);
    EXPECT_TRUE(a == b) << a.size() << " tufts from here, " << b.size() << " from there";
    // Another seed grows another meadow.
    GrassField other = Field();
    other.seed = 4;
    std::set<Tuft> c;
    for (const Tuft& t : Tufts(other, 0, 0))
        if (nearBoth(t)) c.insert(t);
    EXPECT_FALSE(a == c);
}

TEST(GrassField, ALowerShareKeepsFewerOfTheSameTufts) {
    const GrassField field = Field();
    const std::vector<Tuft> all = Tufts(field, 1, 1);
    const std::vector<Tuft> some = Tufts(field, 1, 1, 0.5f);
    const std::set<Tuft> full(all.begin(), all.end());
    EXPECT_GT(some.size(), all.size() * 0.4);
    EXPECT_LT(some.size(), all.size() * 0.6);
    for (const Tuft& t : some) EXPECT_TRUE(full.count(t)) << "a tuft only the lower share has";
    EXPECT_TRUE(Tufts(field, 1, 1, 0).empty());
}

TEST(GrassField, ALayoutThatMakesNoSenseGrowsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float spacing, radius, x;
    };
    for (const Case& c : {Case{"no spacing", 0, 10, 0}, Case{"a negative spacing", -1, 10, 0}, Case{"no radius", 0.5f, 0, 0},
                          Case{"a NaN spacing", nan, 10, 0}, Case{"a camera nowhere", 0.5f, 10, nan}}) {
        GrassField field = Field();
        field.spacing = c.spacing;
        field.radius = c.radius;
        EXPECT_TRUE(Tufts(field, c.x, 0).empty()) << c.what;
    }
    // A huge radius is held to a few hundred cells across rather than millions of tufts.
    GrassField wide = Field();
    wide.radius = 1e9f;
    EXPECT_LT(Tufts(wide, 0, 0).size(), 200000u);
}

TEST(GrassField, ATuftIsBladesWithBothFacesUpToItsHeight) {
    const MeshData tuft = MeshData::Tuft(7, 0.4f, 0.03f, 0.15f);
    EXPECT_EQ(tuft.triangle_count(), 14u) << "two faces a blade";
    EXPECT_NEAR(tuft.bounds.max.y, 0.4f, 0.13f);
    EXPECT_LE(tuft.bounds.max.y, 0.4f + 1e-5f);
    EXPECT_FLOAT_EQ(tuft.bounds.min.y, 0.0f);
    EXPECT_LE(std::fmax(tuft.bounds.max.x, tuft.bounds.max.z), 0.15f + 0.02f);
    for (const Float3& n : tuft.normals) EXPECT_GT(n.y, 0.9f) << "lit as if turned to the sky";
}

}  // namespace
}  // namespace engine
