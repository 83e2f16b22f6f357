#pragma once

#include "engine/render/renderer.h"
#include "engine/ui_draw/text_mesh_list.h"

namespace engine {

class FontFamily;
class GlyphAtlasTexture;

// Draws the scene's 3D text: builds the TextMeshList, brings the shared glyph atlas texture up
// to date and submits one batch of world quads per mesh, which the renderer draws after the
// scene's surfaces, hidden by what stands in front. The UiRenderer owns one and installs it
// with the interface; it can also stand alone.
class TextMeshRenderer {
public:
    // renderer, fonts and atlas (the GPU copy of fonts' atlas) must outlive it.
    TextMeshRenderer(Renderer& renderer, FontFamily& fonts, GlyphAtlasTexture& atlas);
    ~TextMeshRenderer();
    TextMeshRenderer(const TextMeshRenderer&) = delete;
    TextMeshRenderer& operator=(const TextMeshRenderer&) = delete;

    // Queues this frame's text; call between Renderer::BeginFrame and Render.
    void Submit();
    // Has the renderer call Submit at the start of every frame (Renderer::onBeginFrame), so
    // the text follows its objects and its settings the same frame. Undone when this goes.
    void Install();

    [[nodiscard]] TextMeshList& list() { return _list; }
    [[nodiscard]] const TextMeshStats& stats() const { return _list.stats(); }

private:
    Renderer& _renderer;
    GlyphAtlasTexture& _atlas;
    TextMeshList _list;
    bool _installed = false;
};

}  // namespace engine
