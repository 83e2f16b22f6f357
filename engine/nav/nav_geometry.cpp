/*
 * Collects triangles in flat arrays that grow together: vertices go in first, and AddTriangle
 * refers to them by the indices AddVertex returned.
 */
#include "engine/nav/nav_geometry.h"

namespace engine {

void NavGeometry::Clear() {
    vertices.clear();
    triangles.clear();
    blocking.clear();
}

void NavGeometry::Reserve(size_t vertexCount, size_t triangleCount) {
    // Counts add to the present sizes, so each source can reserve before it appends.
    vertices.reserve(vertices.size() + vertexCount * 3);
    triangles.reserve(triangles.size() + triangleCount * 3);
    blocking.reserve(blocking.size() + triangleCount);
}

int NavGeometry::AddVertex(Vec3 p) {
    vertices.push_back(p.x);
    vertices.push_back(p.y);
    vertices.push_back(p.z);
    return vertexCount() - 1;
}

void NavGeometry::AddTriangle(int a, int b, int c, bool isBlocking) {
    triangles.push_back(a);
    triangles.push_back(b);
    triangles.push_back(c);
    blocking.push_back(isBlocking ? 1 : 0);
}

}  // namespace engine
