#pragma once

namespace engine {

// Registers the Animator with the type registry and makes controllers loadable by content path
// (Assets::Load<AnimatorController>("animations/door")). Call once before loading data.
void RegisterAnimationTypes();

}  // namespace engine
