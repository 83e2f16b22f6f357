#pragma once

union SDL_Event;

namespace app {

// Desktop habits for looking around with the mouse: a left click on a look area (an interface
// element that turns the view when dragged) captures the mouse, so it turns the view without a
// held button; Esc gives it back (the same key also asks for the pause menu). A panel that wants to
// be clicked (PointerPanel) gives it back as it comes up, and no click takes it while one is up.
void HandleDesktopLook(const SDL_Event& event);

}  // namespace app
