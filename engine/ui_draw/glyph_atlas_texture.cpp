#include "engine/ui_draw/glyph_atlas_texture.h"

#include "engine/text/glyph_atlas.h"

namespace engine {

GlyphAtlasTexture::GlyphAtlasTexture(Renderer& renderer, GlyphAtlas& atlas)
    : _renderer(renderer), _atlas(atlas) {}

GlyphAtlasTexture::~GlyphAtlasTexture() { _renderer.DestroyTexture(_texture); }

TextureHandle GlyphAtlasTexture::Sync() {
    if (!_texture.valid() || _atlas.width() != _width || _atlas.height() != _height) {
        // A grown atlas is a new texture of the new size; the old one has nothing to keep.
        _renderer.DestroyTexture(_texture);
        _texture = _renderer.CreateTexture(_atlas.width(), _atlas.height(), 1, _atlas.pixels().data());
        _width = _atlas.width();
        _height = _atlas.height();
    } else if (_atlas.dirty()) {
        _renderer.UpdateTexture(_texture, 0, 0, _atlas.width(), _atlas.height(), _atlas.pixels().data());
    }
    _atlas.ClearDirty();
    return _texture;
}

}  // namespace engine
