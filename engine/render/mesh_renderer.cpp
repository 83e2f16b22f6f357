/*
 * Lists a renderer in the shared registry while it is active, and derives its matrix and world box
 * from the transform. Both are worked out anew on each call, so they follow the object's current
 * pose.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/transform.h"
#include "engine/render/frustum.h"

namespace engine {

namespace {

Mat4 ModelOf(const Transform& t) {
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    const Vec3 s = t.lossyScale();
    return Mat4::Pose(p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z);
}

}  // namespace

MeshRenderer::MeshRenderer() = default;

// The registry was given a plain pointer to this object, so the entry must go before the object
// does, even if OnDeactivate never ran.
MeshRenderer::~MeshRenderer() { detail::MeshRenderers().Remove(_slot); }

void MeshRenderer::OnActivate() { detail::MeshRenderers().Add(this, _slot); }

void MeshRenderer::OnDeactivate() {
    detail::MeshRenderers().Remove(_slot);
    // Coming back into view after being switched off is becoming visible again.
    _visible = false;
}

std::shared_ptr<Material> MeshRenderer::material() const {
    return materials.empty() ? nullptr : materials.front();
}

void MeshRenderer::set_material(std::shared_ptr<Material> value) {
    if (materials.empty()) materials.push_back(std::move(value));
    else materials.front() = std::move(value);
}

Bounds MeshRenderer::bounds() const {
    const Transform* t = transform();
    if (!mesh) return {t->position(), Vec3::zero()};
    // Boxes the mesh's local box after the transform, without visiting its vertices.
    const Aabb a = TransformBounds(mesh->bounds(), ModelOf(*t));
    return Bounds::FromMinMax({a.min.x, a.min.y, a.min.z}, {a.max.x, a.max.y, a.max.z});
}

Mat4 MeshRenderer::localToWorldMatrix() const { return ModelOf(*transform()); }

}  // namespace engine
