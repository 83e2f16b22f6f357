/*
 * Checks how parsed markup is broken into lines, aligned in a box and turned into glyph quads.
 * Markup goes through ParseRichText to Layout, which looks glyphs up in the shared FontFamily and
 * returns quads with the total size, line count and missing count. Many expectations are relative:
 * a test first measures a sample with the same fonts, then sets the box or checks positions
 * against that measure, so few pixel values of the face are written down.
 */
#include "engine/text/text_layout.h"

#include "engine/text/font_family.h"
#include "engine/text/utf8.h"

#include <gtest/gtest.h>

#include <map>

namespace engine {
namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fonts = new FontFamily(LocateGameFonts()); }
    static void TearDownTestSuite() {
        delete fonts;
        fonts = nullptr;
    }

    static TextLayout Lay(std::string_view markup, const LayoutParams& params = {}) {
        return Layout(ParseRichText(markup), params, *fonts);
    }
    // Measures a sample under the default parameters apart from the font size. Tests use it to
    // build a box that just holds known text.
    static float Width(std::string_view markup, float size = 32.0f) {
        LayoutParams params;
        params.fontSize = size;
        return Lay(markup, params).width;
    }
    // The drawn glyphs of each line, top to bottom (spaces draw nothing).
    static std::vector<std::string> Lines(const TextLayout& layout) {
        // The map sorts by baseline, which puts upper lines first because y grows down. Glyphs
        // count as one line only if their baselines are exactly equal. A line without drawn glyphs
        // leaves no entry, so the result can be shorter than lineCount.
        std::map<float, std::string> byBaseline;
        for (const GlyphQuad& quad : layout.quads) {
            AppendUtf8(quad.codepoint, byBaseline[quad.baseline]);
        }
        std::vector<std::string> lines;
        for (auto& [baseline, text] : byBaseline) lines.push_back(text);
        return lines;
    }

    static FontFamily* fonts;
};
FontFamily* TextLayoutTest::fonts = nullptr;

TEST_F(TextLayoutTest, WrapsAtSpacesWithinTheWidth) {
    LayoutParams params;
    params.boxWidth = Width("aaa bbb") + 1.0f;
    const TextLayout layout = Lay("aaa bbb bbb aaa a", params);
    EXPECT_EQ(layout.lineCount, 3);
    EXPECT_EQ(Lines(layout), (std::vector<std::string>{"aaabbb", "bbbaaa", "a"}));
    EXPECT_LE(layout.width, params.boxWidth);

    params.wordWrap = false;
    EXPECT_EQ(Lay("aaa bbb bbb aaa a", params).lineCount, 1);
}

TEST_F(TextLayoutTest, BreaksWordsWiderThanTheBoxBetweenLetters) {
    LayoutParams params;
    params.boxWidth = Width("abcd") + 1.0f;
    const TextLayout layout = Lay("x abcdabcdab", params);
    // x stays alone because the long word starts on a fresh line; its ten letters then split into
    // 4, 4 and 2.
    EXPECT_EQ(Lines(layout), (std::vector<std::string>{"x", "abcd", "abcd", "ab"}));
    EXPECT_LE(layout.width, params.boxWidth);

    // Even a box narrower than one letter makes progress, one letter a line.
    params.boxWidth = 1.0f;
    EXPECT_EQ(Lay("Жук", params).lineCount, 3);
}

TEST_F(TextLayoutTest, LineBreaksAndSpacingStackLines) {
    const TextLayout one = Lay("Ag");
    const TextLayout three = Lay("Ag\n\nAg");
    // The empty middle line counts and takes a full line height.
    EXPECT_EQ(three.lineCount, 3);
    EXPECT_NEAR(three.height, 3.0f * one.height, 0.01f);
    EXPECT_EQ(Lay("Ag\n").lineCount, 2);

    LayoutParams spaced;
    spaced.lineSpacing = 2.0f;
    const TextLayout two = Lay("Ag\nAg", spaced);
    // Spacing stretches the distance between baselines, not the first line: one height plus a step
    // of two makes three, not four.
    EXPECT_NEAR(two.height, 3.0f * one.height, 0.01f);
    // A and g give two quads a line, so index 2 is the first glyph of the second line.
    EXPECT_NEAR(two.quads[2].baseline - two.quads[0].baseline, 2.0f * one.height, 0.01f);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheLineInTheBox) {
    struct Case {
        HorizontalAlignment horizontal;
        VerticalAlignment vertical;
        float xShare;  // share of the free width left of the line
        float yShare;
    };
    const Case cases[] = {
        {HorizontalAlignment::Left, VerticalAlignment::Top, 0.0f, 0.0f},
        {HorizontalAlignment::Center, VerticalAlignment::Middle, 0.5f, 0.5f},
        {HorizontalAlignment::Right, VerticalAlignment::Bottom, 1.0f, 1.0f},
    };
    LayoutParams params;
    params.boxWidth = 600.0f;
    params.boxHeight = 300.0f;
    // Laid out under default parameters. Subtracting its first quad cancels the glyph's own offset
    // and leaves the shift made by alignment.
    const TextLayout reference = Lay("Привет ğüş");
    for (const Case& c : cases) {
        params.horizontal = c.horizontal;
        params.vertical = c.vertical;
        const TextLayout layout = Lay("Привет ğüş", params);
        ASSERT_EQ(layout.quads.size(), reference.quads.size());
        const float dx = layout.quads[0].x0 - reference.quads[0].x0;
        const float dy = layout.quads[0].y0 - reference.quads[0].y0;
        // The free width is 600 less the text; centred text moves by half of it, right-aligned
        // text by all of it.
        EXPECT_NEAR(dx, c.xShare * (params.boxWidth - layout.width), 0.01f);
        EXPECT_NEAR(dy, c.yShare * (params.boxHeight - layout.height), 0.01f);
        if (c.horizontal == HorizontalAlignment::Center) {
            EXPECT_NEAR(dx + layout.width * 0.5f, params.boxWidth * 0.5f, 0.01f);
        }
    }
}

TEST_F(TextLayoutTest, CentredLinesOfAWrappedTextEachCentre) {
    LayoutParams params;
    params.boxWidth = Width("aaa bbb") + 1.0f;
    params.horizontal = HorizontalAlignment::Center;
    const TextLayout layout = Lay("aaa bbb c", params);
    ASSERT_EQ(layout.lineCount, 2);
    const GlyphQuad& lastLine = layout.quads.back();
    const TextLayout alone = Lay("c");
    // Comparing with c laid out alone removes its side bearing. What remains is half of the space
    // that c itself leaves free, not half of what the wider first line leaves.
    EXPECT_NEAR(lastLine.x0 - alone.quads[0].x0, (params.boxWidth - alone.width) * 0.5f, 0.01f);
}

TEST_F(TextLayoutTest, SizeAndFaceChangeTheWidth) {
    const float small = Width("Привет", 20.0f);
    const float large = Width("Привет", 40.0f);
    EXPECT_NEAR(large / small, 2.0f, 0.05f);
    // The tag gives an absolute size and replaces the parameter: 40 inside a 20 layout measures
    // the same as plain 40.
    EXPECT_NEAR(Width("<size=40>Привет</size>", 20.0f), large, 0.01f);
    EXPECT_GT(Width("<b>Привет</b>"), Width("Привет") * 1.05f);
    EXPECT_LT(Width("AV"), Width("A") + Width("V") - 0.5f);  // kerned
}

TEST_F(TextLayoutTest, QuadsCarryStyleAndAtlasCoordinates) {
    const TextLayout layout = Lay("<color=#FF000080><i>И</i></color><b>И</b>");
    ASSERT_EQ(layout.quads.size(), 2u);
    const GlyphQuad& italic = layout.quads[0];
    const GlyphQuad& bold = layout.quads[1];
    EXPECT_GT(italic.shear, 0.0f);
    EXPECT_EQ(bold.shear, 0.0f);
    EXPECT_EQ(italic.color, (TextColor{1.0f, 0.0f, 0.0f, 128 / 255.0f}));
    EXPECT_EQ(bold.color, TextColor{});
    // The sheared top leans right, the baseline stays put.
    EXPECT_GT(italic.ShearedX(italic.x0, italic.y0), italic.x0);
    EXPECT_FLOAT_EQ(italic.ShearedX(italic.x0, italic.baseline), italic.x0);

    const GlyphAtlas& atlas = fonts->atlas();
    EXPECT_EQ(layout.atlasGeneration, atlas.generation());
    // The layout has already fetched this glyph, so asking again does not grow the atlas; growth
    // would change the height by which v is divided.
    const Glyph& boldGlyph = fonts->bold().GetGlyph(U'И');
    EXPECT_FLOAT_EQ(bold.uv.u0 * atlas.width(), static_cast<float>(boldGlyph.rect.x));
    EXPECT_FLOAT_EQ(bold.uv.v0 * atlas.height(), static_cast<float>(boldGlyph.rect.y));
    // Glyphs are rasterised at 48 px and drawn here at 32, so a bitmap 30 px wide gives a quad 20
    // wide.
    const float scale = 32.0f / 48.0f;
    EXPECT_NEAR(bold.x1 - bold.x0, boldGlyph.rect.width * scale, 0.01f);
    EXPECT_NEAR(bold.y1 - bold.y0, boldGlyph.rect.height * scale, 0.01f);
    EXPECT_LT(bold.y0, bold.baseline);  // y grows downwards
}

TEST_F(TextLayoutTest, MissingGlyphsAreCounted) {
    EXPECT_EQ(Lay("Привет ğüşİı").missingCount, 0);
    const TextLayout layout = Lay("a中b");
    EXPECT_EQ(layout.missingCount, 1);
    ASSERT_EQ(layout.quads.size(), 3u);
    EXPECT_TRUE(layout.quads[1].missing);
}

TEST_F(TextLayoutTest, EmptyTextHasNoQuadsAndZeroSize) {
    for (const char* markup : {"", "<b></b>"}) {
        const TextLayout layout = Lay(markup);
        EXPECT_TRUE(layout.quads.empty()) << markup;
        EXPECT_EQ(layout.lineCount, 0) << markup;
        EXPECT_EQ(layout.width, 0.0f) << markup;
        EXPECT_EQ(layout.height, 0.0f) << markup;
    }
    // Spaces draw nothing and add no width, yet they make a line with a height, unlike empty text.
    const TextLayout spaces = Lay("   ");
    EXPECT_TRUE(spaces.quads.empty());
    EXPECT_EQ(spaces.lineCount, 1);
    EXPECT_EQ(spaces.width, 0.0f);
    EXPECT_GT(spaces.height, 0.0f);
}

TEST_F(TextLayoutTest, RelayoutReusesTheOutputWithoutLeftovers) {
    LayoutParams params;
    params.boxWidth = 200.0f;
    TextLayout layout;
    Layout(ParseRichText("a long first text that wraps over several lines"), params, *fonts,
           layout);
    const std::size_t capacity = layout.quads.capacity();
    // The second text is shorter and fits in the existing buffer. An unchanged address and
    // capacity show that the vector was emptied and refilled, not replaced.
    const GlyphQuad* storage = layout.quads.data();

    Layout(ParseRichText("<b>short</b>"), params, *fonts, layout);
    const TextLayout fresh = Lay("<b>short</b>", params);
    EXPECT_EQ(layout.quads.capacity(), capacity);
    EXPECT_EQ(layout.quads.data(), storage);
    EXPECT_EQ(layout.lineCount, fresh.lineCount);
    EXPECT_EQ(layout.width, fresh.width);
    EXPECT_EQ(layout.height, fresh.height);
    ASSERT_EQ(layout.quads.size(), fresh.quads.size());
    for (std::size_t i = 0; i < fresh.quads.size(); ++i) {
        EXPECT_EQ(layout.quads[i].x0, fresh.quads[i].x0);
        EXPECT_EQ(layout.quads[i].codepoint, fresh.quads[i].codepoint);
    }
}

TEST_F(TextLayoutTest, MalformedBytesShowAsReplacementMarks) {
    const TextLayout layout = Lay("a\xFF\xC0z");
    // FF and C0 can never start a valid sequence, so each becomes its own mark between a and z.
    ASSERT_EQ(layout.quads.size(), 4u);
    EXPECT_EQ(layout.quads[1].codepoint, kReplacementChar);
    EXPECT_EQ(layout.missingCount, 0);  // the font draws U+FFFD itself
}

}  // namespace
}  // namespace engine
