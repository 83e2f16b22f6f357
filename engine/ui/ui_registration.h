#pragma once

namespace engine {

// Registers the user-interface component types and their data fields with the type registry
// (Canvas, RectTransform, Graphic, Image, Label, TextMesh, Button, Slider, VirtualJoystick,
// InputControl). Call once before loading scenes: a static library drops registrations that no
// code refers to.
void RegisterUiTypes();

}  // namespace engine
