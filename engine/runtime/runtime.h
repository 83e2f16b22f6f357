#pragma once

#include "engine/audio/audio_device.h"


#include <functional>
#include <optional>
#include <string>

union SDL_Event;

namespace engine {

class Animation;
class AudioSystem;
class Engine;
class EventSystem;
class NavSystem;
class PhysicsWorld;
class PreferenceFlushModule;
class Renderer;
class RenderSystem;
class SceneManager;
class GameControllers;
class SensorDevices;
class Window;

struct RuntimeOptions {
    // No window, no GL, no sound device: the audio output is Null unless `audio` says otherwise.
    bool headless = true;
    // Windowed runs: the open window (the interface's screen follows its size) and the renderer
    // the render system draws with. Both must outlive the engine.
    Window* window = nullptr;
    Renderer* renderer = nullptr;
    // The sound output; by default Null headless and the real device with a window.
    std::optional<AudioMode> audio;
    // Windowed runs: a file of extra controller mappings, read when it exists.
    std::string controllerMappings;
};

// What Install put into the engine. The engine owns them all: they stay alive until after the
// scene has been destroyed, so components can still talk to them while they go.
struct RuntimeModules {
    PhysicsWorld* physics = nullptr;
    NavSystem* nav = nullptr;
    EventSystem* events = nullptr;
    Animation* animation = nullptr;
    AudioSystem* audio = nullptr;
    RenderSystem* render = nullptr;
    SceneManager* scenes = nullptr;
    PreferenceFlushModule* preferences = nullptr;
    // Windowed runs only.
    SensorDevices* sensors = nullptr;
    GameControllers* controllers = nullptr;
};

// Puts the engine's modules together for the app and for tests: registers every engine type and
// asset loader with the data layer, installs the subsystems in frame order, connects animation
// events to entry points and the render scale to the renderer, then runs the start-up hook.
class Runtime {
public:
    // Registers the engine's component types, records, enums and asset loaders (clips,
    // controllers, materials, meshes, sprites) and the animated properties of the interface.
    // Safe to call more than once; Install calls it.
    static void RegisterEngineTypes();

    // Installs, in the order the frame runs them: navigation, physics, the interface's event system,
    // animation, audio, rendering, the scene manager and the preference flush. Call it once per
    // engine, after the preference store is open and before the first scene is loaded.
    static RuntimeModules Install(Engine& engine, const RuntimeOptions& options = {});

    // Runs at the end of every Install, once the modules are in and before any scene exists
    // (the game activates its services here). The engine knows nothing of what it does; an
    // exception from it is logged and start-up goes on.
    static void SetStartupHook(std::function<void()> hook);

    // Windowed runs, before the window opens: platform input settings (touches and the mouse as
    // separate streams).
    static void PrepareWindow();
    // Windowed runs: one window event for the engine. Resizes reach the window and the
    // interface's screen size; controllers coming and going reach the gyroscopes; input goes to
    // the event system.
    static void HandleSdlEvent(const SDL_Event& event);
    // The window's size changed without an event saying so (read from the display server after a
    // full-screen switch): the interface's screen follows, as after a resize.
    static void WindowResized();
};

}  // namespace engine
