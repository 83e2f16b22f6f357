#include "engine/ui_draw/ui_renderer.h"

#include "engine/render/render_system.h"
#include "engine/render/window.h"
#include "engine/text/font_family.h"
#include "engine/ui/screen.h"

#include <span>

namespace engine {

UiRenderer::UiRenderer(Renderer& renderer, FontFamily& fonts) : _renderer(renderer), _list(fonts) {}

UiRenderer::~UiRenderer() {
    if (_installedIn) _installedIn->overlay = nullptr;
    _renderer.DestroyTexture(_atlasTexture);
}

void UiRenderer::Draw(int screenWidth, int screenHeight) {
    // No-op unless the window changed size; then every cached rectangle is recomputed.
    Screen::SetSize(screenWidth, screenHeight);
    Draw();
}

void UiRenderer::Draw() {
    _list.Build();
    if (_list.vertices().empty()) return;
    // After the build: laying labels out is what adds glyphs to the atlas.
    SyncAtlas();
    const std::vector<Vertex2D>& vertices = _list.vertices();
    for (const UiBatch& batch : _list.batches()) {
        _renderer.DrawQuads2D(std::span<const Vertex2D>(vertices.data() + batch.firstVertex, batch.vertexCount),
                              batch.atlas ? _atlasTexture : batch.texture);
    }
}

void UiRenderer::Install(RenderSystem& system, const Window& window) {
    system.overlay = [this, &window](Renderer&) { Draw(window.width(), window.height()); };
    _installedIn = &system;
}

void UiRenderer::SyncAtlas() {
    GlyphAtlas& atlas = _list.fonts().atlas();
    if (!_atlasTexture.valid() || atlas.width() != _atlasWidth || atlas.height() != _atlasHeight) {
        // A grown atlas is a new texture of the new size; the old one has nothing to keep.
        _renderer.DestroyTexture(_atlasTexture);
        _atlasTexture = _renderer.CreateTexture(atlas.width(), atlas.height(), 1, atlas.pixels().data());
        _atlasWidth = atlas.width();
        _atlasHeight = atlas.height();
    } else if (atlas.dirty()) {
        _renderer.UpdateTexture(_atlasTexture, 0, 0, atlas.width(), atlas.height(), atlas.pixels().data());
    }
    atlas.ClearDirty();
}

}  // namespace engine
