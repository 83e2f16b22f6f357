/*
 * Keeps geometry on the CPU with at most one GPU copy of it. Changing the data only marks that
 * copy stale; Upload does the GPU work, creating, refreshing or moving the copy as needed, and
 * Release gives it back. The shape functions each build their data and wrap it in a new shared
 * mesh, without caching.
 */
#include "engine/render/mesh.h"

#include "engine/render/renderer.h"

#include <utility>

namespace engine {

Mesh::Mesh(MeshData data, std::string name) : name(std::move(name)), _data(std::move(data)) {}

Mesh::~Mesh() { Release(); }

void Mesh::set_data(MeshData data) {
    _data = std::move(data);
    // The handle is kept so that Upload can refresh it in place. Before the first upload the flag
    // makes no difference, since creation reads the current data anyway.
    _gpu.stale = true;
    // Lets users of the CPU positions notice the change, which the stale flag tells only to
    // Upload.
    ++_revision;
}

void Mesh::GetPositions(std::vector<Vec3>& out) const {
    // Clearing keeps the vector's capacity, so a caller can reuse one buffer for many meshes.
    out.clear();
    out.reserve(_data.positions.size());
    for (const Float3& p : _data.positions) out.emplace_back(p.x, p.y, p.z);
}

void Mesh::GetTriangles(std::vector<uint32_t>& out) const { out.assign(_data.indices.begin(), _data.indices.end()); }

void Mesh::Release() {
    // The owner is null when there is no copy or its renderer is gone, so a mesh may outlive the
    // renderer: then only the record is cleared.
    if (Renderer* r = _gpu.owner()) r->DestroyMesh(_gpu.handle);
    // Back to serial 0, so a second Release does nothing and the next Upload creates afresh.
    _gpu = {};
}

MeshHandle Mesh::Upload(Renderer& renderer) {
    // Serial 0 stands for no copy, so a first upload comes this way too.
    if (_gpu.rendererSerial != renderer.serial()) {
        // A mesh lives on one renderer at a time; moving to another frees the old copy.
        Release();
        _gpu.handle = renderer.CreateMesh(_data);
        // Recorded after CreateMesh returns: if that throws, the record stays empty and the next
        // call tries again.
        _gpu.rendererSerial = renderer.serial();
        _gpu.stale = false;
    } else if (_gpu.stale) {
        renderer.UpdateMesh(_gpu.handle, _data);
        _gpu.stale = false;
    }
    return _gpu.handle;
}

std::shared_ptr<Mesh> Mesh::Box(Vec3 size) {
    return std::make_shared<Mesh>(MeshData::Box(size.x, size.y, size.z), "Box");
}
std::shared_ptr<Mesh> Mesh::Hull(Vec3 size, HullFace top, HullFace bottom) {
    return std::make_shared<Mesh>(MeshData::Hull(size.x, size.y, size.z, top, bottom), "Hull");
}
std::shared_ptr<Mesh> Mesh::Plane(float size, int subdivisions) {
    return std::make_shared<Mesh>(MeshData::Plane(size, subdivisions), "Plane");
}
std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
    return std::make_shared<Mesh>(MeshData::Cylinder(radius, height, segments), "Cylinder");
}
std::shared_ptr<Mesh> Mesh::Cone(float radius, float height, int segments) {
    return std::make_shared<Mesh>(MeshData::Cone(radius, height, segments), "Cone");
}
std::shared_ptr<Mesh> Mesh::Tuft(int blades, float height, float width, float spread) {
    return std::make_shared<Mesh>(MeshData::Tuft(blades, height, width, spread), "Tuft");
}
std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
    return std::make_shared<Mesh>(MeshData::Sphere(radius, segments, rings), "Sphere");
}
std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments, int rings) {
    return std::make_shared<Mesh>(MeshData::Capsule(radius, height, segments, rings), "Capsule");
}
std::shared_ptr<Mesh> Mesh::Terrain(const TerrainRelief& relief) {
    return std::make_shared<Mesh>(MeshData::Terrain(relief), "Terrain");
}

std::shared_ptr<Mesh> Mesh::Rock(float radius, int segments, int rings, float roughness, float flatten, std::uint32_t seed) {
    return std::make_shared<Mesh>(MeshData::Rock(radius, segments, rings, roughness, flatten, seed), "Rock");
}

std::shared_ptr<Mesh> Mesh::Bush(float radius, int lumps, std::uint32_t seed) {
    return std::make_shared<Mesh>(MeshData::Bush(radius, lumps, seed), "Bush");
}

// Heights are built into the data here; a later change of the ground needs new data through
// set_data.
std::shared_ptr<Mesh> Mesh::TerrainPatch(float sizeX, float sizeZ, int resolution,
                                         const std::function<float(float, float)>& height) {
    return std::make_shared<Mesh>(MeshData::TerrainPatch(sizeX, sizeZ, resolution, height), "TerrainPatch");
}

}  // namespace engine
