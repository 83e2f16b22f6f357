/*
 * Styled runs become positioned glyph quads in three steps. CollectItems flattens the runs into
 * one item list, BreakLines cuts that list into index ranges with measured widths and heights, and
 * Layout aligns the lines and emits the quads. The steps share the scratch vectors inside the
 * TextLayout, so the order is fixed. Items refer back to their run by index, and the run's colour
 * and slant are read only when quads are made.
 */
#include "engine/text/text_layout.h"

#include "engine/text/font.h"
#include "engine/text/font_family.h"
#include "engine/text/utf8.h"

#include <algorithm>

namespace engine {

namespace {

using Item = LayoutScratch::Item;
using Line = LayoutScratch::Line;

// Turns runs into one flat list of glyphs, rasterising as it goes. Runs are joined before line
// breaking because a word may change style in its middle.
void CollectItems(const std::vector<TextRun>& runs, const LayoutParams& params,
                  FontFamily& fonts, TextLayout& ioLayout) {
    std::vector<Item>& items = ioLayout.scratch.items;
    items.clear();
    for (std::uint32_t runIndex = 0; runIndex < runs.size(); ++runIndex) {
        const TextRun& run = runs[runIndex];
        // Only bold selects another face; italic uses the same glyphs and is slanted later through
        // the quad's shear.
        Font& face = fonts.Face(run.style.bold);
        const float size = run.style.size > 0.0f ? run.style.size : params.fontSize;
        // Glyph metrics are in the face's own pixel size; this converts them to the requested one.
        // Size 48 on a face of 32 gives 1.5.
        const float scale = size / face.pixelSize();
        std::size_t offset = 0;
        while (offset < run.text.size()) {
            char32_t codepoint = NextCodepoint(run.text, offset);
            // Dropped so that "\r\n" counts as one line break.
            if (codepoint == U'\r') continue;
            Item item;
            // A line break keeps its face and scale too, although it has no glyph: they give an
            // empty line its height.
            item.face = &face;
            item.scale = scale;
            item.run = runIndex;
            if (codepoint != U'\n') {
                if (codepoint == U'\t') codepoint = U' ';
                item.glyph = &face.GetGlyph(codepoint);
                // The ideographic space U+3000 is a break point as well. A no-break space is not,
                // so it holds its neighbours together.
                item.space = codepoint == U' ' || codepoint == 0x3000;
                if (item.glyph->missing) ++ioLayout.missingCount;
                // Kerning pairs exist only within one face at one size.
                if (!items.empty()) {
                    const Item& previous = items.back();
                    // A null glyph is a line break, and nothing kerns across it.
                    if (previous.glyph != nullptr && previous.face == &face &&
                        previous.scale == scale) {
                        item.kerning = face.Kerning(*previous.glyph, *item.glyph) * scale;
                    }
                }
            }
            items.push_back(item);
        }
    }
}

// Must not be called for a line break, whose glyph is null.
float Advance(const Item& item) { return item.glyph->advance * item.scale; }

// Greedy line breaking: each line takes as many glyphs as fit, ending at its last space when a
// word would cross the box edge, or mid-word when the word alone is wider than the box.
void BreakLines(const LayoutParams& params, LayoutScratch& ioScratch) {
    const std::vector<Item>& items = ioScratch.items;
    std::vector<Line>& lines = ioScratch.lines;
    lines.clear();
    const bool wrapping = params.wordWrap && params.boxWidth > 0.0f;
    const std::size_t count = items.size();
    std::size_t begin = 0;
    while (true) {
        Line line;
        line.begin = begin;
        line.end = count;
        std::size_t next = count;
        bool endsWithBreak = false;
        float pen = 0.0f;
        float content = 0.0f;
        // count means that no space has been seen on this line yet.
        std::size_t lastSpace = count;
        float contentBeforeSpace = 0.0f;
        for (std::size_t i = begin; i < count; ++i) {
            const Item& item = items[i];
            if (item.glyph == nullptr) {
                line.end = i;
                next = i + 1;
                endsWithBreak = true;
                break;
            }
            // The first glyph of a line ignores its kerning, as the glyph it was measured against
            // is on the line above.
            const float right = (i == begin ? 0.0f : pen + item.kerning) + Advance(item);
            if (item.space) {
                // Spaces may hang past the edge; they are where the line can end.
                lastSpace = i;
                // The width up to the last visible glyph. In a row of spaces it stays the same, so
                // hanging spaces do not count.
                contentBeforeSpace = content;
                pen = right;
                continue;
            }
            // i > begin leaves at least one glyph on each line; otherwise a glyph wider than the
            // box would stop begin from advancing and the loop would not end.
            if (wrapping && right > params.boxWidth && i > begin) {
                if (lastSpace != count) {
                    // The space itself belongs to neither line. With glyphs 10 wide and a box of
                    // 50, "aaa bbb" overflows at the second b (60): the line ends at index 3 with
                    // width 30, and the next begins at 4.
                    line.end = lastSpace;
                    next = lastSpace + 1;
                    content = contentBeforeSpace;
                } else {
                    line.end = i;
                    next = i;
                }
                break;
            }
            pen = right;
            content = right;
        }
        line.width = content;

        // An empty line still has the height of the text around it.
        const std::size_t metricsEnd = std::min(std::max(line.end, line.begin + 1), count);
        // After a trailing '\n' begin equals count, so the last, empty line is measured from that
        // break. The list must not be empty, or count - 1 would wrap around.
        const std::size_t metricsBegin = std::min(line.begin, count - 1);
        float descent = 0.0f;
        for (std::size_t i = metricsBegin; i < metricsEnd; ++i) {
            const Item& item = items[i];
            line.ascent = std::max(line.ascent, item.face->ascent() * item.scale);
            descent = std::max(descent, item.face->descent() * item.scale);
            line.height = std::max(line.height, item.face->lineHeight() * item.scale);
        }
        // With mixed faces or sizes, the tallest ascent and deepest descent can come from
        // different items and together exceed each single line height.
        line.height = std::max(line.height, line.ascent + descent);
        lines.push_back(line);

        // The flag gives text ending in '\n' its final empty line: "a\n" has two lines.
        if (next >= count && !endsWithBreak) break;
        begin = next;
    }
}

}  // namespace

void Layout(const std::vector<TextRun>& runs, const LayoutParams& params, FontFamily& fonts,
            TextLayout& outLayout) {
    outLayout.quads.clear();
    outLayout.width = 0.0f;
    outLayout.height = 0.0f;
    outLayout.lineCount = 0;
    outLayout.missingCount = 0;

    CollectItems(runs, params, fonts, outLayout);
    LayoutScratch& scratch = outLayout.scratch;
    // Cleared before the early return below, so empty text does not keep the lines of an earlier
    // layout.
    scratch.lines.clear();
    // Texture coordinates are read only now: rasterising above may have grown the atlas.
    const GlyphAtlas& atlas = fonts.atlas();
    outLayout.atlasGeneration = atlas.generation();
    if (scratch.items.empty()) return;

    BreakLines(params, scratch);
    outLayout.lineCount = static_cast<int>(scratch.lines.size());
    for (std::size_t i = 0; i < scratch.lines.size(); ++i) {
        const Line& line = scratch.lines[i];
        outLayout.width = std::max(outLayout.width, line.width);
        const bool last = i + 1 == scratch.lines.size();
        // Spacing applies between lines, not below the last: three lines of 40 at 1.5 make 60 + 60
        // + 40 = 160.
        outLayout.height += last ? line.height : line.height * params.lineSpacing;
    }

    float top = 0.0f;
    if (params.boxHeight > 0.0f) {
        if (params.vertical == VerticalAlignment::Middle) {
            // Goes negative when the text is taller than the box, so it sticks out equally above
            // and below: 140 in 100 starts at -20.
            top = (params.boxHeight - outLayout.height) * 0.5f;
        } else if (params.vertical == VerticalAlignment::Bottom) {
            top = params.boxHeight - outLayout.height;
        }
    }
    const float alignWidth = params.boxWidth > 0.0f ? params.boxWidth : outLayout.width;

    for (const Line& line : scratch.lines) {
        float pen = 0.0f;
        if (params.horizontal == HorizontalAlignment::Center) {
            pen = (alignWidth - line.width) * 0.5f;
        } else if (params.horizontal == HorizontalAlignment::Right) {
            pen = alignWidth - line.width;
        }
        const float baseline = top + line.ascent;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Item& item = scratch.items[i];
            // Skips the same kerning as BreakLines, so the glyphs end where the measured width
            // says.
            if (i != line.begin) pen += item.kerning;
            const Glyph& glyph = *item.glyph;
            // Glyphs without a bitmap, such as a space, move the pen but draw nothing.
            if (glyph.rect.width > 0) {
                const TextStyle& style = runs[item.run].style;
                GlyphQuad quad;
                quad.x0 = pen + glyph.left * item.scale;
                // y grows downwards, so a bitmap that starts above the baseline has a negative
                // top.
                quad.y0 = baseline + glyph.top * item.scale;
                quad.x1 = quad.x0 + glyph.rect.width * item.scale;
                quad.y1 = quad.y0 + glyph.rect.height * item.scale;
                quad.baseline = baseline;
                quad.shear = style.italic ? params.italicShear : 0.0f;
                quad.uv = atlas.Uv(glyph.rect);
                quad.color = style.color;
                quad.codepoint = glyph.codepoint;
                quad.missing = glyph.missing;
                outLayout.quads.push_back(quad);
            }
            pen += Advance(item);
        }
        top += line.height * params.lineSpacing;
    }
}

// Starts with empty scratch storage on each call; the overload above is the one that reuses it.
TextLayout Layout(const std::vector<TextRun>& runs, const LayoutParams& params,
                  FontFamily& fonts) {
    TextLayout layout;
    Layout(runs, params, fonts, layout);
    return layout;
}

}  // namespace engine
