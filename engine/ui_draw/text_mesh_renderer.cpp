/*
 * Feeds the scene's 3D text to the renderer once per frame: Submit rebuilds the list, syncs the
 * atlas and queues each batch with its own model transform.
 */
#include "engine/ui_draw/text_mesh_renderer.h"

#include "engine/ui_draw/glyph_atlas_texture.h"

namespace engine {

TextMeshRenderer::TextMeshRenderer(Renderer& renderer, FontFamily& fonts, GlyphAtlasTexture& atlas)
    : _renderer(renderer), _atlas(atlas), _list(fonts) {}

TextMeshRenderer::~TextMeshRenderer() {
    // The hook captures this, so it must not outlive the object; an instance never installed
    // leaves the hook alone.
    if (_installed) _renderer.onBeginFrame = nullptr;
}

void TextMeshRenderer::Submit() {
    _list.Build();
    if (_list.batches().empty()) return;
    // After the build: laying text out is what adds glyphs to the atlas.
    const TextureHandle texture = _atlas.Sync();
    for (const TextMeshBatch& batch : _list.batches()) {
        _renderer.SubmitWorldQuads(batch.vertices, texture, batch.model);
    }
}

void TextMeshRenderer::Install() {
    _renderer.onBeginFrame = [this](Renderer&) { Submit(); };
    _installed = true;
}

}  // namespace engine
