// 3D text: the quads the list builds in each object's space (headless), and the same text drawn
// into a scene by the real renderer (Mesa's software GL, no display server) and read back.
#include "tests/engine/ui_draw/ui_render_suite.h"

#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/text/font_family.h"
#include "engine/ui/text_mesh.h"
#include "engine/ui_draw/text_mesh_list.h"
#include "engine/ui_draw/ui_renderer.h"
#include "tests/support/gl_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using engine::GameObject;
using engine::HorizontalAlignment;
using engine::Image;
using engine::TextMesh;
using engine::Vec3;
using engine::VerticalAlignment;
using testing_support::AtPixel;
using testing_support::Rgb;
using ui_draw_testing::kScreenHeight;
using ui_draw_testing::kScreenWidth;

// Two alphabets of multi-byte letters in one line, so the tests can't take a byte count for a
// glyph count: ten characters including the space.
const std::string kGreeting = "Привет ğüş";
constexpr int kGreetingLetters = 9;  // the space draws nothing

// Width over height of the text block at one line per unit.
float LineWidthRatio(const engine::TextMeshBatch& b) { return (b.right - b.left) / (b.top - b.bottom); }

// Needs no window: each test sets up components, calls list.Build() and reads the batches and
// stats that this one call left behind.
class TextMeshListTest : public ui_draw_testing::UiDrawFixture {
protected:
    // The alignment is left at the component's default, which the first test relies on to find the
    // block centred on the object. The object owns the returned component.
    TextMesh* MakeText(const std::string& text, float characterSize = 0.5f) {
        auto* mesh = Make("Sign")->AddComponent<TextMesh>();
        mesh->text = text;
        mesh->characterSize = characterSize;
        mesh->color = {1, 1, 0, 1};
        return mesh;
    }

    // A fresh list for each test, so nothing is laid out yet and the first Build of a text has to
    // do the work.
    engine::TextMeshList list{Fonts()};
};

TEST_F(TextMeshListTest, OneLineIsCharacterSizeTallAndCentredOnTheObject) {
    TextMesh* mesh = MakeText(kGreeting, 0.5f);
    mesh->transform()->set_position({3, 2, 1});
    list.Build();
    ASSERT_EQ(list.batches().size(), 1u);
    const engine::TextMeshBatch& b = list.batches()[0];
    EXPECT_EQ(list.stats().glyphs, kGreetingLetters);
    EXPECT_EQ(list.stats().missingGlyphs, 0);
    // With the symmetry checks below this fixes the block: top at 0.25 and bottom at -0.25 in the
    // object's own units, untouched by the object's position.
    EXPECT_NEAR(b.top - b.bottom, 0.5f, 1e-4f);
    EXPECT_NEAR(b.left, -b.right, 1e-4f);
    EXPECT_NEAR(b.top, -b.bottom, 1e-4f);
    EXPECT_GT(LineWidthRatio(b), 3.0f);
    // Every corner lies in the object's plane, inside the block; the model puts it in the world.
    for (const engine::WorldVertex& v : b.vertices) {
        // Compared exactly because the text is flat: z should be plain zero, not the result of any
        // arithmetic.
        EXPECT_EQ(v.position.z, 0.0f);
        EXPECT_GE(v.position.x, b.left - 1e-4f);
        EXPECT_LE(v.position.x, b.right + 1e-4f);
    }
    // Column 3 of the model matrix holds the translation, so the position (3, 2, 1) shows up here
    // and not in the vertices.
    EXPECT_FLOAT_EQ(b.model.at(0, 3), 3.0f);
    EXPECT_FLOAT_EQ(b.model.at(1, 3), 2.0f);

    // Rasterised sharper, the text is no bigger in the world.
    mesh->fontSize = 96;
    // The batch is fetched from the list again after this Build instead of being read through b,
    // which refers to the earlier result.
    list.Build();
    EXPECT_NEAR(list.batches()[0].top - list.batches()[0].bottom, 0.5f, 1e-4f);
}

TEST_F(TextMeshListTest, AlignmentPicksThePointOnTheObject) {
    struct Case {
        HorizontalAlignment h;
        VerticalAlignment v;
        // Where the block's left and top edges lie relative to the object's origin. Right and
        // Bottom give -1 and 1: the left edge is a whole width to the left and the top a whole
        // height above, so the bottom right corner sits on the origin.
        float left, top;  // in units of the block's width and height
    };
    const Case cases[] = {
        {HorizontalAlignment::Left, VerticalAlignment::Top, 0.0f, 0.0f},
        {HorizontalAlignment::Right, VerticalAlignment::Bottom, -1.0f, 1.0f},
        {HorizontalAlignment::Center, VerticalAlignment::Top, -0.5f, 0.0f},
        {HorizontalAlignment::Left, VerticalAlignment::Middle, 0.0f, 0.5f},
    };
    // One mesh serves all the cases, so each pass also shows that a change of alignment alone
    // reaches the next Build.
    TextMesh* mesh = MakeText("Harita\nKöprü");
    for (const Case& c : cases) {
        mesh->horizontalAlignment = c.h;
        mesh->verticalAlignment = c.v;
        list.Build();
        ASSERT_EQ(list.batches().size(), 1u);
        const engine::TextMeshBatch& b = list.batches()[0];
        const float w = b.right - b.left, h = b.top - b.bottom;
        EXPECT_NEAR(h, 1.0f, 1e-4f) << "two lines of 0.5";
        EXPECT_NEAR(b.left, c.left * w, 1e-4f) << static_cast<int>(c.h);
        EXPECT_NEAR(b.top, c.top * h, 1e-4f) << static_cast<int>(c.v);
    }
}

// stats().layouts counts the work of the latest Build, not a running total: it reads 1, then 0
// after a mere move, then 1 again for each changed property.
TEST_F(TextMeshListTest, LaysOutAgainOnlyWhenSomethingChanged) {
    TextMesh* mesh = MakeText(kGreeting);
    list.Build();
    EXPECT_EQ(list.stats().layouts, 1);
    const float wide = LineWidthRatio(list.batches()[0]);
    mesh->transform()->set_position({0, 5, 0});  // moving needs no new layout
    list.Build();
    EXPECT_EQ(list.stats().layouts, 0);

    mesh->text = "Пр";
    list.Build();
    EXPECT_EQ(list.stats().layouts, 1);
    // Two letters against nine and a space. The ratio is compared because it depends on the text
    // and not on the character size.
    EXPECT_LT(LineWidthRatio(list.batches()[0]), wide * 0.5f);

    mesh->color = {0, 1, 0, 1};
    list.Build();
    EXPECT_EQ(list.stats().layouts, 1);
    // The colour is stored in each vertex, which is why changing it counts as a layout although no
    // glyph moves.
    EXPECT_EQ(list.batches()[0].vertices[0].color.r, 0.0f);
    EXPECT_EQ(list.batches()[0].vertices[0].color.g, 1.0f);

    mesh->characterSize = 2;
    list.Build();
    EXPECT_EQ(list.stats().layouts, 1);
    EXPECT_NEAR(list.batches()[0].top - list.batches()[0].bottom, 2.0f, 1e-4f);
}

// Four separate reasons to be left out: a disabled component, an inactive object, empty text and
// zero size. None may leave an empty batch behind or be counted as a mesh.
TEST_F(TextMeshListTest, HiddenOrEmptyMeshesGiveNothing) {
    TextMesh* mesh = MakeText(kGreeting);
    mesh->set_enabled(false);
    TextMesh* onInactive = MakeText(kGreeting);
    onInactive->gameObject()->SetActive(false);
    MakeText("");
    MakeText(kGreeting, 0.0f);
    list.Build();
    EXPECT_TRUE(list.batches().empty());
    EXPECT_EQ(list.stats().meshes, 0);

    mesh->set_enabled(true);
    list.Build();
    // Exactly one: the other three stay out for their own reasons.
    EXPECT_EQ(list.batches().size(), 1u);
}

TEST_F(TextMeshListTest, HeadlessFramesWithTextRunFine) {
    // No window, no renderer: the render system still steps and nothing draws the text.
    engine::RenderSystem::Install(*engine, nullptr);
    MakeText(kGreeting);
    Make("Camera")->AddComponent<engine::Camera>();
    Step(3);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

// ---------------------------------------------------------------------------------------------

bool IsText(Rgb c) { return c.r > 150 && c.g > 150 && c.b < 80; }  // yellow

// The screen columns and rows that hold text-coloured pixels.
struct Extent {
    int pixels = 0;
    // Starting values beyond any real pixel, so the first hit replaces all four. With no hit they
    // stay as they are and width() and the centres mean nothing, so check pixels first.
    int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
    // Both end columns count: left 10 and right 12 make a width of 3.
    [[nodiscard]] int width() const { return right - left + 1; }
    [[nodiscard]] float centreX() const { return (left + right) * 0.5f; }
    [[nodiscard]] float centreY() const { return (bottom + top) * 0.5f; }
};

// Scans columns x0 to x1, both included and clamped to the image. A negative x1 stands for the
// last column, and a range that ends before it starts yields no pixels. Rows count upwards from
// the bottom, so top is the largest y.
Extent TextExtent(const Image& image, int x0 = 0, int x1 = -1) {
    if (x1 < 0) x1 = image.width - 1;
    Extent e;
    for (int y = 0; y < image.height; ++y) {
        for (int x = std::max(x0, 0); x <= std::min(x1, image.width - 1); ++x) {
            if (!IsText(AtPixel(image, x, y))) continue;
            ++e.pixels;
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
            e.bottom = std::min(e.bottom, y);
            e.top = std::max(e.top, y);
        }
    }
    return e;
}

class TextMeshRenderTest : public ui_draw_testing::UiRenderSuite {
protected:
    void SetUp() override {
        UiRenderSuite::SetUp();
        // Without a render system no scene is built and the pointers below keep their null values.
        if (!system) return;

        GameObject* cameraObject = Make("Camera");
        // Same x and y as the text and five units in front of it, so the text's origin projects to
        // the middle of the screen, where the tests look for it.
        cameraObject->transform()->set_position({0, 1, -5});
        camera = cameraObject->AddComponent<engine::Camera>();
        // A grey backdrop behind the text, unlit so its shade is known.
        backdrop = MakeBox("Backdrop", {0, 1, 3}, {30, 20, 0.2f});
        text = Make("Sign")->AddComponent<TextMesh>();
        text->transform()->set_position({0, 1, 0});
        text->text = kGreeting;
        text->characterSize = 0.5f;
        // Must satisfy IsText, which the grey of the boxes does not: its channels are equal, so
        // none can be bright red and green with low blue.
        text->color = {1, 1, 0, 1};
    }

    GameObject* MakeBox(const std::string& name, Vec3 position, Vec3 size) {
        GameObject* o = Make(name);
        o->transform()->set_position(position);
        auto* r = o->AddComponent<engine::MeshRenderer>();
        r->mesh = engine::Mesh::Box(size);
        r->set_material(grey);
        return o;
    }

    // Where a point of the text's plane lands on the screen, in pixels from the bottom left.
    [[nodiscard]] engine::Vec2 OnScreen(float localX, float localY) const {
        const Vec3 world = text->transform()->TransformPoint({localX, localY, 0});
        // The viewport point is a fraction of the screen, so 0.5 becomes half of kScreenWidth. The
        // cast keeps the aspect ratio from being cut to a whole number.
        const Vec3 v = camera->WorldToViewportPoint(world, static_cast<float>(kScreenWidth) / kScreenHeight);
        return {v.x * kScreenWidth, v.y * kScreenHeight};
    }

    // The drawn width the text's block should have on screen.
    [[nodiscard]] float ExpectedWidth() const {
        // Reads the batch built for the last drawn frame, so call Frame() first, and again after a
        // change of text. With no batch, at(0) throws.
        const engine::TextMeshBatch& b = ui->textMeshes().list().batches().at(0);
        return OnScreen(b.right, 0).x - OnScreen(b.left, 0).x;
    }

    engine::Camera* camera = nullptr;
    GameObject* backdrop = nullptr;
    TextMesh* text = nullptr;
    // One material shared by every box. It is initialised with the fixture, before SetUp calls
    // MakeBox.
    std::shared_ptr<engine::Material> grey =
        std::make_shared<engine::Material>(engine::Color{0.5f, 0.5f, 0.5f, 1}, engine::MaterialMode::Unlit);
};

TEST_F(TextMeshRenderTest, TextShowsCentredAtItsSizeWithEveryGlyph) {
    const Image image = Frame();
    ASSERT_TRUE(engine::WritePng(image, "/tmp/crosswire_text_mesh.png"));
    EXPECT_EQ(ui->textMeshes().stats().missingGlyphs, 0);
    EXPECT_EQ(ui->textMeshes().stats().glyphs, kGreetingLetters);
    EXPECT_EQ(renderer->stats().worldQuads, kGreetingLetters);
    // One quad for each visible glyph, all sent in a single draw call.
    EXPECT_EQ(renderer->stats().worldQuadDrawCalls, 1);

    const Extent e = TextExtent(image);
    // Stops here when hardly anything was drawn, since the extent of an empty result would make
    // the checks below meaningless.
    ASSERT_GT(e.pixels, 200);
    const float expected = ExpectedWidth();
    EXPECT_NEAR(e.width(), expected, expected * 0.12f);
    EXPECT_NEAR(e.centreX(), kScreenWidth / 2.0f, 6.0f);
    // Looser than the horizontal check because letters don't fill their line evenly: some have
    // tails below it and others marks above.
    EXPECT_NEAR(e.centreY(), kScreenHeight / 2.0f, 12.0f);
    // Each glyph shows in its own column of the screen, the first letter on the left.
    const engine::TextMeshBatch& b = ui->textMeshes().list().batches().at(0);
    // Four vertices make a glyph, and the first two give its left and right ends. For ends at
    // 100.4 and 120.8 the columns 101 to 119 are searched, which keeps a neighbour's edge pixels
    // out.
    for (std::size_t g = 0; g < b.vertices.size(); g += 4) {
        const float x0 = OnScreen(b.vertices[g].position.x, 0).x;
        const float x1 = OnScreen(b.vertices[g + 1].position.x, 0).x;
        EXPECT_GT(TextExtent(image, static_cast<int>(x0) + 1, static_cast<int>(x1) - 1).pixels, 4)
            << "glyph " << g / 4 << " between x " << x0 << " and " << x1;
    }
    // Mirrored text would fail here, as its first vertex would lie at the right end of the drawn
    // pixels.
    EXPECT_LT(OnScreen(b.vertices[0].position.x, 0).x, e.left + 6.0f) << "'П' starts the line";
    // Grey backdrop around it.
    const Rgb c = AtPixel(image, kScreenWidth / 2, kScreenHeight / 2 + 40);
    // Half intensity is about 128 in each channel. Red close to blue rules out yellow from the
    // text.
    EXPECT_TRUE(c.r > 100 && c.r < 160 && std::abs(c.r - c.b) < 10) << c.r << " " << c.g << " " << c.b;
}

TEST_F(TextMeshRenderTest, WallInFrontHidesTheText) {
    EXPECT_GT(TextExtent(Frame()).pixels, 200);
    // Stands between the camera at z -5 and the text at z 0. The frame before it shows that the
    // text was visible until then.
    MakeBox("Wall", {0, 1, -2}, {6, 4, 0.2f});
    const Image image = Frame();
    ASSERT_TRUE(engine::WritePng(image, "/tmp/crosswire_text_mesh_wall.png"));
    EXPECT_EQ(TextExtent(image).pixels, 0);
    EXPECT_EQ(renderer->stats().worldQuads, kGreetingLetters) << "drawn, and hidden by depth";
}

TEST_F(TextMeshRenderTest, NewTextChangesTheWidthTheSameFrame) {
    const Extent before = TextExtent(Frame());
    // Seventeen characters with two spaces, so fifteen glyphs: the greeting's nine and six more.
    // The single Frame() below must already show them.
    text->text = "Привет ğüş Привет";
    const Image image = Frame();
    ASSERT_TRUE(engine::WritePng(image, "/tmp/crosswire_text_mesh_longer.png"));
    const Extent after = TextExtent(image);
    const float expected = ExpectedWidth();
    EXPECT_GT(after.width(), before.width() * 1.4f);
    EXPECT_NEAR(after.width(), expected, expected * 0.12f);
    EXPECT_EQ(renderer->stats().worldQuads, kGreetingLetters + 6);
}

TEST_F(TextMeshRenderTest, DisabledOrRemovedTextDrawsNothing) {
    EXPECT_GT(TextExtent(Frame()).pixels, 200);
    text->set_enabled(false);
    Image image = Frame();
    EXPECT_EQ(TextExtent(image).pixels, 0);
    // Unlike text behind a wall, disabled text is not even submitted.
    EXPECT_EQ(renderer->stats().worldQuads, 0);
    text->set_enabled(true);
    EXPECT_GT(TextExtent(Frame()).pixels, 200);
    // Once the drawer is gone the renderer no longer calls it.
    ui.reset();
    image = Frame();
    EXPECT_EQ(TextExtent(image).pixels, 0);
}

}  // namespace
