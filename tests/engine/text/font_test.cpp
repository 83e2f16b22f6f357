/*
 * Checks the path from locating the font files to reading glyphs, metrics and kerning from them.
 * The FontTest cases share one FontFamily, made once for the suite from the located paths, so
 * glyphs rasterised by one test are still cached in the next. For that reason the growth of the
 * glyph cache is measured against a count taken in the same test. The locating and loading-failure
 * tests stand apart and need no shared family.
 */
#include "engine/text/font.h"
#include "engine/text/font_family.h"
#include "engine/text/font_locator.h"
#include "engine/text/utf8.h"

#include "engine/core/error.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace engine {
namespace {

class FontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fonts = new FontFamily(LocateGameFonts()); }
    static void TearDownTestSuite() {
        delete fonts;
        fonts = nullptr;
    }
    static FontFamily* fonts;
};
FontFamily* FontTest::fonts = nullptr;

TEST(FontLocatorTest, FindsBothFacesOfDejaVuSans) {
    const FontPaths paths = LocateGameFonts();
    EXPECT_TRUE(std::filesystem::is_regular_file(paths.regular)) << paths.regular;
    EXPECT_TRUE(std::filesystem::is_regular_file(paths.bold)) << paths.bold;
    EXPECT_NE(paths.regular, paths.bold);
    EXPECT_NE(paths.bold.find("Bold"), std::string::npos) << paths.bold;
}

TEST_F(FontTest, RussianAndTurkishLettersHaveRealGlyphs) {
    for (Font* face : {&fonts->regular(), &fonts->bold()}) {
        for (const char32_t c : DecodeUtf8("Привет ğüşİı ĞÜŞÖÇöç")) {
            const Glyph& glyph = face->GetGlyph(c);
            EXPECT_FALSE(glyph.missing) << face->name() << " U+" << std::hex << +c;
            EXPECT_EQ(glyph.codepoint, c);
            if (c != U' ') {
                EXPECT_GT(glyph.rect.width, 0) << face->name() << " U+" << std::hex << +c;
            }
        }
    }
}

TEST_F(FontTest, CodePointsOutsideTheFontReportMissing) {
    Font& face = fonts->regular();
    for (const char32_t c : {char32_t{0x4E2D}, char32_t{0xAC00}}) {  // CJK and Hangul
        EXPECT_FALSE(face.HasGlyph(c)) << std::hex << +c;
        const Glyph& glyph = face.GetGlyph(c);
        EXPECT_TRUE(glyph.missing) << std::hex << +c;
        EXPECT_EQ(glyph.codepoint, c);
        EXPECT_GT(glyph.advance, 0.0f);  // the box still takes room, so the gap is visible
    }
    EXPECT_FALSE(face.GetGlyph(U'Ж').missing);
}

TEST_F(FontTest, GlyphsAreRasterisedOnceOnFirstUse) {
    fonts->PrewarmGameScripts();
    const std::size_t prewarmed = fonts->regular().glyphCount();
    EXPECT_GE(prewarmed, 95u + 200u + 12u);
    // Prewarming may have written to the atlas; clearing the flag here means that a later dirty()
    // can come from nothing but the lookups below.
    fonts->atlas().ClearDirty();

    (void)fonts->regular().GetGlyph(U'Ӹ');
    (void)fonts->bold().GetGlyph(U'ı');
    EXPECT_FALSE(fonts->atlas().dirty());
    EXPECT_EQ(fonts->regular().glyphCount(), prewarmed);

    (void)fonts->regular().GetGlyph(U'Ω');
    // Ω is not among the prewarmed letters, so this lookup adds one glyph. It would already be
    // cached, and the test would fail, if another test of this suite had asked for it earlier.
    EXPECT_TRUE(fonts->atlas().dirty());
    EXPECT_EQ(fonts->regular().glyphCount(), prewarmed + 1);
}

TEST_F(FontTest, MetricsFollowThePixelSizeAndFace) {
    Font& regular = fonts->regular();
    Font& bold = fonts->bold();
    EXPECT_EQ(regular.pixelSize(), 48.0f);
    EXPECT_GT(regular.ascent(), 0.6f * 48.0f);
    EXPECT_GT(regular.descent(), 0.0f);
    EXPECT_GT(regular.lineHeight(), 48.0f);
    EXPECT_GT(bold.GetGlyph(U'm').advance, regular.GetGlyph(U'm').advance);

    const Glyph& cap = regular.GetGlyph(U'H');
    EXPECT_LT(cap.top, 0);  // above the baseline, y down
    // 0.73 of 48 px is about 35, so the top of H must lie between 33 and 37 px above the baseline.
    EXPECT_NEAR(-cap.top, 0.73f * 48.0f, 2.0f);
    const Glyph& descender = regular.GetGlyph(U'p');
    EXPECT_GT(descender.top + descender.rect.height, 5);
}

TEST_F(FontTest, KerningTightensKnownPairs) {
    Font& face = fonts->regular();
    EXPECT_LT(face.Kerning(face.GetGlyph(U'A'), face.GetGlyph(U'V')), -0.5f);
    EXPECT_EQ(face.Kerning(face.GetGlyph(U'H'), face.GetGlyph(U'H')), 0.0f);
}

TEST(FontLoadTest, BadFilesAreErrors) {
    GlyphAtlas atlas(64, 64);
    try {
        Font font("/nonexistent/DejaVuSans.ttf", atlas);
        FAIL() << "a missing file loaded";
    } catch (const Error& error) {
        // The message has to name the font package, so that whoever lacks the file learns what to
        // install.
        EXPECT_NE(std::string(error.what()).find("fonts-dejavu-core"), std::string::npos)
            << error.what();
    }
    EXPECT_THROW(Font(std::vector<std::uint8_t>(256, 7), "noise", atlas), Error);
    EXPECT_THROW(Font(std::vector<std::uint8_t>{}, "empty", atlas), Error);
}

}  // namespace
}  // namespace engine
