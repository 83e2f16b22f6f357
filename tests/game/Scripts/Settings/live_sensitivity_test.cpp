#include "tests/game/battlefield_fixture.h"

#include "game/Scripts/Player/camera_controller.h"
#include "game/Scripts/Settings/settings.h"

#include "engine/ui/slider.h"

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

}  // namespace
