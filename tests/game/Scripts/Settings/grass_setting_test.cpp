#include "tests/game/battlefield_fixture.h"

#include "game/Scripts/Settings/settings.h"

#include "engine/core/game_object.h"
#include "engine/render/grass_field.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class GrassSettingTest : public game_testing::BattlefieldFixture {};

// The battlefield grows grass round the player, and the settings screen's switch turns it off
// and on again while the map runs.
TEST_F(GrassSettingTest, TheGrassSwitchShowsAndHidesTheBattlefieldsTufts) {
    auto* field = At("Terrain/Grass")->GetComponent<engine::GrassField>();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->mesh);
    EXPECT_EQ(field->shown(), Settings::grass());
    int tufts = 0;
    field->ForEachTuft(0, 0, 1, [&tufts](const engine::Mat4&) { ++tufts; });
    EXPECT_GT(tufts, 100) << "round the middle of the map";
    int atStart = 0;
    field->ForEachTuft(2, -36, 1, [&atStart](const engine::Mat4& m) { atStart += std::abs(m.m[12] - 2) < 5 && std::abs(m.m[14] + 36) < 5; });
    EXPECT_EQ(atStart, 0) << "none on the start position's floor";
    Settings::set_grass(false);
    EXPECT_FALSE(field->shown());
    Settings::set_grass(true);
    EXPECT_TRUE(field->shown());
}

}  // namespace
