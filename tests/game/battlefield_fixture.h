/*
 * Starts a test in the battlefield by passing its number, 1, to the shipped scene fixture.
 */
#pragma once

#include "tests/game/shipped_scene_fixture.h"

namespace testing_support {

// The shipped battlefield.
class BattlefieldFixture : public ShippedSceneFixture {
protected:
    static constexpr int kBattlefield = 1;

    BattlefieldFixture() : ShippedSceneFixture(kBattlefield) {}
};

}  // namespace testing_support
