#include "icon.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Colour {
    float r, g, b, a;
};

// Coverage of a shape whose signed distance (negative inside) is d pixels from a pixel centre.
float Cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

float RoundedBox(float x, float y, float half, float radius) {
    const float dx = std::fabs(x) - (half - radius);
    const float dy = std::fabs(y) - (half - radius);
    return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f) - radius;
}

float Bar(float x, float y, float halfW, float halfH) {
    const float dx = std::fabs(x) - halfW;
    const float dy = std::fabs(y) - halfH;
    return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f);
}

// Paints `over` on `under` by coverage c (straight alpha).
Colour Over(Colour under, Colour over, float c) {
    const float a = over.a * c;
    const float outA = a + under.a * (1.0f - a);
    if (outA <= 0.0f) return {0, 0, 0, 0};
    auto mix = [&](float o, float u) { return (o * a + u * under.a * (1.0f - a)) / outA; };
    return {mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b), outA};
}

// One pixel: x, y from the centre in units of the icon's half size (so -1..1), px the size of a
// pixel in those units (edges stay one pixel soft at every size).
Colour Pixel(float x, float y, float px) {
    const auto cover = [px](float d) { return Cover(d / px); };
    Colour c{0, 0, 0, 0};
    // The tile: darker at the bottom, like ground under a sky.
    const float shade = 0.5f + 0.5f * y;
    c = Over(c, {0.16f + 0.08f * shade, 0.24f + 0.10f * shade, 0.14f + 0.05f * shade, 1.0f},
             cover(RoundedBox(x, y, 0.94f, 0.22f)));
    // The sight's ring and its four arms, white with a dark rim so they read at 16 pixels.
    const float r = std::hypot(x, y);
    float sight = std::fabs(r - 0.56f) - 0.055f;
    sight = std::min(sight, Bar(x, y - 0.52f, 0.05f, 0.24f));
    sight = std::min(sight, Bar(x, y + 0.52f, 0.05f, 0.24f));
    sight = std::min(sight, Bar(x - 0.52f, y, 0.24f, 0.05f));
    sight = std::min(sight, Bar(x + 0.52f, y, 0.24f, 0.05f));
    c = Over(c, {0.05f, 0.08f, 0.05f, 0.8f}, cover(sight - std::max(0.04f, px)));
    c = Over(c, {0.96f, 0.96f, 0.92f, 1.0f}, cover(sight));
    // The target's mark in the middle: an orange dot.
    c = Over(c, {0.98f, 0.55f, 0.12f, 1.0f}, cover(r - std::max(0.12f, 1.5f * px)));
    return c;
}

}  // namespace

bool WriteIcon(const std::filesystem::path& path, int size) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
    const float half = size * 0.5f;
    const float px = 1.0f / half;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Rows go down in the picture; the painter's y goes up.
            const Colour c = Pixel((x + 0.5f - half) * px, (half - y - 0.5f) * px, px);
            std::uint8_t* out = rgba.data() + (static_cast<std::size_t>(y) * size + x) * 4;
            out[0] = static_cast<std::uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255.0f));
            out[1] = static_cast<std::uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255.0f));
            out[2] = static_cast<std::uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255.0f));
            out[3] = static_cast<std::uint8_t>(std::lround(std::clamp(c.a, 0.0f, 1.0f) * 255.0f));
        }
    }
    if (stbi_write_png(path.c_str(), size, size, 4, rgba.data(), size * 4) == 0) {
        std::fprintf(stderr, "spritegen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}
