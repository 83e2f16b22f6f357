#pragma once

#include "engine/render/renderer.h"

namespace engine {

class GlyphAtlas;

// The GPU copy of a glyph atlas. One per atlas, shared by everything that draws with it (the
// interface and the 3D text), because the atlas has a single dirty flag: two copies syncing on
// their own would each miss the glyphs the other uploaded.
class GlyphAtlasTexture {
public:
    // The renderer and the atlas must outlive it; it gives its texture back on the way out.
    GlyphAtlasTexture(Renderer& renderer, GlyphAtlas& atlas);
    ~GlyphAtlasTexture();
    GlyphAtlasTexture(const GlyphAtlasTexture&) = delete;
    GlyphAtlasTexture& operator=(const GlyphAtlasTexture&) = delete;

    // Uploads what changed since the last call; a grown atlas becomes a new texture (so call
    // this after laying text out, before drawing it). Returns the texture.
    TextureHandle Sync();
    // As last synced (invalid before the first Sync).
    [[nodiscard]] TextureHandle texture() const { return _texture; }

private:
    Renderer& _renderer;
    GlyphAtlas& _atlas;
    TextureHandle _texture;
    int _width = 0;
    int _height = 0;
};

}  // namespace engine
