/*
 * Checks that the atlas hands out separate rectangles, grows in height without disturbing what it
 * holds, and refuses requests it cannot fit. The growth test goes through a real Font that draws
 * into the atlas; the other two call Allocate directly. A granted rectangle has a positive width,
 * and a refusal comes back with width 0.
 */
#include "engine/text/glyph_atlas.h"

#include "engine/text/font.h"
#include "engine/text/font_locator.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

std::vector<std::uint8_t> CopyPixels(const GlyphAtlas& atlas, const AtlasRect& rect) {
    std::vector<std::uint8_t> pixels;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) pixels.push_back(atlas.Pixel(x, y));
    }
    return pixels;
}

TEST(GlyphAtlasTest, GrowingKeepsEarlierGlyphsIntact) {
    GlyphAtlas atlas(128, 64);
    Font font(LocateFont(FontWeight::Regular), atlas, 32.0f);
    // Copied by value: a reference could follow the font's own entry, and the comparison after
    // growth would then test the glyph against itself.
    const Glyph first = font.GetGlyph(U'Ж');
    const std::vector<std::uint8_t> before = CopyPixels(atlas, first.rect);
    ASSERT_GT(first.rect.width, 0);
    EXPECT_EQ(atlas.generation(), 0u);

    font.PrewarmGameScripts();
    EXPECT_GT(atlas.generation(), 0u);
    EXPECT_GT(atlas.height(), 64);
    EXPECT_EQ(atlas.width(), 128);

    const Glyph& after = font.GetGlyph(U'Ж');
    EXPECT_EQ(after.rect.x, first.rect.x);
    EXPECT_EQ(after.rect.y, first.rect.y);
    EXPECT_EQ(CopyPixels(atlas, after.rect), before);
    const UvRect uv = atlas.Uv(after.rect);
    // Uv divides by the current size, so v values taken before growth would be off afterwards.
    // Multiplying by the new height must give back the same pixel row.
    EXPECT_FLOAT_EQ(uv.u0 * atlas.width(), static_cast<float>(first.rect.x));
    EXPECT_FLOAT_EQ(uv.v1 * atlas.height(), static_cast<float>(first.rect.y + first.rect.height));

    // No two glyphs share pixels: a later glyph written over an earlier one would change it.
    const Glyph& last = font.GetGlyph(U'ç');
    EXPECT_TRUE(last.rect.y > first.rect.y || last.rect.x >= first.rect.x + first.rect.width);
}

TEST(GlyphAtlasTest, RectsNeverOverlap) {
    GlyphAtlas atlas(64, 32, 1024);
    std::vector<AtlasRect> rects;
    // Widths run from 5 to 13 and heights from 4 to 16. The cycles of 9 and 13 repeat together
    // only after 117 steps, so the 60 sizes all differ.
    for (int i = 0; i < 60; ++i) rects.push_back(atlas.Allocate(5 + i % 9, 4 + i % 13));
    for (std::size_t a = 0; a < rects.size(); ++a) {
        const AtlasRect& r = rects[a];
        ASSERT_GT(r.width, 0);
        EXPECT_LE(r.x + r.width, atlas.width());
        EXPECT_LE(r.y + r.height, atlas.height());
        for (std::size_t b = a + 1; b < rects.size(); ++b) {
            const AtlasRect& s = rects[b];
            const bool apart = r.x + r.width <= s.x || s.x + s.width <= r.x ||
                               r.y + r.height <= s.y || s.y + s.height <= r.y;
            EXPECT_TRUE(apart) << a << " and " << b;
        }
    }
}

TEST(GlyphAtlasTest, FullAtlasRefusesInsteadOfOverwriting) {
    Log::SetConsoleEnabled(false);
    int errors = 0;
    // The bool adds 1 for an error. The lambda holds a reference to a local, so the listener must
    // be removed before the test returns.
    Log::SetListener([&](LogLevel level, std::string_view) { errors += level == LogLevel::Error; });
    GlyphAtlas atlas(32, 32, 64);
    // With the gaps, two 10 px squares fit side by side and five rows fit in 64 px.
    int granted = 0;
    for (int i = 0; i < 10; ++i) granted += atlas.Allocate(10, 10).width > 0;
    const AtlasRect refused = atlas.Allocate(10, 10);
    const AtlasRect tooWide = atlas.Allocate(40, 4);
    Log::SetListener({});
    Log::SetConsoleEnabled(true);

    EXPECT_EQ(granted, 10);
    EXPECT_EQ(atlas.height(), 64);
    EXPECT_EQ(refused.width, 0);
    EXPECT_EQ(tooWide.width, 0);
    EXPECT_EQ(errors, 2);
}

}  // namespace
}  // namespace engine
