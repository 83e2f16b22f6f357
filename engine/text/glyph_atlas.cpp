#include "engine/text/glyph_atlas.h"

#include "engine/core/log.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Empty pixels kept between bitmaps so bilinear sampling at a glyph's edge reads nothing of its
// neighbour, even when the text is drawn larger than it was rasterised.
constexpr int kGap = 2;

}  // namespace

GlyphAtlas::GlyphAtlas(int width, int height, int maxHeight)
    : _width(std::max(width, 16)),
      _height(std::max(height, 16)),
      _maxHeight(std::max(maxHeight, _height)),
      _pixels(static_cast<std::size_t>(_width) * _height, 0),
      _shelfX(kGap),
      _shelfY(kGap) {}

AtlasRect GlyphAtlas::Allocate(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    if (width + 2 * kGap > _width) {
        Log::Error("glyph of {}x{} px is wider than the {} px atlas", width, height, _width);
        return {};
    }
    if (_shelfX + width + kGap > _width) {
        _shelfY += _shelfHeight + kGap;
        _shelfX = kGap;
        _shelfHeight = 0;
    }
    while (_shelfY + height + kGap > _height) {
        if (_height * 2 > _maxHeight) {
            Log::Error("glyph atlas is full at {}x{} px", _width, _height);
            return {};
        }
        Grow();
    }
    const AtlasRect rect{_shelfX, _shelfY, width, height};
    _shelfX += width + kGap;
    _shelfHeight = std::max(_shelfHeight, height);
    return rect;
}

void GlyphAtlas::Write(const AtlasRect& rect, const std::uint8_t* source, int sourceStride) {
    for (int row = 0; row < rect.height; ++row) {
        std::memcpy(&_pixels[static_cast<std::size_t>(rect.y + row) * _width + rect.x],
                    source + static_cast<std::size_t>(row) * sourceStride, rect.width);
    }
    _dirty = true;
}

UvRect GlyphAtlas::Uv(const AtlasRect& rect) const {
    const float w = static_cast<float>(_width);
    const float h = static_cast<float>(_height);
    return UvRect{rect.x / w, rect.y / h, (rect.x + rect.width) / w, (rect.y + rect.height) / h};
}

void GlyphAtlas::Grow() {
    // Rows are contiguous, so doubling the height keeps each pixel at its offset: only the new
    // half needs filling.
    _height *= 2;
    _pixels.resize(static_cast<std::size_t>(_width) * _height, 0);
    _dirty = true;
    ++_generation;
}

bool GlyphAtlas::SavePng(const std::string& path) const {
    if (stbi_write_png(path.c_str(), _width, _height, 1, _pixels.data(), _width) == 0) {
        Log::Error("cannot write the glyph atlas to {}", path);
        return false;
    }
    return true;
}

}  // namespace engine
