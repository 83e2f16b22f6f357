// The quads the interface turns into, checked without a GPU: where shapes, text and slider
// parts land on the screen, when text is laid out again, and how quads group into draw calls.
#include "tests/engine/ui_draw/ui_draw_fixture.h"

#include "engine/text/font_locator.h"
#include "engine/ui_draw/ui_draw_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using engine::ImageShape;
using engine::UIColor;
using engine::UIRect;
using engine::UiDrawList;
using engine::Vertex2D;
using engine::Vec2;
using ui_draw_testing::UiDrawFixture;

constexpr float kPx = 0.01f;
const UIColor kRed{1, 0, 0, 1};
const UIColor kWhite{1, 1, 1, 1};

// The screen rectangle a quad's corners span.
UIRect Bounds(const std::vector<Vertex2D>& v, std::size_t first, std::size_t count) {
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (std::size_t i = first; i < first + count; ++i) {
        lo = Vec2::Min(lo, {v[i].position.x, v[i].position.y});
        hi = Vec2::Max(hi, {v[i].position.x, v[i].position.y});
    }
    return UIRect::MinMax(lo, hi);
}
UIRect QuadBounds(const std::vector<Vertex2D>& v, std::size_t quad) { return Bounds(v, quad * 4, 4); }

void ExpectRect(const UIRect& a, const UIRect& e, float tolerance = kPx) {
    EXPECT_NEAR(a.x, e.x, tolerance);
    EXPECT_NEAR(a.y, e.y, tolerance);
    EXPECT_NEAR(a.width, e.width, tolerance);
    EXPECT_NEAR(a.height, e.height, tolerance);
}

using DrawListTest = UiDrawFixture;

TEST_F(DrawListTest, ShapesCoverExactlyTheirScreenRectangle) {
    struct Case {
        ImageShape shape;
        Vec2 size;  // canvas units; the corner radius stays 16
        int quads;
    };
    const Case cases[] = {
        {ImageShape::Rect, {300, 150}, 1},
        {ImageShape::Circle, {150, 150}, 1},
        {ImageShape::RoundedRect, {300, 150}, 9},  // four corners, four edges, the middle
        {ImageShape::RoundedRect, {300, 32}, 6},   // radius = half the height: no middle row
    };
    for (const Case& c : cases) {
        UiDrawList list(Fonts());
        engine::UIImage* image = MakeImage("Image", {300, 600}, c.size, kRed);
        image->shape = c.shape;
        Step();
        list.Build();
        const auto& v = list.vertices();
        ASSERT_EQ(static_cast<int>(v.size()), c.quads * 4) << static_cast<int>(c.shape);
        // 300, 600 canvas units at a third of a pixel each.
        ExpectRect(Bounds(v, 0, v.size()), {100, 200, c.size.x / 3, c.size.y / 3});
        for (const Vertex2D& corner : v) {
            EXPECT_EQ(corner.color.r, 1.0f);
            EXPECT_EQ(corner.color.g, 0.0f);
        }
        engine->DestroyImmediate(image->gameObject());
    }
}

TEST_F(DrawListTest, RoundedCornersAreTheRadiusInScreenPixels) {
    UiDrawList list(Fonts());
    engine::UIImage* image = MakeImage("Image", {0, 0}, {600, 300}, kRed);
    image->shape = ImageShape::RoundedRect;
    image->cornerRadius = 30;  // 10 px on this screen
    Step();
    list.Build();
    ASSERT_EQ(list.vertices().size(), 9u * 4);
    ExpectRect(QuadBounds(list.vertices(), 0), {0, 0, 10, 10});     // bottom-left corner
    ExpectRect(QuadBounds(list.vertices(), 8), {190, 90, 10, 10});  // top-right corner
    ExpectRect(QuadBounds(list.vertices(), 4), {10, 10, 180, 80});  // the solid middle
}

TEST_F(DrawListTest, TextSitsInsideTheLabelRectangleFromItsTopLeftWithYUp) {
    UiDrawList list(Fonts());
    engine::Label* label = MakeLabel("Label", {300, 600}, {900, 150}, "Hig <i>hig</i>", 90, kWhite);
    Step();
    list.Build();
    const UIRect box = label->screenRect();
    ASSERT_EQ(list.stats().glyphs, 6);
    EXPECT_EQ(list.stats().missingGlyphs, 0);
    const auto& v = list.vertices();
    const UIRect all = Bounds(v, 0, v.size());
    EXPECT_GE(all.x, box.x - 1);
    EXPECT_LE(all.x + all.width, box.x + box.width);
    EXPECT_LE(all.y + all.height, box.y + box.height + kPx);
    EXPECT_GE(all.y, box.y);
    // Top-aligned: the cap of the "H" is near the box top, within one line's ascent.
    const UIRect h = QuadBounds(v, 0);
    EXPECT_GT(h.y + h.height, box.y + box.height - 90.0f / 3 * 0.5f);
    // The descender of the upright "g" goes below the baseline the "H" stands on.
    const UIRect g = QuadBounds(v, 2);
    EXPECT_LT(g.y, h.y - 1);
    // Corners go bottom-left, bottom-right, top-right, top-left: upright glyphs stand straight,
    // italic ones lean right (top corners further right than the bottom ones).
    EXPECT_NEAR(v[0].position.x, v[3].position.x, kPx);
    const std::size_t italicH = 3 * 4;
    EXPECT_GT(v[italicH + 3].position.x, v[italicH + 0].position.x + 1);
    EXPECT_GT(v[italicH + 2].position.x, v[italicH + 1].position.x + 1);
    // The glyph's top row (v0 in the atlas) is at the top of the screen quad.
    EXPECT_LT(v[3].uv.y, v[0].uv.y);
}

TEST_F(DrawListTest, LabelsAreLaidOutAgainOnlyWhenTheirTextOrBoxChanges) {
    UiDrawList list(Fonts());
    engine::Label* label = MakeLabel("Label", {0, 0}, {900, 150}, "Score 10", 60, kWhite);
    Step();
    list.Build();
    EXPECT_EQ(list.stats().layouts, 1);
    list.Build();
    EXPECT_EQ(list.stats().layouts, 0);

    // Moving keeps the layout: only the placement on the screen changes.
    const float x0 = list.vertices()[0].position.x;
    label->rectTransform()->set_anchoredPosition({300, 0});
    list.Build();
    EXPECT_EQ(list.stats().layouts, 0);
    EXPECT_NEAR(list.vertices()[0].position.x, x0 + 100, kPx);

    struct Change {
        const char* what;
        void (*apply)(engine::Label&);
    };
    const Change changes[] = {
        {"text", [](engine::Label& l) { l.set_text("Score 20"); }},
        {"colour", [](engine::Label& l) { l.color = {1, 1, 0, 1}; }},
        {"box width", [](engine::Label& l) { l.rectTransform()->set_sizeDelta({600, 150}); }},
        {"font size", [](engine::Label& l) { l.fontSize = 40; }},
        {"alignment", [](engine::Label& l) { l.horizontalAlignment = engine::HorizontalAlignment::Right; }},
    };
    for (const Change& c : changes) {
        c.apply(*label);
        list.Build();
        EXPECT_EQ(list.stats().layouts, 1) << c.what;
        list.Build();
        EXPECT_EQ(list.stats().layouts, 0) << c.what;
    }
    // A tint (a pressed button) recolours without a layout.
    label->tint = {0.5f, 0.5f, 0.5f, 1};
    list.Build();
    EXPECT_EQ(list.stats().layouts, 0);
    EXPECT_NEAR(list.vertices()[0].color.r, 0.5f, 1e-5f);
}

TEST_F(DrawListTest, GlyphsTheFontsLackAreCounted) {
    UiDrawList list(Fonts());
    MakeLabel("Fine", {0, 600}, {1900, 150}, "Привет ğüşİ", 60, kWhite);
    Step();
    list.Build();
    EXPECT_EQ(list.stats().glyphs, 10);
    EXPECT_EQ(list.stats().missingGlyphs, 0);
    // Han characters are not in the game's fonts: each shows as a box, and is counted.
    MakeLabel("Boxes", {0, 200}, {1900, 150}, "ok \xE6\xBC\xA2\xE5\xAD\x97", 60, kWhite);
    Step();
    list.Build();
    EXPECT_EQ(list.stats().glyphs, 14);
    EXPECT_EQ(list.stats().missingGlyphs, 2);
}

TEST_F(DrawListTest, AtlasGrowthDuringABuildLeavesNoStaleTextureCoordinates) {
    // A small atlas that the text below cannot fit: it grows while the labels are laid out,
    // after the first image's quad was already made.
    engine::FontFamily fonts(engine::LocateGameFonts(), 48.0f, 256, 256);
    UiDrawList list(fonts);
    MakeImage("Panel", {0, 0}, {1920, 1080}, kRed);
    MakeLabel("Text", {0, 0}, {1900, 1000}, "The quick brown fox jumps over the lazy dog 0123456789", 40, kWhite);
    Step();
    const auto before = fonts.atlas().generation();
    list.Build();
    ASSERT_GT(fonts.atlas().generation(), before);
    const std::vector<Vertex2D> first = list.vertices();
    list.Build();
    EXPECT_EQ(list.stats().layouts, 0);
    ASSERT_EQ(first.size(), list.vertices().size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].uv.x, list.vertices()[i].uv.x) << i;
        EXPECT_EQ(first[i].uv.y, list.vertices()[i].uv.y) << i;
    }
}

TEST_F(DrawListTest, QuadsShareADrawCallUntilASpriteBreaksTheRun) {
    UiDrawList list(Fonts());
    const engine::TextureHandle sprite{3, 1};
    list.spriteSource = [sprite](const std::string& name) {
        return name == "known" ? sprite : engine::TextureHandle{};
    };
    MakeImage("A", {0, 0}, {100, 100}, kRed);
    MakeLabel("B", {0, 200}, {400, 100}, "Fire", 40, kWhite);
    engine::UIImage* unknown = MakeImage("C", {0, 400}, {100, 100}, kRed);
    unknown->sprite = "unknown";  // unresolved: a plain fill, still in the run
    Step();
    list.Build();
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_TRUE(list.batches()[0].atlas);
    EXPECT_EQ(list.batches()[0].vertexCount, list.vertices().size());

    unknown->sprite = "known";
    MakeImage("D", {0, 600}, {100, 100}, kRed);
    Step();
    list.Build();
    ASSERT_EQ(list.batches().size(), 3u);
    EXPECT_FALSE(list.batches()[1].atlas);
    EXPECT_EQ(list.batches()[1].texture, sprite);
    EXPECT_EQ(list.batches()[1].vertexCount, 4u);
    // The sprite quad shows the whole image, its top row at the top.
    const Vertex2D* q = &list.vertices()[list.batches()[1].firstVertex];
    EXPECT_EQ(q[0].uv.y, 1.0f);
    EXPECT_EQ(q[3].uv.y, 0.0f);
}

TEST_F(DrawListTest, SliderPartsFollowTheValue) {
    UiDrawList list(Fonts());
    engine::Slider* slider = MakeSlider("Slider", {300, 300}, {900, 60}, {0.2f, 0.2f, 0.2f, 1}, {0, 1, 0, 1}, kWhite);
    // A slider with no parts of its own: its value is drawn over its track.
    engine::UIImage* bare = MakeImage("Bare", {300, 600}, {900, 60}, {0.2f, 0.2f, 0.2f, 1});
    auto* bareSlider = bare->gameObject()->AddComponent<engine::Slider>();
    for (float value : {0.0f, 0.25f, 0.5f, 1.0f}) {
        slider->set_value(value);
        bareSlider->set_value(value);
        Step();
        list.Build();
        const auto& v = list.vertices();
        // Track, fill, handle; then the bare track, its fill and its handle. An empty fill
        // draws nothing.
        const std::size_t fills = value > 0 ? 1 : 0;
        ASSERT_EQ(v.size(), (4 + 2 * fills) * 4) << value;
        const float fillWidth = 300 * value;
        if (fills) {
            ExpectRect(QuadBounds(v, 1), {100, 100, fillWidth, 20});
            ExpectRect(QuadBounds(v, 3 + fills), {100, 200, fillWidth, 20});
        }
        EXPECT_NEAR(QuadBounds(v, 1 + fills).center().x, 100 + fillWidth, kPx) << value;
        EXPECT_NEAR(QuadBounds(v, 3 + 2 * fills).center().x, 100 + fillWidth, kPx) << value;
    }
}

TEST_F(DrawListTest, ASettledScreenBuildsIntoTheSameStorage) {
    UiDrawList list(Fonts());
    for (int i = 0; i < 20; ++i) {
        MakeImage("Image", {i * 90.0f, 0}, {80, 80}, kRed)->shape = ImageShape::RoundedRect;
        MakeLabel("Label", {i * 90.0f, 100}, {80, 80}, "Go", 30, kWhite);
    }
    Step();
    list.Build();
    list.Build();
    const Vertex2D* vertices = list.vertices().data();
    const auto* batches = list.batches().data();
    for (int frame = 0; frame < 3; ++frame) {
        Step();
        list.Build();
        EXPECT_EQ(list.vertices().data(), vertices);
        EXPECT_EQ(list.batches().data(), batches);
        EXPECT_EQ(list.stats().layouts, 0);
    }
}

}  // namespace

namespace {

// Text too long for its box: drawn past the edges only when the label allows it, cut at them by
// default, and laid out smaller (whole, inside the box) when the label asks to shrink.
TEST_F(DrawListTest, TextThatDoesNotFitIsClippedOrShrunkAsTheLabelAsks) {
    struct Case {
        engine::TextOverflow overflow;
        bool insideBox;
        bool allGlyphs;
    };
    const std::string text = "Чувствительность камеры";
    for (const Case& c : {Case{engine::TextOverflow::Overflow, false, true}, Case{engine::TextOverflow::Clip, true, false},
                          Case{engine::TextOverflow::Shrink, true, true}}) {
        SCOPED_TRACE(static_cast<int>(c.overflow));
        UiDrawList list(Fonts());
        engine::Label* label = MakeLabel("Long", {300, 600}, {500, 60}, text, 60, kWhite);
        label->wordWrap = false;
        label->overflow = c.overflow;
        Step();
        list.Build();
        const UIRect box = label->screenRect();
        const auto& v = list.vertices();
        ASSERT_FALSE(v.empty());
        const UIRect all = Bounds(v, 0, v.size());
        const bool inside = all.x >= box.x - kPx && all.x + all.width <= box.x + box.width + kPx &&
                            all.y >= box.y - kPx && all.y + all.height <= box.y + box.height + kPx;
        EXPECT_EQ(inside, c.insideBox);
        // Spaces draw nothing: every other letter is a glyph.
        const size_t letters = 22;
        EXPECT_EQ(list.stats().glyphs == letters, c.allGlyphs) << list.stats().glyphs;
        engine::DestroyImmediate(label->gameObject());
    }
}

}  // namespace
