#pragma once

#include "engine/ui/game_controllers.h"

// How the game shakes the controllers in the player's hands (those that can): a short kick as a
// rocket leaves, a heavier thud when it destroys a target, a long full shake at the player's death.
namespace controller_rumble {
inline void Launch() { engine::GameControllers::Rumble(0.35f, 0.6f, 0.18f); }
inline void Hit() { engine::GameControllers::Rumble(0.7f, 0.4f, 0.3f); }
inline void Death() { engine::GameControllers::Rumble(1.0f, 1.0f, 0.7f); }
}  // namespace controller_rumble
