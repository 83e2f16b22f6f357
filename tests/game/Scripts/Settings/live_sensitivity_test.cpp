#include "tests/game/battlefield_fixture.h"

#include "game/Scripts/Player/camera_controller.h"
#include "game/Scripts/Settings/settings.h"
#include "game/Scripts/UI/pointer_drag_hook.h"

#include "engine/core/transform.h"
#include "engine/ui/slider.h"

#include <cmath>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LiveSensitivityTest : public testing_support::BattlefieldFixture {
protected:
    const CameraController& View(const std::string& path) const { return *At(path)->GetComponent<CameraController>(); }
};

float Sensitive(const CameraController& c) { return c.sensitive(); }
float Vertical(const CameraController& c) { return c.vertical(); }

// Moved from the pause menu, the look sensitivities and the up-down factor reach the view and
// both launchers' heads at once, not only at the next load, and are kept as before.
TEST_F(LiveSensitivityTest, ThePauseMenuSlidersTurnTheViewsAtOnce) {
    struct Row {
        const char* window;  // the button that opens the slider's window, if not the settings'
        const char* slider;
        std::vector<const char*> views;
        float (*stored)();
        float (*applied)(const CameraController&);
    };
    const std::vector<const char*> launchers{"Launcher/Head", "Ruins Location/Ruins Launcher/Head"};
    const Row rows[] = {
        {nullptr, "SettingsPanel/Window/Left/CameraSensitive/Slider", {"Player/Camera"}, &Settings::cameraSensitive, &Sensitive},
        {nullptr, "SettingsPanel/Window/Left/PtyrSensitive/Slider", launchers, &Settings::ptyrSensitive, &Sensitive},
        {"SettingsPanel/Window/Right/Aiming/Open",
         "SettingsPanel/Aiming/Column/VerticalLook/Slider",
         {"Player/Camera", launchers[0], launchers[1]},
         &Settings::verticalLook,
         &Vertical},
    };
    Tap("PauseMenu/PauseButton");
    Tap("PauseMenu/Panel/Settings");
    for (const Row& row : rows) {
        if (row.window) Tap(row.window);
        Touch(row.slider, 0.8f);
        const float set = At(row.slider)->GetComponent<engine::Slider>()->value();
        EXPECT_NE(set, 1.0f) << row.slider << ": the touch moved it off the default";
        EXPECT_FLOAT_EQ(row.stored(), set) << row.slider;
        for (const char* view : row.views) EXPECT_FLOAT_EQ(row.applied(View(view)), set) << row.slider << " on " << view;
    }
}

// At the first run's settings a drag up turns the player's view as far as the same drag
// sideways, and the launcher's head likewise: the view pitches by its sensitivity's square, which
// its prefab evens, so a new player's up and down is not four times slower than sideways.
TEST_F(LiveSensitivityTest, AtTheFirstRunUpAndDownTurnAsFarAsSideways) {
    CameraController& view = const_cast<CameraController&>(View("Player/Camera"));
    engine::Transform* body = At("Player")->transform();
    const auto drag = [this](engine::Vec2 delta) {
        engine::PointerEventData d;
        d.delta = delta;
        PointerDragHook::onDrag.Invoke(d);
        Step();
        engine::PointerEventData end;
        PointerDragHook::onEndDrag.Invoke(end);
        Step();
    };
    const auto wrapped = [](float degrees) { return std::remainder(degrees, 360.0f); };
    const float yaw = body->eulerAngles().y;
    drag({8, 0});
    const float sideways = std::fabs(wrapped(body->eulerAngles().y - yaw));
    const float pitch = view.rotation().x;
    drag({0, 8});
    const float upDown = std::fabs(wrapped(view.rotation().x - pitch));
    ASSERT_GT(sideways, 0.5f) << "the drag turned the player";
    EXPECT_NEAR(upDown, sideways, 0.01f);

    // The launcher's head: its drag's two axes each turn by the sensitivity alone.
    const CameraController& head = View("Launcher/Head");
    EXPECT_FLOAT_EQ(head.pitchFactor(), 1.0f);
}

}  // namespace
