#pragma once

#include "engine/math/vec3.h"

#include <cstdint>
#include <vector>

namespace engine {

// The vertex positions of a mesh, for layers that must read a mesh without knowing who keeps
// it: the physics hull (or the static triangle surface) around a render mesh is built through
// this, so physics never names the renderer's types.
class MeshGeometry {
public:
    MeshGeometry() = default;
    MeshGeometry(const MeshGeometry&) = default;
    MeshGeometry& operator=(const MeshGeometry&) = default;
    virtual ~MeshGeometry() = default;

    // Replaces the contents of `out` with the positions, in the mesh's own space.
    virtual void GetPositions(std::vector<Vec3>& out) const = 0;
    // Replaces the contents of `out` with the triangles as index triples into the positions,
    // wound as the mesh builders wind them; left empty by a geometry that is only points.
    virtual void GetTriangles(std::vector<uint32_t>& out) const { out.clear(); }
    // Changes whenever the positions may have changed, so a reader knows to read them again.
    [[nodiscard]] virtual uint32_t geometryRevision() const = 0;
};

}  // namespace engine
