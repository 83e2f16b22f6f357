#pragma once

#include "engine/math/vec3.h"

#include <cstdint>
#include <vector>

namespace engine {

// The triangles a navigation mesh is built from, in world space. A triangle whose front face
// (cross(b - a, c - a)) points up steeply enough can be walked on; a blocking one never can, it
// only takes room (a rock's top is not a road).
class NavGeometry {
public:
    void Clear();
    void Reserve(size_t vertices, size_t triangles);
    // Adds one vertex and returns its index.
    int AddVertex(Vec3 p);
    void AddTriangle(int a, int b, int c, bool blocking);

    [[nodiscard]] bool empty() const { return triangles.empty(); }
    [[nodiscard]] int vertexCount() const { return static_cast<int>(vertices.size() / 3); }
    [[nodiscard]] int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
    [[nodiscard]] Vec3 Vertex(int i) const { return {vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]}; }

    // x, y, z per vertex and three indices per triangle, as the mesh builder reads them.
    std::vector<float> vertices;
    std::vector<int> triangles;
    // One per triangle: 1 when it may never be walked on.
    std::vector<uint8_t> blocking;
};

}  // namespace engine
