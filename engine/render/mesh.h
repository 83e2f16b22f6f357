#pragma once

#include "engine/math/mesh_geometry.h"
#include "engine/math/vec3.h"
#include "engine/render/gpu_cache.h"
#include "engine/render/mesh_data.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Renderer;

// A mesh asset: the geometry on the CPU (which is all culling needs, so a headless run never
// touches the GPU) and its GPU copy, uploaded the first time a renderer draws it. Renderers
// that share one Mesh and one Material are drawn in a single instanced call, so share the
// pointer rather than building the same shape twice. As a MeshGeometry it hands its positions
// to layers below rendering (a MeshCollider's hull).
class Mesh final : public MeshGeometry {
public:
    Mesh() = default;
    explicit Mesh(MeshData data, std::string name = "Mesh");
    ~Mesh() override;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::string name;

    [[nodiscard]] const MeshData& data() const { return _data; }
    // Replaces the geometry; the GPU copy follows at the next draw.
    void set_data(MeshData data);
    // Local bounds.
    [[nodiscard]] const Aabb& bounds() const { return _data.bounds; }

    void GetPositions(std::vector<Vec3>& out) const override;
    void GetTriangles(std::vector<uint32_t>& out) const override;
    // Bumped by set_data.
    [[nodiscard]] uint32_t geometryRevision() const override { return _revision; }

    // The GPU copy for this renderer, made or refreshed now if needed.
    [[nodiscard]] MeshHandle Upload(Renderer& renderer);

    // Procedural shapes (see MeshData for their axes and winding).
    [[nodiscard]] static std::shared_ptr<Mesh> Box(Vec3 size = Vec3::one());
    [[nodiscard]] static std::shared_ptr<Mesh> Hull(Vec3 size, HullFace top, HullFace bottom);
    [[nodiscard]] static std::shared_ptr<Mesh> Plane(float size = 10.0f, int subdivisions = 1);
    [[nodiscard]] static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
    [[nodiscard]] static std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1.0f, int segments = 24);
    [[nodiscard]] static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    [[nodiscard]] static std::shared_ptr<Mesh> Tuft(int blades = 7, float height = 0.35f, float width = 0.035f, float spread = 0.14f);
    [[nodiscard]] static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24,
                                                       int rings = 16);
    [[nodiscard]] static std::shared_ptr<Mesh> Terrain(const TerrainRelief& relief);
    [[nodiscard]] static std::shared_ptr<Mesh> Rock(float radius, int segments, int rings, float roughness, float flatten,
                                                    std::uint32_t seed);
    [[nodiscard]] static std::shared_ptr<Mesh> Bush(float radius, int lumps, std::uint32_t seed);
    [[nodiscard]] static std::shared_ptr<Mesh> TerrainPatch(float sizeX, float sizeZ, int resolution,
                                                            const std::function<float(float, float)>& height);

private:
    void Release();

    MeshData _data;
    GpuCopy<MeshHandle> _gpu;
    uint32_t _revision = 0;
};

}  // namespace engine
