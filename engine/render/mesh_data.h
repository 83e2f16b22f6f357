#pragma once

#include "engine/render/terrain_relief.h"
#include "engine/render/types.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

// One face of a hull: its width as a share of the hull's, and how far it is pulled in from the
// front (+z) and the back, as shares of the length (each clamped to 0.45).
struct HullFace {
    float width = 1.0f;
    float frontInset = 0.0f;
    float backInset = 0.0f;
};

// Triangle mesh on the CPU, ready to upload. Winding rule for every builder: for a triangle
// (a, b, c), cross(b - a, c - a) points out of the surface, i.e. front faces are clockwise
// when seen from the front in the engine's left-handed world. Texture v = 0 is the first row
// of the image as given to the renderer.
struct MeshData {
    std::vector<Float3> positions;
    std::vector<Float3> normals;
    std::vector<Float2> uvs;
    std::vector<std::uint32_t> indices;
    Aabb bounds;

    // Upper bounds of the counts below (a count beyond one is clamped with a warning): they keep
    // a mesh to about a million vertices, so no count can exhaust memory or overflow an index.
    static constexpr int kMaxSegments = 512;
    static constexpr int kMaxRings = 512;
    static constexpr int kMaxSubdivisions = 1024;

    // Centred box with the given edge lengths.
    [[nodiscard]] static MeshData Box(float sizeX, float sizeY, float sizeZ);
    // Centred six-sided solid like a box whose top and bottom faces are narrowed and pulled in
    // (sloped plates, a boat's bow); flat-shaded.
    [[nodiscard]] static MeshData Hull(float sizeX, float sizeY, float sizeZ, HullFace top, HullFace bottom);
    // Square in the xz plane facing +y, centred; [Limit: subdivisions >= 1].
    [[nodiscard]] static MeshData Plane(float size, int subdivisions = 1);
    // Along y, centred, with caps; [Limit: segments >= 3].
    [[nodiscard]] static MeshData Cylinder(float radius, float height, int segments = 24);
    // Base at -height/2, tip at +height/2; [Limit: segments >= 3].
    [[nodiscard]] static MeshData Cone(float radius, float height, int segments = 24);
    // [Limit: segments >= 3, rings >= 2].
    [[nodiscard]] static MeshData Sphere(float radius, int segments = 24, int rings = 16);
    // Along y, centred; height is the full length including both caps (at least 2 * radius).
    [[nodiscard]] static MeshData Capsule(float radius, float height, int segments = 24,
                                          int rings = 16);
    // A tuft: `blades` thin blades from a small base, leaning out to `spread` at the tips, the
    // tallest `height` high; each blade has both faces, lit as if turned mostly skyward.
    [[nodiscard]] static MeshData Tuft(int blades, float height, float width, float spread);
    // Height field from the corner (0, 0) to (sizeX, sizeZ), height(x, z) in local units;
    // resolution is the number of cells along each side. Normals sample the function just
    // past the edges too, so neighbouring patches join without a seam in the shading.
    [[nodiscard]] static MeshData TerrainPatch(float sizeX, float sizeZ, int resolution,
                                               const std::function<float(float, float)>& height);

    // A stone about `radius` round: a sphere of `segments` x `rings` pushed in and out by seeded
    // bumps (`roughness`, a share of the radius), its underside cut flat `flatten` (a share of
    // the radius) below the middle, each face lit flat so the facets read as broken rock.
    [[nodiscard]] static MeshData Rock(float radius, int segments, int rings, float roughness, float flatten,
                                       std::uint32_t seed);
    // A shrub about `radius` round: `lumps` seeded clumps of leaves, each a lumpy ball, shaded as
    // one rounded mass and cut flat at the bottom where it meets the ground.
    [[nodiscard]] static MeshData Bush(float radius, int lumps, std::uint32_t seed);
    // The ground of a whole map: `relief.cells` square cells a side over `relief.size` metres,
    // centred, each vertex at the relief's height; [Limit: cells from 1 to kMaxSubdivisions].
    [[nodiscard]] static MeshData Terrain(const TerrainRelief& relief);

    // Recomputes bounds from the positions (empty mesh: a zero box).
    void ComputeBounds();
    [[nodiscard]] std::size_t triangle_count() const { return indices.size() / 3; }
};

}  // namespace engine
