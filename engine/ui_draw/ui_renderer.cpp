/*
 * Draws one frame of interface in a fixed order: refresh the sprites, build the quads, sync the
 * atlas, then issue each batch in list order. While building, the draw list calls back into the
 * sprite store for textures. The 3D text drawer borrows the same atlas texture, so that member has
 * to be constructed first.
 */
#include "engine/ui_draw/ui_renderer.h"

#include "engine/render/render_system.h"
#include "engine/render/window.h"
#include "engine/text/font_family.h"
#include "engine/ui/screen.h"

#include <span>

namespace engine {

UiRenderer::UiRenderer(Renderer& renderer, FontFamily& fonts)
    : _renderer(renderer), _atlas(renderer, fonts.atlas()), _sprites(renderer), _list(fonts),
      _textMeshes(renderer, fonts, _atlas) {
    _list.spriteSource = [this](const std::string& sprite) { return _sprites.Resolve(sprite); };
}

UiRenderer::~UiRenderer() {
    // The overlay captures this, so it is emptied before the members it draws with are destroyed.
    if (_installedIn) _installedIn->overlay = nullptr;
}

void UiRenderer::Draw(int screenWidth, int screenHeight) {
    // No-op unless the window changed size; then every cached rectangle is recomputed.
    Screen::SetSize(screenWidth, screenHeight);
    Draw();
}

void UiRenderer::Draw() {
    _sprites.Refresh();
    _list.Build();
    if (_list.vertices().empty()) return;
    // After the build: laying labels out is what adds glyphs to the atlas.
    const TextureHandle atlas = _atlas.Sync();
    const std::vector<Vertex2D>& vertices = _list.vertices();
    for (const UiBatch& batch : _list.batches()) {
        _renderer.DrawQuads2D(std::span<const Vertex2D>(vertices.data() + batch.firstVertex, batch.vertexCount),
                              batch.atlas ? atlas : batch.texture);
    }
}

void UiRenderer::Install(RenderSystem& system, const Window& window) {
    // The window is captured by reference and asked for its size at every draw, so it must live as
    // long as the hook.
    system.overlay = [this, &window](Renderer&) { Draw(window.width(), window.height()); };
    _installedIn = &system;
    _textMeshes.Install();
}

}  // namespace engine
