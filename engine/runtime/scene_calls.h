#pragma once

namespace engine {

class GameObject;
template <typename T>
class TypeBuilder;

// What a scene's wiring may do to the scene itself: switch an object on or off, remove it, set
// the time scale, load a scene by build index, reload the running one, quit. Registered for data
// as the static service "Scene": {"static": "Scene", "call": "Activate", "value": "/Canvas/Win"}.
class SceneCalls {
public:
    static void Activate(GameObject* object);
    static void Deactivate(GameObject* object);
    // At the end of the frame, like any destroy.
    static void Destroy(GameObject* object);
    static void set_timeScale(float scale);
    // Switches at the end of this frame; an index outside the build list is logged and ignored,
    // so a broken button cannot take the running scene down.
    static void Load(int buildIndex);
    static void Reload();
    static void Quit();

    static void Register(TypeBuilder<SceneCalls>& t);
};

}  // namespace engine
