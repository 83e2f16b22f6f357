#pragma once

namespace engine {

// The system pointer: locked (held in the window, reporting only movement) and visible. The
// state is kept headless too and pushed to the window whenever one exists, so a scene can set it
// before the window opens. While locked, the event system turns mouse motion into look drags at
// the screen centre (see EventSystem).
class Cursor {
public:
    [[nodiscard]] static bool locked();
    static void SetLocked(bool value);
    [[nodiscard]] static bool visible();
    static void set_visible(bool value);
    // Pushes the stored state to the window (the app calls it once the window is open).
    static void Apply();
};

}  // namespace engine
