#pragma once

// The pieces of the runtime that need one subsystem's headers each, kept in their own files so
// the install code itself stays free of them.

namespace engine {

class Engine;
class PhysicsWorld;

namespace runtime_detail {

// Makes the physics world from the content's settings and gives it to the engine; mesh
// colliders without a mesh of their own take their object's MeshRenderer mesh from then on.
PhysicsWorld* InstallPhysics(Engine& engine);
// MeshCollider.sharedMesh in data, read like a MeshRenderer's mesh. Call once, after the physics
// types are registered and before any MeshCollider is read, copied or written.
void RegisterMeshColliderMesh();
// "Image.color" and "RectTransform.anchoredPosition" for animation clips.
void RegisterUiAnimatedProperties();

}  // namespace runtime_detail
}  // namespace engine
