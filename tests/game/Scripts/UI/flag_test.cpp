/*
 * Runs short sequences of writes and toggles on a Flag and compares the signals raised, in order,
 * and the final value with a table. A write raises its signal even when the value stays the same.
 */
#include "tests/support/engine_fixture.h"

#include "game/Scripts/UI/flag.h"

#include "engine/core/game_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

class FlagTest : public testing_support::EngineFixture {};

TEST_F(FlagTest, EveryWriteRaisesTheSignalOfTheValueWritten) {
    enum Op { SetTrue, SetFalse, Toggle };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        Strings raised;
        bool value;
    };
    // A fresh flag holds false: one Toggle gives true, and writing false to it still raises
    // onFalse.
    const Case cases[] = {
        {"fresh", {}, {}, false},
        {"toggle on a fresh flag", {Toggle}, {"onTrue(true)"}, true},
        {"true twice", {SetTrue, SetTrue}, {"onTrue(true)", "onTrue(true)"}, true},
        {"false on a fresh flag", {SetFalse}, {"onFalse(false)"}, false},
        {"toggle back and forth", {Toggle, Toggle, Toggle}, {"onTrue(true)", "onFalse(false)", "onTrue(true)"}, true},
        {"set then toggle", {SetTrue, Toggle}, {"onTrue(true)", "onFalse(false)"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* flag = Make("Flag")->AddComponent<Flag>();
        Strings raised;
        // Both listeners write to one list, so the order between the two signals is checked too.
        flag->onTrue.AddListener([&](bool v) { raised.push_back(std::string("onTrue(") + (v ? "true" : "false") + ")"); });
        flag->onFalse.AddListener([&](bool v) { raised.push_back(std::string("onFalse(") + (v ? "true" : "false") + ")"); });
        for (Op op : c.ops) {
            if (op == SetTrue) flag->set_value(true);
            else if (op == SetFalse) flag->set_value(false);
            else flag->Toggle();
        }
        EXPECT_EQ(raised, c.raised);
        EXPECT_EQ(flag->value(), c.value);
        // The listeners refer to this round's raised, so the flag is destroyed before that list
        // goes out of scope.
        engine::DestroyImmediate(flag->gameObject());
    }
}

}  // namespace
