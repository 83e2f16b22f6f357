#pragma once

#include "engine/render/renderer.h"
#include "engine/ui_draw/glyph_atlas_texture.h"
#include "engine/ui_draw/sprite_textures.h"
#include "engine/ui_draw/text_mesh_renderer.h"
#include "engine/ui_draw/ui_draw_list.h"

namespace engine {

class FontFamily;
class RenderSystem;
class Window;

// Draws the user interface over the scene: builds the frame's quads (UiDrawList), brings the
// glyph atlas texture up to date and issues one DrawQuads2D per texture run. Call Draw from
// the render system's overlay, after BeginOverlay. It also owns the scene's 3D text drawer
// (TextMeshRenderer), so the interface and the text share one atlas texture, and the GPU copies
// of the sprites: the draw list's spriteSource resolves names through them (sprites/<name>.png
// under the content folders) unless it is replaced.
class UiRenderer {
public:
    // The renderer and the fonts must outlive it (it gives its atlas texture back on the way out).
    UiRenderer(Renderer& renderer, FontFamily& fonts);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Lays the interface out on a screen of this many pixels (the window's drawable size) and
    // draws it.
    void Draw(int screenWidth, int screenHeight);
    // Draws at the screen size already set (tests that size the screen themselves).
    void Draw();

    // Sets the render system's overlay to draw the interface on the window, following its size,
    // and installs the 3D text drawer. Both hooks are emptied again when this renderer goes, so
    // nothing calls a dead one.
    void Install(RenderSystem& system, const Window& window);

    [[nodiscard]] UiDrawList& drawList() { return _list; }
    [[nodiscard]] const UiDrawStats& stats() const { return _list.stats(); }
    // The atlas texture as last uploaded (tests look at it; others have no use for it).
    [[nodiscard]] TextureHandle atlasTexture() const { return _atlas.texture(); }
    // The scene's 3D text, drawn with the same fonts and atlas texture.
    [[nodiscard]] TextMeshRenderer& textMeshes() { return _textMeshes; }
    // The sprites drawn so far, with their textures.
    [[nodiscard]] SpriteTextures& sprites() { return _sprites; }

private:
    Renderer& _renderer;
    GlyphAtlasTexture _atlas;
    SpriteTextures _sprites;
    UiDrawList _list;
    TextMeshRenderer _textMeshes;
    RenderSystem* _installedIn = nullptr;
};

}  // namespace engine
