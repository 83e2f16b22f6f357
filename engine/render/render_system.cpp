#include "engine/render/render_system.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/guard.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/grass_field.h"
#include "engine/render/frustum.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace detail {
ActiveRegistry<Camera>& Cameras() {
    static ActiveRegistry<Camera> list;
    return list;
}
ActiveRegistry<MeshRenderer>& MeshRenderers() {
    static ActiveRegistry<MeshRenderer> list;
    return list;
}
ActiveRegistry<ParticleEffect>& ParticleEffects() {
    static ActiveRegistry<ParticleEffect> list;
    return list;
}
ActiveRegistry<Light>& Lights() {
    static ActiveRegistry<Light> list;
    return list;
}
ActiveRegistry<GrassField>& GrassFields() {
    static ActiveRegistry<GrassField> list;
    return list;
}
}  // namespace detail

namespace {

// What a renderer without materials draws with.
const Material& FallbackMaterial() {
    static const Material material({1, 1, 1, 1}, MaterialMode::Lit, "Default");
    return material;
}

}  // namespace

// The constructor is private, which std::make_unique cannot reach, hence the plain new. The
// returned pointer does not own the system.
RenderSystem* RenderSystem::Install(Engine& engine, Renderer* renderer) {
    return engine.AddModule(std::unique_ptr<RenderSystem>(new RenderSystem(renderer)));
}

// Starts from the renderer's present scale and environment, so installing the system does not
// change either.
RenderSystem::RenderSystem(Renderer* renderer) : _renderer(renderer) {
    if (_renderer) {
        _renderScale = _renderer->render_scale();
        defaultEnvironment = _renderer->environment();
    }
}

// The effect detail is shared by every effect; a render system gone leaves the full detail.
RenderSystem::~RenderSystem() {
    ParticleEffect::SetDetail(1.0f);
    ParticleEffect::ClearRemnants();
}

void RenderSystem::SetRenderScale(float scale) {
    // Clamped here too, so that renderScale() reports a usable value in a headless run. NaN and
    // infinity become 1.
    _renderScale = std::isfinite(scale) ? std::clamp(scale, 0.1f, 1.0f) : 1.0f;
    if (_renderer) _renderer->set_render_scale(_renderScale);
}

ShadowSettings RenderSystem::ShadowsAt(int level) {
    switch (std::clamp(level, kQualityLow, kQualityHigh)) {
        case kQualityLow: return {0, 0.0f};
        case kQualityMedium: return {1024, 35.0f};
        default: return {2048, 45.0f};
    }
}

float RenderSystem::EffectShareAt(int level) {
    switch (std::clamp(level, kQualityLow, kQualityHigh)) {
        case kQualityLow: return 0.4f;
        case kQualityMedium: return 0.7f;
        default: return 1.0f;
    }
}

float RenderSystem::GrassShareAt(int level) {
    switch (std::clamp(level, kQualityLow, kQualityHigh)) {
        case kQualityLow: return 0.35f;
        case kQualityMedium: return 0.65f;
        default: return 1.0f;
    }
}

void RenderSystem::SetQuality(int level) {
    _quality = std::clamp(level, kQualityLow, kQualityHigh);
    if (_renderer) _renderer->set_shadows(ShadowsAt(_quality));
    ParticleEffect::SetDetail(EffectShareAt(_quality));
}

void RenderSystem::SetInstancing(bool enabled) {
    if (_renderer) _renderer->set_instancing(enabled);
}

void RenderSystem::SetScreenSize(int width, int height) {
    _screenWidth = std::max(width, 1);
    _screenHeight = std::max(height, 1);
}

// The renderer's scene size takes precedence over SetScreenSize. At least 1 comes back, so an
// aspect ratio can be computed from it.
int RenderSystem::screenWidth() const { return _renderer ? std::max(_renderer->scene_width(), 1) : _screenWidth; }
int RenderSystem::screenHeight() const { return _renderer ? std::max(_renderer->scene_height(), 1) : _screenHeight; }

void RenderSystem::OnRender() {
    // Not drawing, the frame is what a headless one is; the cameras keep the window's aspect.
    Renderer* const renderer = _drawing ? _renderer : nullptr;
    if (renderer) renderer->BeginFrame();
    const int width = screenWidth(), height = screenHeight();

    // Drawing cameras, lowest depth first (insertion sort: there are only ever a few, and it
    // keeps equal depths in list order without the buffer a stable sort would allocate).
    _cameras.clear();
    const auto& cameras = detail::Cameras();
    Camera* picture = _picture.get();
    const bool pictured = picture && !picture->destroyed();
    if (pictured) _cameras.push_back({picture, picture->depth});
    for (std::size_t i = 0; i < cameras.size() && !pictured; ++i) {
        Camera* c = cameras[i];
        if (c->destroyed() || !c->isActiveAndEnabled()) continue;
        _cameras.push_back({c, c->depth});
        for (std::size_t k = _cameras.size() - 1; k > 0 && _cameras[k - 1].depth > _cameras[k].depth; --k) {
            std::swap(_cameras[k - 1], _cameras[k]);
        }
    }
    _frustums.clear();
    for (const CameraEntry& entry : _cameras) {
        const CameraView view = entry.camera->view();
        _frustums.emplace_back(view.projection(entry.camera->aspectFor(width, height)) * view.view());
    }

    _becameVisible.clear();
    const auto& renderers = detail::MeshRenderers();
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        MeshRenderer* r = renderers[i];
        if (r->destroyed() || !r->mesh) {
            r->_visible = false;
            continue;
        }
        const Mat4 model = r->localToWorldMatrix();
        const Aabb world = TransformBounds(r->mesh->bounds(), model);
        bool visible = false;
        for (const Frustum& f : _frustums) {
            if (f.Intersects(world)) {
                visible = true;
                break;
            }
        }
        if (visible && !r->_visible) _becameVisible.emplace_back(r);
        r->_visible = visible;
        // Out of every camera's view it would be culled anyway; skip the queue.
        if (!renderer || !visible) continue;
        const MeshHandle handle = r->mesh->Upload(*renderer);
        if (r->materials.empty()) {
            renderer->Submit(handle, FallbackMaterial().Resolve(*renderer), model);
        }
        for (const auto& material : r->materials) {
            renderer->Submit(handle, (material ? *material : FallbackMaterial()).Resolve(*renderer), model);
        }
    }

    // Left-over smoke ages in frames that are not drawn as well, as the effects themselves do.
    if (renderer) {
        Draw();
    } else {
        ParticleEffect::StepRemnants(Time::deltaTime(), nullptr);
    }

    // Events go out once the frame's picture is settled, so a handler that switches objects
    // around changes the next frame, not this one half-drawn.
    for (const Ref<MeshRenderer>& ref : _becameVisible) {
        if (MeshRenderer* r = ref.get(); r && !r->destroyed()) NotifyBecameVisible(r->gameObject());
    }
    _becameVisible.clear();
}

void RenderSystem::SetPictureCamera(Camera* camera) { _picture = Ref<Camera>(camera); }

void RenderSystem::Draw() {
    Renderer& renderer = *_renderer;
    ParticleEffect::StepRemnants(Time::deltaTime(), &renderer);
    const auto& effects = detail::ParticleEffects();
    for (std::size_t i = 0; i < effects.size(); ++i) {
        ParticleEffect* effect = effects[i];
        if (effect->destroyed() || effect->particleCount() == 0) continue;
        const std::span<const Billboard> quads = effect->Billboards();
        if (effect->material) {
            renderer.SubmitBillboards(quads, effect->material->Resolve(renderer).texture, effect->material->mode);
        } else {
            renderer.SubmitBillboards(quads, {}, MaterialMode::Additive);
        }
    }

    // Grass round the first camera drawn (the player's eye, or the seat's), thinner at lower
    // qualities; the tufts go in as instances of one mesh, so a field costs a draw call.
    const auto& fields = detail::GrassFields();
    if (!_cameras.empty()) {
        const Float3 eye = _cameras.front().camera->view().position;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            GrassField* field = fields[i];
            if (field->destroyed() || !field->shown() || !field->mesh) continue;
            const MeshHandle handle = field->mesh->Upload(renderer);
            const DrawMaterial material = (field->material ? *field->material : FallbackMaterial()).Resolve(renderer);
            field->ForEachTuft(eye.x, eye.z, GrassShareAt(_quality),
                               [&](const Mat4& model) { renderer.Submit(handle, material, model); });
        }
    }

    const auto& lights = detail::Lights();
    Light* light = nullptr;
    for (std::size_t i = 0; i < lights.size() && !light; ++i) {
        if (!lights[i]->destroyed()) light = lights[i];
    }
    renderer.environment() = light ? light->environment() : defaultEnvironment;

    for (const CameraEntry& entry : _cameras) renderer.Render(entry.camera->view());
    renderer.BeginOverlay();
    const Camera* picture = _picture.get();
    if (overlay && !(picture && !picture->destroyed())) overlay(renderer);
}

void RenderSystem::NotifyBecameVisible(GameObject* object) {
    // The renderer's object hears it first; then each ancestor in turn, until an object that
    // carries game logic (the behaviour that owns the renderers below it) has been told.
    for (GameObject* o = object; o != nullptr;) {
        // The parent is looked up before the handlers run, since one of them may move or destroy
        // this object.
        Transform* parent = o->transform()->parent();
        const Ref<GameObject> next(parent ? parent->gameObject() : nullptr);
        bool handled = false;
        // Handlers may change the object's components, so the receivers are gathered before the
        // first one is called.
        _handlers.clear();
        for (const auto& c : o->components()) {
            if (c->destroyed()) continue;
            _handlers.emplace_back(c.get());
            if (c->type().gameLogic) handled = true;
        }
        for (const Ref<Component>& ref : _handlers) {
            if (Component* c = ref.get(); c && !c->destroyed()) {
                CallGuarded(c, "OnBecameVisible", [c] { c->OnBecameVisible(); });
            }
        }
        if (handled) break;
        o = next.get();
    }
    _handlers.clear();
}

}  // namespace engine
