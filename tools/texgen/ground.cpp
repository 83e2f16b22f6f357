/*
 * Reads ground designs from JSON and paints each into an RGB picture that tiles. ReadDesigns turns
 * every named entry into a checked GroundDesign, so Draw can work without range checks of its own.
 * Draw lays down soil for every pixel, then blades, then stones, on a canvas whose coordinates
 * wrap. The soil pass also records how strongly the second cover grows at each pixel, and the
 * blade pass uses that to thin out blades. Blades and stones take their numbers from one random
 * stream, so the order and count of draws are part of the result.
 */
#include "ground.h"
#include "noise.h"
#include "read.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace texgen {

namespace {

// Does not clamp t: 0 gives a, 1 gives b, and anything outside runs past them, so callers limit t
// themselves.
Rgb Lerp(const Rgb& a, const Rgb& b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// The picture being drawn, with wrapped blending so strokes across an edge continue opposite.
class Canvas {
public:
    explicit Canvas(int size) : _size(size), _pixels(static_cast<std::size_t>(size) * size) {}
    // The remainder of a negative number is negative in C++, hence the second step: with size 256,
    // x = -3 gives -3, then 253. Any coordinate therefore lands inside the picture.
    Rgb& At(int x, int y) {
        x = ((x % _size) + _size) % _size;
        y = ((y % _size) + _size) % _size;
        return _pixels[static_cast<std::size_t>(y) * _size + x];
    }
    // Mixes into what is already there, so later strokes cover earlier ones. Alpha at or below 0
    // leaves the pixel alone and alpha above 1 counts as 1.
    void Blend(int x, int y, const Rgb& c, float alpha) {
        if (alpha <= 0) return;
        Rgb& p = At(x, y);
        p = Lerp(p, c, std::min(alpha, 1.0f));
    }
    [[nodiscard]] int size() const { return _size; }
    [[nodiscard]] const std::vector<Rgb>& pixels() const { return _pixels; }

private:
    int _size;
    std::vector<Rgb> _pixels;
};

Rgb Colour(const nlohmann::json& d, const std::string& design, const char* key) {
    const auto it = d.find(key);
    if (it == d.end() || !it->is_array() || it->size() != 3)
        throw std::runtime_error(design + ": \"" + key + "\" must be [r, g, b] from 0 to 1");
    float c[3];
    for (std::size_t i = 0; i < 3; ++i) {
        // The range is checked on the double, before the value is narrowed to float.
        if (!(*it)[i].is_number() || !((*it)[i].get<double>() >= 0.0) || !((*it)[i].get<double>() <= 1.0))
            throw std::runtime_error(design + ": \"" + key + "\" must be [r, g, b] from 0 to 1");
        c[i] = (*it)[i].get<float>();
    }
    return {c[0], c[1], c[2]};
}

}  // namespace

std::vector<GroundDesign> ReadDesigns(const std::string& text) {
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("not JSON: ") + e.what());
    }
    // An empty object is refused too, so a run cannot succeed without drawing anything.
    if (!root.is_object() || root.empty()) throw std::runtime_error("an object of named designs is expected");
    std::vector<GroundDesign> designs;
    for (const auto& [name, d] : root.items()) {
        if (!d.is_object()) throw std::runtime_error(name + ": a design is an object");
        GroundDesign g;
        g.name = name;
        g.size = static_cast<int>(Number(d, name, "size", 16, 2048));
        // A power of two shares no bit with the number below it: 256 & 255 is 0, while 300 & 299
        // is 296 and is refused.
        if ((g.size & (g.size - 1)) != 0) throw std::runtime_error(name + ": \"size\" must be a power of two");
        g.seed = static_cast<std::uint32_t>(Number(d, name, "seed", 0, 1000000));
        g.base = Colour(d, name, "base");
        g.dark = Colour(d, name, "dark");
        g.light = Colour(d, name, "light");
        g.grain = Number(d, name, "grain", 0, 1);
        g.patchCells = static_cast<int>(Number(d, name, "patchCells", 1, 64));
        g.patch = Colour(d, name, "patch");
        g.patchCover = Number(d, name, "patchCover", 0, 1);
        g.blade = Colour(d, name, "blade");
        g.blades = static_cast<int>(Number(d, name, "blades", 0, 100000));
        g.bladeLength = Number(d, name, "bladeLength", 1, 64);
        g.stone = Colour(d, name, "stone");
        g.stones = static_cast<int>(Number(d, name, "stones", 0, 100000));
        g.stoneRadius = Number(d, name, "stoneRadius", 0.5f, 16);
        designs.push_back(g);
    }
    return designs;
}

std::vector<std::uint8_t> Draw(const GroundDesign& g) {
    const int n = g.size;
    Canvas canvas(n);
    // Strength of the second cover at each pixel, kept for the blade pass below.
    std::vector<float> cover(static_cast<std::size_t>(n) * n);
    // Soil: a broad mottle and a fine grain between the dark and light tones, with patches of the
    // second cover where a slow noise passes its threshold.
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const float u = (x + 0.5f) / n, v = (y + 0.5f) / n;
            const float mottle = Fractal(g.seed, 4, 3, u, v);
            // Half as many noise cells as pixels, so one grain spans about two pixels.
            const float fine = Lattice(g.seed + 7u, n / 2, u * (n / 2), v * (n / 2));
            // Zero means the base colour, below it goes to dark and above it to light. With mottle
            // 0.7, fine 0.75 and grain 0.5, tone is 0.18 + 0.2 = 0.38, which is 76% of the way to
            // light.
            const float tone = (mottle - 0.5f) * 0.9f + (fine - 0.5f) * g.grain * 1.6f;
            Rgb c = tone < 0 ? Lerp(g.base, g.dark, std::min(-tone * 2, 1.0f)) : Lerp(g.base, g.light, std::min(tone * 2, 1.0f));
            const float p = Fractal(g.seed + 31u, g.patchCells, 3, u, v);
            const float threshold = 1.0f - g.patchCover;
            // A cover of 0.3 puts the threshold at 0.7, with a soft edge from 0.64 to 0.76. Zero
            // cover needs its own case, because the edge would then start at 0.94 and high noise
            // could still show patches.
            const float k = g.patchCover > 0 ? Smooth(threshold - 0.06f, threshold + 0.06f, p) : 0.0f;
            cover[static_cast<std::size_t>(y) * n + x] = k;
            c = Lerp(c, Lerp(g.patch, g.dark, (1 - fine) * 0.35f), k);
            canvas.At(x, y) = c;
        }
    }
    // Blades mostly where the cover grows, a few anywhere; anti-aliased thin strokes.
    Stream rand(g.seed * 2654435761u + 17u);
    for (int i = 0; i < g.blades; ++i) {
        const float ax = rand.Next() * n, ay = rand.Next() * n;
        // Looks up the cover under the blade's root; the remainder keeps the index in range should
        // a product round up to n.
        const float grow = cover[static_cast<std::size_t>(static_cast<int>(ay) % n) * n + static_cast<int>(ax) % n];
        const float keep = rand.Next();
        const float angle = rand.Next() * 6.2831853f;
        const float length = g.bladeLength * (0.5f + rand.Next());
        const float shade = rand.Next();
        // Skips only after all six draws, so a dropped blade uses up as many numbers as a kept one
        // and later blades and stones stay put when the cover changes. Bare soil has a limit of
        // 0.15, half cover 0.575 and full cover 1.
        if (keep > 0.15f + 0.85f * grow) continue;
        const float bx = ax + std::cos(angle) * length, by = ay + std::sin(angle) * length;
        const Rgb c = Lerp(Lerp(g.blade, g.dark, 0.4f), Lerp(g.blade, g.light, 0.5f), shade);
        // The box has a pixel to spare on each side for the stroke's soft edge. It may run past
        // the picture, where Blend wraps it round.
        const int x0 = static_cast<int>(std::floor(std::min(ax, bx))) - 1, x1 = static_cast<int>(std::ceil(std::max(ax, bx))) + 1;
        const int y0 = static_cast<int>(std::floor(std::min(ay, by))) - 1, y1 = static_cast<int>(std::ceil(std::max(ay, by))) + 1;
        // Opacity is 0.9 on the blade's line, 0.45 at 0.375 pixels from it and nothing from 0.75
        // on.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                canvas.Blend(x, y, c, 0.9f * std::clamp(1.0f - DistanceToSegment(x + 0.5f, y + 0.5f, ax, ay, bx, by) / 0.75f, 0.0f, 1.0f));
    }
    // Stones: a disc lit from one side with a soft shadow on the other.
    for (int i = 0; i < g.stones; ++i) {
        // Continues the stream the blades used, so changing the number of blades also moves the
        // stones.
        const float cx = rand.Next() * n, cy = rand.Next() * n;
        const float r = g.stoneRadius * (0.5f + rand.Next());
        const float shade = rand.Next();
        const Rgb c = Lerp(Lerp(g.stone, g.dark, 0.3f), Lerp(g.stone, g.light, 0.3f), shade);
        const int reach = static_cast<int>(std::ceil(r)) + 2;
        for (int y = static_cast<int>(cy) - reach; y <= static_cast<int>(cy) + reach; ++y) {
            for (int x = static_cast<int>(cx) - reach; x <= static_cast<int>(cx) + reach; ++x) {
                const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                // The shadow is the stone's disc shifted by 0.7 r towards larger x and y. It is
                // blended first so that the stone covers it where they overlap.
                const float shadow = std::clamp(r + 0.8f - std::hypot(dx - 0.7f * r, dy - 0.7f * r), 0.0f, 1.0f);
                canvas.Blend(x, y, g.dark, 0.45f * shadow);
                const float inside = std::clamp(r + 0.5f - std::hypot(dx, dy), 0.0f, 1.0f);
                // Light comes from smaller x and y: 0.5 at the centre, 1 at dx = dy = -0.7 r and 0
                // at the opposite point.
                const float lit = std::clamp(0.5f - (dx + dy) / (2.8f * r), 0.0f, 1.0f);
                canvas.Blend(x, y, Lerp(Lerp(c, g.dark, 0.35f), Lerp(c, g.light, 0.6f), lit), inside);
            }
        }
    }
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(n) * n * 3);
    for (std::size_t i = 0; i < canvas.pixels().size(); ++i) {
        const Rgb& p = canvas.pixels()[i];
        // Rounds to the nearest byte, so 0.5 becomes 128; the clamp keeps the cast within a byte's
        // range.
        rgb[i * 3 + 0] = static_cast<std::uint8_t>(std::lround(std::clamp(p.r, 0.0f, 1.0f) * 255));
        rgb[i * 3 + 1] = static_cast<std::uint8_t>(std::lround(std::clamp(p.g, 0.0f, 1.0f) * 255));
        rgb[i * 3 + 2] = static_cast<std::uint8_t>(std::lround(std::clamp(p.b, 0.0f, 1.0f) * 255));
    }
    return rgb;
}

}  // namespace texgen
