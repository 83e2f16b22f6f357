/*
 * Turns scene objects into world triangles for the navigation build. CollectNavGeometry picks the
 * objects by layer, activity and being static, and AddObjectGeometry goes through each one's
 * colliders and drawn mesh. Every shape, boxes and capsules included, ends as a triangle mesh in
 * AddMesh, which moves it into the world, drops triangles beside the bounded rectangle and appends
 * the rest to the output.
 */
#include "engine/nav/nav_scene_geometry.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_data.h"
#include "engine/render/mesh_renderer.h"

#include <algorithm>
#include <memory>

namespace engine {
namespace {

// Adds a mesh in the object's own space, moved by `offset` and turned by `turn` first. A
// mirrored object turns its triangles inside out, so their order is swapped back.
// Whether a triangle lies wholly beside the rectangle the sources keep to (none: never).
bool Outside(const NavSources* volume, const NavGeometry& g, int a, int b, int c) {
    // Compares the triangle's bounding rectangle seen from above, so height does not count. A
    // slanted triangle near a corner may be kept without truly reaching in, and one that just
    // touches the edge is kept too.
    if (!volume || !volume->bounded) return false;
    const auto x = [&g](int v) { return g.vertices[3 * static_cast<size_t>(v)]; };
    const auto z = [&g](int v) { return g.vertices[3 * static_cast<size_t>(v) + 2]; };
    return std::max({x(a), x(b), x(c)}) < volume->lowX || std::min({x(a), x(b), x(c)}) > volume->highX ||
           std::max({z(a), z(b), z(c)}) < volume->lowZ || std::min({z(a), z(b), z(c)}) > volume->highZ;
}

void AddMesh(const Transform& t, const MeshData& mesh, Vec3 offset, Quat turn, bool blocking, NavGeometry& out,
             const NavSources* volume) {
    if (mesh.indices.size() < 3) return;
    const Vec3 scale = t.lossyScale();
    // An odd number of negative axes mirrors the shape; two negative ones only turn it. Scale (-1,
    // 1, 1) multiplies to -1 and is mirrored, (-1, -1, 1) gives 1 and is not.
    const bool mirrored = scale.x * scale.y * scale.z < 0;
    // The output may already hold other meshes, so this mesh's indices are shifted past their
    // vertices: with 100 there, index 2 becomes 102.
    const int base = out.vertexCount();
    out.Reserve(mesh.positions.size(), mesh.indices.size() / 3);
    // All vertices go in before any triangle, as Outside reads their world positions back from the
    // output. Those of dropped triangles stay there unused.
    for (const Float3& p : mesh.positions) out.AddVertex(t.TransformPoint(turn * Vec3(p.x, p.y, p.z) + offset));
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const int a = base + static_cast<int>(mesh.indices[i]);
        const int b = base + static_cast<int>(mesh.indices[i + 1]);
        const int c = base + static_cast<int>(mesh.indices[i + 2]);
        if (Outside(volume, out, a, b, c)) continue;
        // Unswapped, the ground of a mirrored object would face down and not count as walkable.
        if (mirrored) out.AddTriangle(a, c, b, blocking);
        else out.AddTriangle(a, b, c, blocking);
    }
}

void AddBox(const Transform& t, Vec3 center, Vec3 size, bool blocking, NavGeometry& out, const NavSources* volume) {
    AddMesh(t, MeshData::Box(size.x, size.y, size.z), center, Quat::identity(), blocking, out, volume);
}

void AddCollider(const Collider& c, bool blocking, NavGeometry& out, const NavSources* volume) {
    const Transform& t = *c.transform();
    switch (c.kind()) {
    case Collider::Kind::Box:
        AddBox(t, c.center, static_cast<const BoxCollider&>(c).size, blocking, out, volume);
        break;
    case Collider::Kind::Sphere: {
        const float r = static_cast<const SphereCollider&>(c).radius;
        AddMesh(t, MeshData::Sphere(r, 12, 8), c.center, Quat::identity(), blocking, out, volume);
        break;
    }
    case Collider::Kind::Capsule: {
        const auto& capsule = static_cast<const CapsuleCollider&>(c);
        const Vec3 axis = capsule.direction == 0 ? Vec3::right() : capsule.direction == 2 ? Vec3::forward() : Vec3::up();
        // A capsule is never shorter than its two round ends: radius 0.5 with height 0.6 is taken
        // as height 1.
        const float height = std::max(capsule.height, capsule.radius * 2);
        AddMesh(t, MeshData::Capsule(capsule.radius, height, 12, 6), c.center, Quat::FromToRotation(Vec3::up(), axis),
                blocking, out, volume);
        break;
    }
    case Collider::Kind::Mesh: {
        const auto& hull = static_cast<const MeshCollider&>(c);
        // A shared mesh wins over bare points, since hullMesh returns it first. A collider with
        // neither a drawn mesh nor points adds nothing.
        if (auto drawn = std::dynamic_pointer_cast<Mesh>(hull.hullMesh())) {
            AddMesh(t, drawn->data(), Vec3::zero(), Quat::identity(), blocking, out, volume);
        } else if (!hull.points().empty()) {
            // A hull given as bare points: its box is close enough for walking round it.
            Vec3 lo = hull.points().front(), hi = lo;
            for (Vec3 p : hull.points()) {
                lo = Vec3::Min(lo, p);
                hi = Vec3::Max(hi, p);
            }
            // The box is measured in the object's own space, so it turns and scales with the
            // object. Corners (0, 0, 0) and (4, 2, 6) give centre (2, 1, 3) and size (4, 2, 6).
            AddBox(t, (lo + hi) * 0.5f, hi - lo, blocking, out, volume);
        }
        break;
    }
    }
}

bool IsStatic(const GameObject& o) {
    // Things that move would leave their shape behind in a mesh built once, and an agent's own
    // collider would block the ground it stands on.
    return o.GetComponentInParent<RigidBody>() == nullptr && o.GetComponent<NavAgent>() == nullptr;
}

void AddObjectGeometry(const GameObject& object, bool blocking, const NavSources* volume, bool useRenderers, NavGeometry& out) {
    for (const Collider* c : object.GetComponents<Collider>())
        if (c->enabled() && !c->isTrigger) AddCollider(*c, blocking, out, volume);
    if (!useRenderers) return;
    if (const auto* r = object.GetComponent<MeshRenderer>(); r && r->enabled() && r->mesh)
        AddMesh(*object.transform(), r->mesh->data(), Vec3::zero(), Quat::identity(), blocking, out, volume);
}

}  // namespace

void AddObjectGeometry(const GameObject& object, bool blocking, bool useRenderers, NavGeometry& out) {
    AddObjectGeometry(object, blocking, nullptr, useRenderers, out);
}

void AddObjectGeometry(const GameObject& object, bool blocking, const NavSources& sources, NavGeometry& out) {
    AddObjectGeometry(object, blocking, &sources, sources.useRenderers, out);
}

void CollectNavGeometry(const Engine& engine, const NavSources& sources, NavGeometry& out) {
    engine.ForEachObject([&](GameObject* o) {
        // The mask keeps the shift within 0 to 31, as shifting a 32-bit value further is
        // undefined.
        const uint32_t bit = 1u << (o->layer() & 31);
        const bool ground = (sources.walkableLayers & bit) != 0;
        const bool obstacle = (sources.obstacleLayers & bit) != 0;
        // A layer in both masks counts as ground, because blocking is set only when the object is
        // not ground.
        if ((ground || obstacle) && o->activeInHierarchy() && IsStatic(*o)) AddObjectGeometry(*o, !ground, sources, out);
        return false;
    });
}

}  // namespace engine
