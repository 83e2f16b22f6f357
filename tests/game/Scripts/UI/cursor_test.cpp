/*
 * Checks that Cursor::Lock changes the engine pointer's lock and its visibility together, also
 * when the same state is asked for twice.
 */
#include "tests/support/engine_fixture.h"

#include "game/Scripts/UI/cursor.h"

#include "engine/ui/cursor.h"

#include <gtest/gtest.h>

namespace {

class CursorTest : public testing_support::EngineFixture {
protected:
    // The pointer state is static and outlives the fixture, so it is put back for the next test.
    ~CursorTest() override {
        engine::Cursor::SetLocked(false);
        engine::Cursor::set_visible(true);
    }
};

TEST_F(CursorTest, ALockedPointerIsHiddenAndAFreeOneShown) {
    struct Case {
        bool lock;
        bool locked;
        bool visible;
    };
    // The last case repeats a lock already in force.
    for (const Case c : {Case{true, true, false}, Case{false, false, true}, Case{true, true, false}, Case{true, true, false}}) {
        Cursor::Lock(c.lock);
        EXPECT_EQ(engine::Cursor::locked(), c.locked) << c.lock;
        EXPECT_EQ(engine::Cursor::visible(), c.visible) << c.lock;
    }
    // Shown by hand while locked; unlocking shows it as well.
    engine::Cursor::set_visible(true);
    Cursor::Lock(false);
    EXPECT_FALSE(engine::Cursor::locked());
    EXPECT_TRUE(engine::Cursor::visible());
}

}  // namespace
