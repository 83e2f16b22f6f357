#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/mesh_value.h"
#include "engine/runtime/runtime_parts.h"
#include "engine/data/json.h"

#include <memory>

namespace engine::runtime_detail {
namespace {

// MeshCollider.sharedMesh reads and writes like MeshRenderer.mesh (an asset path or a shape
// description), so a collider and a renderer given the same description share one Mesh.
class SharedMeshField final : public FieldBinding {
public:
    SharedMeshField() : FieldBinding("sharedMesh") {}

    void Read(void* owner, const Json& j, DataReader& r) const override {
        std::shared_ptr<Mesh> mesh;
        ValueTraits<std::shared_ptr<Mesh>>::Read(mesh, j, r);
        Of(owner).sharedMesh = std::move(mesh);
    }

    Json Write(const void* owner, DataWriter& w) const override {
        const MeshCollider& c = Of(owner);
        if (!c.sharedMesh) return nullptr;
        auto mesh = std::dynamic_pointer_cast<Mesh>(c.sharedMesh);
        if (!mesh) {
            Log::Warning("MeshCollider on '{}': its mesh is not a Mesh asset; it is saved as none", c.name());
            return nullptr;
        }
        return ValueTraits<std::shared_ptr<Mesh>>::Write(mesh, w);
    }

    void Copy(void* dst, const void* src) const override { Of(dst).sharedMesh = Of(src).sharedMesh; }
    void Remap(void*, const CopyMap&) const override {}

private:
    static MeshCollider& Of(void* owner) { return *detail::OwnerCast<MeshCollider>(owner); }
    static const MeshCollider& Of(const void* owner) { return *detail::OwnerCast<MeshCollider>(owner); }
};

// A mesh collider without a mesh of its own wraps the mesh its object draws.
std::shared_ptr<MeshGeometry> DrawnMesh(const GameObject& object) {
    const auto* renderer = object.GetComponent<MeshRenderer>();
    return renderer ? renderer->mesh : nullptr;
}

}  // namespace

PhysicsWorld* InstallPhysics(Engine& engine) {
    MeshCollider::SetMeshLookup(&DrawnMesh);
    return PhysicsWorld::Install(engine);
}

void RegisterMeshColliderMesh() {
    ReflectionOf<MeshCollider>().ownFields.push_back(std::make_unique<SharedMeshField>());
}

}  // namespace engine::runtime_detail
