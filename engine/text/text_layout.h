#pragma once

#include "engine/text/glyph_atlas.h"
#include "engine/text/rich_text.h"

#include <cstdint>
#include <vector>

namespace engine {

class Font;
class FontFamily;
struct Glyph;

enum class HorizontalAlignment { Left, Center, Right };
enum class VerticalAlignment { Top, Middle, Bottom };

struct LayoutParams {
    float fontSize = 32.0f;   // pixels, for runs that set no size of their own
    float boxWidth = 0.0f;    // 0 = unbounded: no wrapping, lines align to the widest one
    float boxHeight = 0.0f;   // 0 = unbounded: text hangs from the top
    HorizontalAlignment horizontal = HorizontalAlignment::Left;
    VerticalAlignment vertical = VerticalAlignment::Top;
    bool wordWrap = true;
    float lineSpacing = 1.0f;  // multiple of each line's natural height
    float italicShear = 0.21f; // x shift per pixel above the baseline for italic runs (~12 degrees)
};

// One glyph to draw. Coordinates are pixels in the layout box with the origin at its top-left
// corner and y growing DOWNWARDS. The rectangle is the unslanted glyph; italic glyphs lean by
// moving each corner right by shear * (baseline - y), which ShearedX computes.
struct GlyphQuad {
    float x0 = 0.0f;  // left
    float y0 = 0.0f;  // top
    float x1 = 0.0f;  // right
    float y1 = 0.0f;  // bottom
    float baseline = 0.0f;
    float shear = 0.0f;
    UvRect uv;  // (u0, v0) belongs to the corner (x0, y0)
    TextColor color;
    char32_t codepoint = 0;
    bool missing = false;  // drawn as the font's "not defined" box

    [[nodiscard]] float ShearedX(float x, float y) const { return x + shear * (baseline - y); }
};

// Per-glyph working state of a layout, kept between calls so repeated layouts do not allocate.
struct LayoutScratch {
    struct Item {
        const Glyph* glyph = nullptr;  // null for a line break
        const Font* face = nullptr;
        float scale = 1.0f;
        float kerning = 0.0f;  // pen adjustment before this glyph, against the one before
        std::uint32_t run = 0;
        bool space = false;
    };
    struct Line {
        std::size_t begin = 0;
        std::size_t end = 0;
        float width = 0.0f;
        float ascent = 0.0f;
        float height = 0.0f;
    };
    std::vector<Item> items;
    std::vector<Line> lines;
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    float width = 0.0f;   // widest line, trailing spaces left out: the text's preferred width
    float height = 0.0f;  // all lines stacked: the preferred height
    int lineCount = 0;
    int missingCount = 0;  // glyphs the fonts lack; 0 proves the text shows no boxes
    // Atlas generation the uv rects belong to: when the atlas has grown since, lay out again.
    std::uint32_t atlasGeneration = 0;
    LayoutScratch scratch;
};

// Lays runs out in the box, rasterising glyphs not yet in the atlas. Wrapping breaks at spaces;
// a word wider than the box breaks between characters; '\n' always breaks. Text that does not
// fit the box height still gets quads (clipping is the renderer's choice). outLayout's vectors
// are reused.
void Layout(const std::vector<TextRun>& runs, const LayoutParams& params, FontFamily& fonts,
            TextLayout& outLayout);
[[nodiscard]] TextLayout Layout(const std::vector<TextRun>& runs, const LayoutParams& params,
                                FontFamily& fonts);

}  // namespace engine
