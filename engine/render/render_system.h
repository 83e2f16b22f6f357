#pragma once

#include "engine/core/engine_module.h"
#include "engine/core/ref.h"
#include "engine/render/frustum.h"
#include "engine/render/renderer.h"

#include <functional>
#include <vector>

namespace engine {

class Camera;
class Component;
class Engine;
class GameObject;
class MeshRenderer;

// The frame's render step as an engine module: finds what each active camera sees, tells
// renderers that came into view, and (with a renderer) draws the cameras in depth order, the
// particles and then the overlay. Without a renderer (headless) it still does everything but
// the drawing, so visibility and its events behave the same with and without a window.
class RenderSystem final : public EngineModule {
public:
    // Adds a render system to the engine, which owns it. renderer: null for a headless run; it
    // must outlive the engine.
    static RenderSystem* Install(Engine& engine, Renderer* renderer = nullptr);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    [[nodiscard]] Renderer* renderer() const { return _renderer; }

    // Scene resolution relative to the window, applied clamped to 0.1..1.
    void SetRenderScale(float scale);
    [[nodiscard]] float renderScale() const { return _renderScale; }

    // How much the picture costs, 0 (low) to 2 (high): the sun's shadows and their map's size,
    // the grass and the effects' particles.
    // It changes only what is drawn, never what happens. Clamped; applied to the renderer.
    static constexpr int kQualityLow = 0, kQualityMedium = 1, kQualityHigh = 2;
    void SetQuality(int level);
    [[nodiscard]] int quality() const { return _quality; }
    [[nodiscard]] static ShadowSettings ShadowsAt(int level);
    // The share of a grass field's tufts drawn at a level.
    [[nodiscard]] static float GrassShareAt(int level);
    // The share of the effects' particles shown at a level (ParticleEffect::SetDetail).
    [[nodiscard]] static float EffectShareAt(int level);

    // Screen size used for the cameras' aspect when there is no window (16:9 by default).
    void SetScreenSize(int width, int height);
    [[nodiscard]] int screenWidth() const;
    [[nodiscard]] int screenHeight() const;

    // Lighting, fog and sky used while no Light component is active.
    Environment defaultEnvironment;

    // Drawn after the scene at full resolution (the user interface).
    std::function<void(Renderer&)> overlay;

    // A picture from elsewhere (the battlefield from a lookout, for the documentation): while
    // set, this camera alone draws the scene, enabled or not, and the overlay is left out.
    // Nothing that happens changes; only what becomes visible follows this camera's view.
    void SetPictureCamera(Camera* camera);

    // Off: one draw call per object (benchmarks compare the two).
    void SetInstancing(bool enabled);

    // Off: the frames that follow are not drawn (visibility and its events go on as headless), so
    // a slow renderer can show one frame in several of a run that advances by a fixed step.
    void set_drawing(bool drawing) { _drawing = drawing; }
    [[nodiscard]] bool drawing() const { return _drawing; }

    void OnRender() override;

private:
    explicit RenderSystem(Renderer* renderer);
    void Draw();
    void NotifyBecameVisible(GameObject* object);

    Renderer* _renderer;
    bool _drawing = true;
    float _renderScale = 1.0f;
    int _quality = kQualityHigh;
    int _screenWidth = 1280;
    int _screenHeight = 720;
    // Reused every frame so a frame allocates nothing once the scene has settled.
    struct CameraEntry {
        class Camera* camera;
        float depth;
    };
    std::vector<CameraEntry> _cameras;
    std::vector<Frustum> _frustums;
    std::vector<Ref<MeshRenderer>> _becameVisible;
    Ref<Camera> _picture;
    std::vector<Ref<Component>> _handlers;
};

}  // namespace engine
