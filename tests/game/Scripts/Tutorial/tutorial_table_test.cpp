#include "tests/game/game_fixture.h"

#include "game/Scripts/Tutorial/tutorial_checks.h"
#include "game/Scripts/Tutorial/tutorial_focus.h"
#include "game/Scripts/Tutorial/tutorial_table.h"
#include "game/TutorialManager/tutorial.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Varnelo::TutorialManager::Tutorial;
using Row = TutorialTable::Row;

// A tutorial object as the map has it: checks, two focus elements with masks, a hint panel with
// its "Label" and one hint made by hand, the table, then the machine.
class TutorialTableTest : public game_testing::GameFixture {
protected:
    TutorialTableTest() : modules(engine::Runtime::Install(*engine, {})) {}

    void Build(std::vector<Row> rows, bool tableFirst = true) {
        object = MakeInactive("Tutorial");
        engine::GameObject* hint = Make("Hint", object);
        Make("Label", hint, false);
        handMade = Make("HandMade", hint, false);
        checks = object->AddComponent<TutorialChecks>();
        auto* focus = object->AddComponent<TutorialFocus>();
        for (const char* name : {"Move", "Fire"}) {
            TutorialFocus::Element e;
            e.name = name;
            e.behaviour = Make(std::string(name) + " control")->AddComponent<engine::Button>();
            e.mask = Make(std::string(name) + " mask", nullptr, false);
            focus->elements.push_back(e);
        }
        if (!tableFirst) tutorial = object->AddComponent<Tutorial>();
        table = object->AddComponent<TutorialTable>();
        table->rows = std::move(rows);
        if (tableFirst) tutorial = object->AddComponent<Tutorial>();
    }
    static Row MakeRow(std::string name, std::string hint, std::vector<std::string> checks, float interval,
                       std::vector<std::string> focus) {
        Row r;
        r.name = std::move(name);
        r.hint = std::move(hint);
        r.checks = std::move(checks);
        r.interval = interval;
        r.focus = std::move(focus);
        return r;
    }
    engine::GameObject* HintObject(const std::string& id) const {
        engine::Transform* t = object->transform()->Find("Hint/" + id);
        return t ? t->gameObject() : nullptr;
    }
    bool Shown(const std::string& id) const { return HintObject(id) && HintObject(id)->activeSelf(); }
    // "+" for an element whose control is on (its mask shown alike), "-" for one that is off.
    std::string Focus() const {
        std::string out;
        for (const TutorialFocus::Element& e : object->GetComponent<TutorialFocus>()->elements) {
            out += e.behaviour.get()->enabled() ? "+" : "-";
            if (e.mask.get()->activeSelf() != e.behaviour.get()->enabled()) out += "(mask out of step)";
        }
        return out;
    }

    engine::RuntimeModules modules;
    engine::GameObject* object = nullptr;
    engine::GameObject* handMade = nullptr;
    TutorialChecks* checks = nullptr;
    TutorialTable* table = nullptr;
    Tutorial* tutorial = nullptr;
};

TEST_F(TutorialTableTest, EachRowIsAStepThatShowsItsHintAndFocusesItsControls) {
    Build({MakeRow("first", "Made", {"TankIsDead"}, 0.5f, {"Move"}), MakeRow("second", "HandMade", {}, -1, {"Fire", "Move"}),
           MakeRow("third", "", {}, -1, {})});
    object->SetActive(true);
    ASSERT_EQ(tutorial->steps.size(), 3u);
    EXPECT_EQ(tutorial->steps[0].name, "first");
    EXPECT_EQ(tutorial->steps[0].checkDelay, 0.5f);
    EXPECT_EQ(tutorial->steps[1].checkDelay, -1);
    // A hint the panel lacks is made from its label, named by its id; one made by hand is used.
    ASSERT_NE(HintObject("Made"), nullptr);
    EXPECT_EQ(object->transform()->Find("Hint")->childCount(), 3);
    EXPECT_EQ(HintObject("HandMade"), handMade);
    EXPECT_FALSE(Shown("Made"));

    tutorial->StartCurrentStep();
    EXPECT_TRUE(Shown("Made"));
    EXPECT_FALSE(Shown("HandMade"));
    EXPECT_EQ(Focus(), "+-");

    tutorial->NextStep();
    EXPECT_FALSE(Shown("Made")) << "a step's end hides its hint";
    EXPECT_TRUE(Shown("HandMade"));
    EXPECT_EQ(Focus(), "++");

    tutorial->NextStep();
    EXPECT_FALSE(Shown("HandMade"));
    EXPECT_EQ(Focus(), "--") << "a row without focus leaves every control off";
}

// The step machine asks the row's checks in turn on its shared answer: the last write wins, and
// a check that writes nothing leaves the one before standing.
TEST_F(TutorialTableTest, TheRowsChecksAnswerTheStepTogether) {
    Build({MakeRow("wait for the tank", "Made", {"TankIsDead", "PlayerInCar"}, 0, {}), MakeRow("after", "HandMade", {}, -1, {})});
    object->SetActive(true);
    tutorial->StartCurrentStep();
    Step(3);
    EXPECT_TRUE(Shown("Made")) << "no tank destroyed yet";
    checks->set_tankIsDead(true);
    Step(2);
    EXPECT_FALSE(Shown("Made"));
    EXPECT_TRUE(Shown("HandMade")) << "the player in no car wrote nothing over the tank's answer";
}

// The odd step's own listeners run after what the table does: here the start's hides the hint
// the step just showed, and the end's shows it again after the step hid it.
TEST_F(TutorialTableTest, ARowsOwnListenersRunAfterTheConventionalOnes) {
    Build({MakeRow("odd", "Made", {}, -1, {"Fire"}), MakeRow("next", "HandMade", {}, -1, {})});
    Row& odd = table->rows[0];
    odd.onStart.AddListener([this] {
        journal.push_back(std::string("start, hint ") + (Shown("Made") ? "shown" : "hidden") + ", focus " + Focus());
        HintObject("Made")->SetActive(false);
    });
    odd.onEnd.AddListener([this] {
        journal.push_back(std::string("end, hint ") + (Shown("Made") ? "shown" : "hidden"));
        HintObject("Made")->SetActive(true);
    });
    object->SetActive(true);
    tutorial->StartCurrentStep();
    EXPECT_FALSE(Shown("Made"));
    tutorial->NextStep();
    EXPECT_TRUE(Shown("Made"));
    EXPECT_EQ(journal, (std::vector<std::string>{"start, hint shown, focus -+", "end, hint hidden"}));
}

// Broken tables are told by name when the map starts, and no step is made from them.
TEST_F(TutorialTableTest, BrokenTablesAreErrors) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        bool tableFirst;
        const char* error;
        bool noLabel = false;
    };
    const Case cases[] = {
        {"unknown check", {MakeRow("s", "Made", {"TankIsDead"}, 0, {}), MakeRow("t", "Made", {"TankIsDaed"}, 0, {})}, true,
         "step 't' has no check 'TankIsDaed'"},
        {"table after the machine", {MakeRow("s", "Made", {}, 0, {})}, false, "must come before a Tutorial"},
        {"no label", {MakeRow("s", "Missing", {}, 0, {})}, true, "no hint 'Missing' and no \"Label\"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.rows, c.tableFirst);
        if (c.noLabel) engine::DestroyImmediate(object->transform()->Find("Hint/Label")->gameObject());
        ExpectError(c.error);
        // The machine then has nothing to run, and says so.
        ExpectError("has no steps");
        object->SetActive(true);
        EXPECT_TRUE(tutorial->steps.empty());
        engine::DestroyImmediate(object);
    }
}

}  // namespace
