/*
 * Takes one running menu scene through a list of screen sizes and, after each change, compares the
 * rectangles the layout has worked out. The settings windows must lie on the screen, the rows
 * within their window and the menu's texts within its panel, while the two main columns must
 * change between side by side and stacked. The scene is not loaded again between sizes, so each
 * shape starts from the layout the one before it left.
 */
#include "tests/game/shipped_scene_fixture.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The main menu and its settings on the screens players hold: 16:9 and a phone's 19.5:9 sideways,
// and the phone upright.
class ScreenShapeTest : public game_testing::ShippedSceneFixture {
protected:
    ScreenShapeTest() : ShippedSceneFixture(0) {}

    engine::UIRect Rect(const std::string& path) const { return At(path)->GetComponent<engine::RectTransform>()->screenRect(); }
    // Both rectangles are in screen pixels. The half pixel of slack absorbs layout rounding: on a
    // 1920 wide screen a right edge at 1920.4 passes and one at 1920.6 fails.
    static bool Inside(const engine::UIRect& inner, const engine::UIRect& outer) {
        constexpr float kSlack = 0.5f;
        return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack && inner.x + inner.width <= outer.x + outer.width + kSlack &&
               inner.y + inner.height <= outer.y + outer.height + kSlack;
    }
};

TEST_F(ScreenShapeTest, TheSettingsStayOnTheScreenInOneColumnWhenUprightAndTheMenusTextInItsPanel) {
    // The first shape comes again at the end, after the upright one, so that a layout which goes
    // to one column and cannot come back is caught.
    struct Shape {
        int width, height;
        bool upright;
    } const shapes[] = {{1920, 1080, false}, {2340, 1080, false}, {1080, 2340, true}, {1920, 1080, false}};
    At("SettingsPanel")->SetActive(true);
    At("SettingsPanel/Aiming")->SetActive(true);  // over the main window: only their shapes count here
    Step(2);
    for (const Shape& s : shapes) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        engine::Screen::SetSize(s.width, s.height);
        // Rectangles are read only after these steps, which let the layout follow the new size.
        Step(2);
        const engine::UIRect screen{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
        struct Column {
            const char* window;
            const char* column;
        } const columns[] = {{"SettingsPanel/Window", "SettingsPanel/Window/Left"},
                             {"SettingsPanel/Window", "SettingsPanel/Window/Right"},
                             {"SettingsPanel/Aiming", "SettingsPanel/Aiming/Column"}};
        for (const Column& column : columns) {
            EXPECT_TRUE(Inside(Rect(column.window), screen)) << column.window;
            engine::Transform* c = At(column.column)->transform();
            for (int i = 0; i < c->childCount(); ++i) {
                const std::string row = std::string(column.column) + "/" + c->GetChild(i)->gameObject()->name;
                EXPECT_TRUE(Inside(Rect(row), Rect(column.window))) << row;
            }
        }
        // Screen y grows upward, so y + height is a top edge: stacked means the right column's top
        // is at or below the left column's bottom.
        const engine::UIRect left = Rect("SettingsPanel/Window/Left"), right = Rect("SettingsPanel/Window/Right");
        if (s.upright) EXPECT_LE(right.y + right.height, left.y + 0.5f) << "one column: the right one under the left";
        else EXPECT_LE(left.x + left.width, right.x + 0.5f) << "two columns side by side";
        for (const char* text : {"Menu/Title", "Menu/Tagline", "Menu/Play", "Menu/Settings", "Menu/Quit"})
            EXPECT_TRUE(Inside(Rect(text), Rect("Menu/Stripe"))) << text << " inside the menu's panel";
    }
}

}  // namespace
