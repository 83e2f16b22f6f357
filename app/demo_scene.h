#pragma once

namespace app {

// A small scene for the window until the game's own scenes exist: ground, a few boxes, a
// light, a slowly turning camera and a plume of smoke, so a fresh window is never empty, with
// the HUD of BuildDemoHud over it.
void BuildDemoScene();

// A canvas at the 1920 x 1080 reference with the on-foot controls where the game puts them:
// the stick bottom-left, "Use" and "Fire" bottom-right, the crosshair in the middle and the
// game's name along the top.
void BuildDemoHud();

}  // namespace app
