/*
 * Parses a small interface scene from JSON text, builds live objects from it and checks them
 * twice: first the loaded field values and the rectangle they lead to, then a simulated tap that
 * has to reach the loaded button's click listener.
 */
#include "tests/engine/ui/ui_fixture.h"
#include "engine/data/json.h"

#include "engine/data/scene_file.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_registration.h"
#include "engine/ui/virtual_joystick.h"

#include <gtest/gtest.h>

namespace {

using engine::Vec2;

class UiDataTest : public ui_testing::UiFixture {
protected:
    // Runs before each test body, so the UI component types named in the JSON are registered
    // before the scene is built.
    UiDataTest() { engine::RegisterUiTypes(); }
};

TEST_F(UiDataTest, AControlsSceneLoadsWithItsFieldsAndWorks) {
    const auto scene = nlohmann::json::parse(R"({"objects": [
        {"name": "Hud", "components": [{"type": "Canvas", "sortingOrder": 2}, {"type": "RectTransform"}],
         "children": [
            {"name": "Use", "components": [
                {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                 "anchoredPosition": [-20, 20], "sizeDelta": [200, 200]},
                {"type": "Image", "shape": "Circle", "color": {"r": 1, "g": 0.5, "b": 0, "a": 1}},
                {"type": "Button", "interactable": true}]},
            {"name": "Volume", "components": [
                {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                 "sizeDelta": [400, 40]},
                {"type": "Image"},
                {"type": "Slider", "value": 0.5}]}]}]})");
    const auto roots = engine::SceneFile::Build(scene, "hud.json");
    // Stops the test here on a wrong count, since the next line indexes the first root.
    ASSERT_EQ(roots.size(), 1u);
    engine::GameObject* hud = roots[0];
    EXPECT_EQ(hud->GetComponent<engine::Canvas>()->sortingOrder, 2);

    engine::GameObject* use = hud->transform()->Find("Use")->gameObject();
    // The right edge is 1920 - 20 = 1900 and the width 200, so x is 1700; the bottom pivot puts y
    // at 20.
    EXPECT_EQ(use->GetComponent<engine::RectTransform>()->screenRect(), (engine::UIRect{1700, 20, 200, 200}));
    const auto* image = use->GetComponent<engine::UIImage>();
    EXPECT_EQ(image->shape, engine::ImageShape::Circle);
    EXPECT_FLOAT_EQ(image->color.g, 0.5f);
    EXPECT_FLOAT_EQ(hud->transform()->Find("Volume")->gameObject()->GetComponent<engine::Slider>()->value(), 0.5f);

    int clicks = 0;
    use->GetComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });
    // The middle of Use: 1700 + 100 and 20 + 100. The click is counted only after the Step that
    // follows.
    engine::InputSimulator::Tap(3, {1800, 120});
    Step();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
