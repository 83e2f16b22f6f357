#include "engine/runtime/runtime.h"
#include <SDL.h>

#include "engine/anim/anim_registration.h"
#include "engine/anim/animation.h"
#include "engine/audio/audio_registration.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/entry_calls.h"
#include "engine/data/registry.h"
#include "engine/data/scene_manager.h"
#include "engine/nav/nav_registration.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics_registration.h"
#include "engine/platform/display_density.h"
#include "engine/platform/render_scale.h"
#include "engine/render/camera.h"
#include "engine/render/render_registration.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/render/window.h"
#include "engine/runtime/interstitial_ad_unit.h"
#include "engine/runtime/runtime_parts.h"
#include "engine/runtime/scene_calls.h"
#include "engine/ui/event_system.h"
#include "engine/ui/screen.h"
#include "engine/ui/game_controllers.h"
#include "engine/ui/sensor_devices.h"
#include "engine/ui/ui_registration.h"

#include <exception>
#include <memory>
#include <utility>

namespace engine {
namespace {

std::function<void()>& StartupHook() {
    static std::function<void()> hook;
    return hook;
}

// The last module of an installed runtime: it knows the window and, being destroyed first,
// unplugs what points into the other modules before they go.
class RuntimeLink final : public EngineModule {
public:
    // The lambda keeps a bare render pointer, which is why the destructor must clear the target
    // while the render system still exists.
    RuntimeLink(Window* window, RenderSystem* render) : _window(window) {
        if (window && render) {
            RenderScale::SetTarget([render](float scale) { render->SetRenderScale(scale); });
            _scaleTarget = true;
        }
    }
    ~RuntimeLink() override {
        // A link that set no target leaves the current one alone, so a headless engine going away
        // does not unplug a windowed one's.
        if (_scaleTarget) RenderScale::SetTarget({});
    }
    RuntimeLink(const RuntimeLink&) = delete;
    RuntimeLink& operator=(const RuntimeLink&) = delete;

    [[nodiscard]] Window* window() const { return _window; }

private:
    Window* _window;
    bool _scaleTarget = false;
};

void CallAnimationEvent(GameObject& target, const std::string& function, const std::optional<std::string>& argument) {
    CallEntryPoint(target, function, argument);
}

}  // namespace

void Runtime::RegisterEngineTypes() {
    RegisterUiTypes();
    RegisterPhysicsTypes();
    RegisterNavTypes();
    RegisterAudioTypes();
    RegisterAnimationTypes();
    RegisterRenderTypes();
    (void)ReflectionOf<SceneCalls>();
    (void)ReflectionOf<InterstitialAdUnit>();
    // What one layer adds to another's types, once.
    static const bool joined = [] {
        // RegisterMeshColliderMesh appends to MeshCollider's field list, so a second run would add
        // sharedMesh twice; the static's initialiser prevents that when Install runs again. This
        // block also has to stay below RegisterPhysicsTypes.
        runtime_detail::RegisterUiAnimatedProperties();
        runtime_detail::RegisterMeshColliderMesh();
        // The interface draws sprites; the renderer's own types know nothing of them.
        RegisterSpriteAsset();
        return true;
    }();
    (void)joined;
}

RuntimeModules Runtime::Install(Engine& engine, const RuntimeOptions& options) {
    RegisterEngineTypes();

    RuntimeModules m;
    // Navigation goes ahead of the physics so agents hold their bodies before the world steps.
    m.nav = NavSystem::Install(engine);
    m.physics = runtime_detail::InstallPhysics(engine);
    m.events = EventSystem::Install(engine);
    m.animation = Animation::Install(engine);
    Animation::SetEventCaller(&CallAnimationEvent);
    const AudioMode audio = options.audio.value_or(options.headless ? AudioMode::Null : AudioMode::Default);
    m.audio = AudioSystem::Install(engine, audio);
    // Without a listener of its own, the scene is heard from the drawing camera.
    m.audio->SetListenerFallback([]() -> const Transform* {
        const Camera* c = Camera::main();
        return c ? c->transform() : nullptr;
    });
    Renderer* renderer = options.headless ? nullptr : options.renderer;
    m.render = RenderSystem::Install(engine, renderer);
    m.scenes = SceneManager::Install(engine);
    m.preferences = PreferenceFlushModule::Install(engine);
    Window* window = options.headless ? nullptr : options.window;
    // Gyroscopes belong to the device in the player's hands, which a headless run has not.
    if (window) m.sensors = SensorDevices::Install(engine);
    // So are its controllers; their input goes through the event system like the rest.
    if (window) m.controllers = GameControllers::Install(engine, options.controllerMappings);
    engine.AddModule(std::make_unique<RuntimeLink>(window, renderer ? m.render : nullptr));
    if (window) {
        Screen::SetSize(window->width(), window->height());
        Screen::SetDensity(DisplayDensity(window->pixelRatio(), window->displayDpi()));
    }

    if (const std::function<void()>& hook = StartupHook()) {
        try {
            hook();
        } catch (const std::exception& e) {
            Log::Error("the start-up hook threw: {}", e.what());
        }
    }
    return m;
}

// Replaces any earlier hook; engines already installed are not affected.
void Runtime::SetStartupHook(std::function<void()> hook) { StartupHook() = std::move(hook); }

void Runtime::PrepareWindow() { EventSystem::ConfigurePlatformHints(); }

void Runtime::WindowResized() {
    RuntimeLink* link = Engine::CurrentModule<RuntimeLink>();
    if (!link || !link->window()) return;
    // The interface's screen size is input like any other (a replay keeps the recorded one).
    if (EventSystem* events = EventSystem::Current()) events->ScreenResized(link->window()->width(), link->window()->height());
    else Screen::SetSize(link->window()->width(), link->window()->height());
    // A window moved onto another display may have another density (input too: a replay keeps
    // the recorded one).
    const float density = DisplayDensity(link->window()->pixelRatio(), link->window()->displayDpi());
    if (EventSystem* events = EventSystem::Current()) {
        if (density != Screen::density()) events->ScreenDensityChanged(density);
    } else {
        Screen::SetDensity(density);
    }
}

void Runtime::HandleSdlEvent(const SDL_Event& event) {
    EventSystem* events = EventSystem::Current();
    if (RuntimeLink* link = Engine::CurrentModule<RuntimeLink>(); link && link->window()) {
        if (link->window()->HandleWindowEvent(event) &&
            (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED))
            WindowResized();
    }
    if (SensorDevices* sensors = SensorDevices::Current()) sensors->HandleSdlEvent(event);
    if (GameControllers* pads = GameControllers::Current()) pads->HandleSdlEvent(event);
    if (events) events->HandleSdlEvent(event);
}

}  // namespace engine
