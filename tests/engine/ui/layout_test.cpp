#include "tests/engine/ui/ui_fixture.h"

#include "engine/core/instantiate.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_registration.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::RectTransform;
using engine::Screen;
using engine::UIRect;
using engine::Vec2;
using ui_testing::UiFixture;

constexpr float kTolerance = 0.01f;

void ExpectRect(const UIRect& actual, const UIRect& expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.width, expected.width, kTolerance);
    EXPECT_NEAR(actual.height, expected.height, kTolerance);
}

TEST(CanvasScaleTest, BlendsWidthAndHeightRatios) {
    struct Case {
        float width, height, match, scale;
    };
    const Case cases[] = {
        {1920, 1080, 0.5f, 1.0f},
        {3840, 2160, 0.5f, 2.0f},
        {960, 540, 0.0f, 0.5f},
        {1920, 2160, 0.0f, 1.0f},              // width decides
        {1920, 2160, 1.0f, 2.0f},              // height decides
        {1920, 2160, 0.5f, std::sqrt(2.0f)},   // geometric middle
        {0, 1080, 0.5f, 1.0f},                 // a degenerate screen falls back to 1
    };
    for (const Case& c : cases)
        EXPECT_NEAR(engine::CanvasScale({1920, 1080}, c.match, c.width, c.height), c.scale, 1e-4f)
            << c.width << "x" << c.height << " match " << c.match;
}

using LayoutTest = UiFixture;

TEST_F(LayoutTest, CornerAnchoredControlsStayInTheirCornersWhenTheScreenIsResized) {
    // Each control sits 20 canvas units in from its corner, with its pivot in that corner.
    struct Corner {
        const char* name;
        Vec2 anchor;
    };
    const Corner corners[] = {{"BottomLeft", {0, 0}}, {"BottomRight", {1, 0}}, {"TopLeft", {0, 1}}, {"TopRight", {1, 1}}};
    std::vector<RectTransform*> rects;
    for (const Corner& c : corners) {
        RectTransform* r = MakeRect(c.name, {}, {200, 100});
        r->SetAnchors(c.anchor, c.anchor);
        r->set_pivot(c.anchor);
        r->set_anchoredPosition({c.anchor.x > 0 ? -20.0f : 20.0f, c.anchor.y > 0 ? -20.0f : 20.0f});
        rects.push_back(r);
    }
    const Vec2 screens[] = {{1920, 1080}, {1280, 720}, {2400, 1080}, {1080, 1920}};
    for (Vec2 screen : screens) {
        Screen::SetSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        const float s = canvas->scaleFactor();
        for (size_t i = 0; i < rects.size(); ++i) {
            const Vec2 a = corners[i].anchor;
            const UIRect r = rects[i]->screenRect();
            const float left = a.x > 0 ? screen.x - 20 * s - 200 * s : 20 * s;
            const float bottom = a.y > 0 ? screen.y - 20 * s - 100 * s : 20 * s;
            SCOPED_TRACE(std::string(corners[i].name) + " on " + std::to_string(static_cast<int>(screen.x)) + "x" +
                         std::to_string(static_cast<int>(screen.y)));
            ExpectRect(r, {left, bottom, 200 * s, 100 * s});
        }
    }
}

TEST_F(LayoutTest, StretchedParentsPivotsAndScalesCompose) {
    Screen::SetSize(3840, 2160);  // scale 2
    RectTransform* panel = MakeRect("Panel", {}, {});
    panel->SetAnchors({0, 0}, {1, 1});  // the whole canvas, 50 units in from each edge
    panel->set_sizeDelta({-100, -100});
    panel->set_pivot({0.5f, 0.5f});
    ExpectRect(panel->rect(), {-910, -490, 1820, 980});
    ExpectRect(panel->screenRect(), {100, 100, 3640, 1960});

    RectTransform* child = MakeRect("Child", {}, {100, 40}, panel->gameObject());
    child->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    child->set_pivot({0.5f, 0.5f});
    child->set_anchoredPosition({10, 0});
    ExpectRect(child->canvasRect(), {960 + 10 - 50, 540 - 20, 100, 40});

    // Doubling the panel's scale doubles the child's size and its offset from the panel's pivot.
    panel->transform()->set_localScale({2, 2, 1});
    engine::LayoutVersion::MarkDirty();
    ExpectRect(child->canvasRect(), {960 + 20 - 100, 540 - 40, 200, 80});
    EXPECT_NEAR(child->screenScale().x, 4.0f, 1e-5f);
}

TEST_F(LayoutTest, SettersShowAtOnceAndTransformMovesByTheNextFrame) {
    RectTransform* r = MakeRect("Button", {100, 100}, {50, 50});
    EXPECT_EQ(r->screenRect(), (UIRect{100, 100, 50, 50}));
    r->set_sizeDelta({80, 60});
    EXPECT_EQ(r->screenRect(), (UIRect{100, 100, 80, 60}));

    // Code that places a control through its Transform (a map button) adds to the anchored
    // position; such changes are picked up at the next frame.
    r->transform()->set_localPosition({-40, 10, 0});
    Step();
    EXPECT_EQ(r->screenRect(), (UIRect{60, 110, 80, 60}));

    // Moving under another parent is picked up at once.
    RectTransform* other = MakeRect("Other", {500, 500}, {10, 10});
    r->transform()->SetParent(other->transform(), false);
    EXPECT_EQ(r->screenRect(), (UIRect{560, 610, 80, 60}));
}

// Copies go through the registry's fields; the cached rectangle is the copy's own.
TEST_F(LayoutTest, CopiedRectTransformKeepsItsFieldsButNotItsCache) {
    engine::RegisterUiTypes();
    RectTransform* r = MakeRect("Source", {30, 40}, {10, 20});
    const UIRect before = r->screenRect();
    engine::GameObject* copied = engine::Instantiate(*r->gameObject(), r->transform()->parent());
    const RectTransform* copy = copied->GetComponent<RectTransform>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->anchoredPosition(), (Vec2{30, 40}));
    EXPECT_EQ(copy->sizeDelta(), (Vec2{10, 20}));
    EXPECT_EQ(copy->pivot(), (Vec2{0, 0}));
    r->set_anchoredPosition({0, 0});
    EXPECT_NE(r->screenRect(), before);
    EXPECT_EQ(copy->screenRect(), before);
}

}  // namespace
