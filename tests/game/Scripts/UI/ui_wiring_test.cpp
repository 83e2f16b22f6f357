#include "tests/game/UIInputSystem/input_fixture.h"

#include "game/Scripts/UI/eyes_axis.h"
#include "game/Scripts/UI/flag.h"
#include "game/Scripts/UI/joy_axis.h"
#include "game/Scripts/UI/pointer_drag_hook.h"
#include "game/UIInputSystem/u_input.h"

#include "engine/data/entry_calls.h"
#include "engine/data/scene_file.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/cursor.h"
#include "engine/ui/input_control.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <SDL_keycode.h>

namespace {

using engine::InputSimulator;
using engine::Vec2;
using Varnelo::UIInputSystem::UInput;

class Blinks : public engine::Component {
public:
    int closed = 0;
    void OnActivate() override { EyesAxis::onClose.Add(this, &Blinks::Closed); }
    void OnDeactivate() override { EyesAxis::onClose.Remove(this, &Blinks::Closed); }

private:
    void Closed() { ++closed; }
};

// Reads "Fire" in its frame step, where the game reads its buttons.
class FireReader : public engine::Component {
public:
    int downs = 0;
    void OnFrame() override { downs += UInput::GetButtonDown("Fire"); }
};

class UiWiringTest : public input_testing::InputFixture {
protected:
    ~UiWiringTest() override {
        engine::Cursor::SetLocked(false);
        engine::Cursor::set_visible(true);
    }
};

// The input controls as a scene file builds them, by their data names, with their signals
// wired to entry points: a look area toggling a flag, whose two signals lock and free the
// pointer through the static entry point.
TEST_F(UiWiringTest, AHudFromDataFeedsTheRegistryAndCallsItsListenersByName) {
    const auto scene = nlohmann::json::parse(R"({"objects": [
        {"name": "Registry", "components": [{"type": "UInput"}]},
        {"name": "Lock", "components": [{"type": "Flag",
            "onTrue": [{"static": "Cursor", "call": "Lock", "raised": true}],
            "onFalse": [{"static": "Cursor", "call": "Lock", "raised": true}]}]},
        {"name": "Hud", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
            {"name": "DragArea", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                 "anchoredPosition": [960, 0], "sizeDelta": [960, 1080]},
                {"type": "Image"},
                {"type": "PointerDragHook",
                 "onEndDragEvent": [{"target": "/Lock", "component": "Flag", "call": "Toggle"}]},
                {"type": "UAxis"}, {"type": "EyesAxis"}]},
            {"name": "Fire", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                 "anchoredPosition": [1700, 100], "sizeDelta": [100, 100]},
                {"type": "Image"}, {"type": "Button"}, {"type": "UButton", "id": "Fire"}]},
            {"name": "Stick", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                 "anchoredPosition": [100, 100], "sizeDelta": [200, 200]},
                {"type": "Image"}, {"type": "VirtualJoystick"}, {"type": "JoyAxis"}, {"type": "UAxis", "id": "Move"}]},
            {"name": "Eyes", "components": [{"type": "RectTransform"}, {"type": "EyesAxis"}, {"type": "UAxis", "id": "Eyes"}]}
        ]}
    ]})");
    engine::Runtime::RegisterEngineTypes();
    engine::SceneFile::Build(scene, "hud");
    // The scene's own UInput closes the frames from now on.
    engine::DestroyImmediate(input->gameObject());
    auto* blinks = Make("Blinks")->AddComponent<Blinks>();
    auto* reader = Make("Reader")->AddComponent<FireReader>();

    EXPECT_NE(UInput::FindButton("Fire"), nullptr);
    EXPECT_NE(UInput::FindAxis("Move"), nullptr);
    EXPECT_NE(UInput::FindAxis("Eyes"), nullptr);
    EXPECT_NE(UInput::FindAxis("DragArea"), nullptr);

    InputSimulator::KeyDown(SDLK_f);
    InputSimulator::KeyDown(SDLK_w);
    Step(2);
    EXPECT_EQ(reader->downs, 1);
    EXPECT_TRUE(UInput::GetButton("Fire"));
    EXPECT_EQ(UInput::GetAxis("Move"), (Vec2{0, 1}));

    // Each finished drag on the look area toggles the flag, and the flag locks or frees.
    for (const bool locked : {true, false}) {
        InputSimulator::PointerDown(1, {1400, 500});
        InputSimulator::PointerMove(1, {1450, 500});
        InputSimulator::PointerUp(1, {1450, 500});
        Step();
        EXPECT_EQ(engine::Cursor::locked(), locked);
        EXPECT_EQ(engine::Cursor::visible(), !locked);
    }

    // The eye element's animation event closes the eyes by name.
    EXPECT_EQ(engine::CallEntryPoint(*engine::GameObject::Find("Eyes"), "OnClose"), 1);
    EXPECT_EQ(blinks->closed, 1);
    EXPECT_TRUE(engine::CallStatic("Cursor.Lock", "true"));
    EXPECT_TRUE(engine::Cursor::locked());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

}  // namespace
