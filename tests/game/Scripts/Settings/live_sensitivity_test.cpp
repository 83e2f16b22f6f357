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
    float Sensitive(const std::string& path) const { return At(path)->GetComponent<CameraController>()->sensitive(); }
};

// Moved from the pause menu, the two look sensitivities reach the view and both launchers'
// heads at once, not only at the next load, and are kept as before.
TEST_F(LiveSensitivityTest, ThePauseMenuSlidersTurnTheViewsAtOnce) {
    struct Row {
        const char* slider;
        std::vector<const char*> views;
        float (*stored)();
    };
    const Row rows[] = {
        {"SettingsPanel/Window/Left/CameraSensitive/Slider", {"Player/Camera"}, &Settings::cameraSensitive},
        {"SettingsPanel/Window/Left/PtyrSensitive/Slider",
         {"Launcher/Head", "Ruins Location/Ruins Launcher/Head"},
         &Settings::ptyrSensitive},
    };
    Tap("PauseMenu/PauseButton");
    Tap("PauseMenu/Panel/Settings");
    for (const Row& row : rows) {
        Touch(row.slider, 0.8f);
        const float set = At(row.slider)->GetComponent<engine::Slider>()->value();
        EXPECT_NEAR(set, 0.8f, 0.05f) << row.slider;
        EXPECT_FLOAT_EQ(row.stored(), set) << row.slider;
        for (const char* view : row.views) EXPECT_FLOAT_EQ(Sensitive(view), set) << view;
    }
}

}  // namespace
