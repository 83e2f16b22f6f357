#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A rectangle of atlas pixels; x and y are the top-left corner, rows run downwards.
struct AtlasRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Texture coordinates of an AtlasRect: (u0, v0) is its top-left, v grows with the row.
struct UvRect {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 0.0f;
    float v1 = 0.0f;
};

// One single-channel (coverage) image that glyph bitmaps are packed into, shelf by shelf. When
// it is full it doubles its height, keeping every placed pixel where it was, so pixel rects stay
// valid; only their texture coordinates change, which generation() announces.
class GlyphAtlas {
public:
    // [Limit: width, height >= 16; maxHeight >= height]
    explicit GlyphAtlas(int width = 1024, int height = 1024, int maxHeight = 8192);

    // Reserves room for a width x height bitmap (plus a gap against sampling bleed). Returns an
    // empty rect and logs an error when even the largest atlas cannot hold it.
    [[nodiscard]] AtlasRect Allocate(int width, int height);

    // Copies a bitmap of rect's size (rows of sourceStride bytes) into rect; marks the atlas dirty.
    void Write(const AtlasRect& rect, const std::uint8_t* source, int sourceStride);

    [[nodiscard]] UvRect Uv(const AtlasRect& rect) const;

    [[nodiscard]] int width() const { return _width; }
    [[nodiscard]] int height() const { return _height; }
    // Row-major, width() bytes per row, 0 = empty, 255 = fully covered.
    [[nodiscard]] const std::vector<std::uint8_t>& pixels() const { return _pixels; }
    // [Limit: 0 <= x < width(), 0 <= y < height()]
    [[nodiscard]] std::uint8_t Pixel(int x, int y) const { return _pixels[y * _width + x]; }

    // Set whenever pixels change; the renderer uploads the image and calls ClearDirty().
    [[nodiscard]] bool dirty() const { return _dirty; }
    void ClearDirty() { _dirty = false; }

    // Bumped each time the image grows: texture coordinates computed before then are stale.
    [[nodiscard]] std::uint32_t generation() const { return _generation; }

    // Writes the image as a greyscale PNG, for looking at it while debugging. Returns false and
    // logs when the file cannot be written.
    bool SavePng(const std::string& path) const;

private:
    void Grow();

    int _width;
    int _height;
    int _maxHeight;
    std::vector<std::uint8_t> _pixels;
    int _shelfX = 0;
    int _shelfY = 0;
    int _shelfHeight = 0;
    bool _dirty = true;
    std::uint32_t _generation = 0;
};

}  // namespace engine
