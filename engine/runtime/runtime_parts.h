#pragma once

// The pieces of the runtime that need one subsystem's headers each, kept in their own files so
// the install code itself stays free of them.

namespace engine {

class Engine;
class PhysicsWorld;

namespace runtime_detail {

// Makes the physics world from the content's settings and gives it to the engine.
PhysicsWorld* InstallPhysics(Engine& engine);
// "Image.color" and "RectTransform.anchoredPosition" for animation clips.
void RegisterUiAnimatedProperties();

}  // namespace runtime_detail
}  // namespace engine
