#pragma once

namespace app {

// A small scene for the window until the game's own scenes exist: ground, a few boxes, a
// light, a slowly turning camera and a plume of smoke, so a fresh window is never empty.
void BuildDemoScene();

}  // namespace app
