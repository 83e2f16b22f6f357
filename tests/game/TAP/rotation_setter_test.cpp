/*
 * Checks a component that turns its object's local rotation back to a goal over several frames and
 * then removes itself. The goal is the target's local rotation, or the identity when no target is
 * set. Switching the object off midway must jump to the goal at once.
 */
#include "tests/game/game_fixture.h"

#include "game/TAP/rotation_setter.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/quat.h"

#include <gtest/gtest.h>

namespace {

using engine::Quat;

class RotationSetterTest : public game_testing::GameFixture {};

struct TurnCase {
    const char* name;
    bool withTarget;
    Quat goal;
};

// Turned 90 degrees away from its goal, the object comes back a little more every frame, snaps
// onto the goal at the end and the setter is gone.
TEST_F(RotationSetterTest, TurnsBackToTheGoalThenRemovesItself) {
    const TurnCase cases[] = {
        {"no target: the identity", false, Quat::identity()},
        {"the target's local rotation", true, Quat::Euler(0, 30, 10)},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* head = Make("Head");
        // The extra turn is applied on top of the goal, so both cases start 90 degrees away from
        // it.
        head->transform()->set_localRotation(Quat::Euler(0, 90, 0) * c.goal);
        auto* setter = head->AddComponent<RotationSetter>();
        if (c.withTarget) {
            engine::GameObject* rest = Make("Rest");
            rest->transform()->set_localRotation(c.goal);
            setter->target = rest->transform();
        }
        // Turns false once the setter is destroyed, which ends the loop; the raw pointer could not
        // tell.
        const engine::Ref<RotationSetter> alive(setter);
        float last = Quat::Angle(head->transform()->localRotation(), c.goal);
        int frames = 0;
        // The limit ends the loop if the setter stays, and the check on alive then fails.
        while (alive && frames < 300) {
            Step();
            ++frames;
            const float now = Quat::Angle(head->transform()->localRotation(), c.goal);
            EXPECT_LE(now, last);
            last = now;
        }
        EXPECT_FALSE(alive);
        EXPECT_GT(frames, 10);
        const Quat q = head->transform()->localRotation();
        // q and -q are the same rotation, so a dot product of -1 is as good as 1.
        EXPECT_NEAR(std::abs(Quat::Dot(q, c.goal)), 1.0f, 1e-6f);
        EXPECT_EQ(head->GetComponent<RotationSetter>(), nullptr);
    }
}

TEST_F(RotationSetterTest, DeactivationSnapsToTheGoalAndSaysSo) {
    engine::GameObject* head = Make("Turret head");
    head->transform()->set_localRotation(Quat::Euler(0, 90, 0));
    const engine::Ref<RotationSetter> setter(head->AddComponent<RotationSetter>());
    Step();
    ASSERT_TRUE(setter);

    head->SetActive(false);
    EXPECT_EQ(head->transform()->localRotation(), Quat::identity());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Disable: Turret head"));
    Step();
    // The jump and the log line are checked before this Step, the removal only after it.
    EXPECT_FALSE(setter);
    head->SetActive(true);
    EXPECT_EQ(head->GetComponent<RotationSetter>(), nullptr);
}

}  // namespace
