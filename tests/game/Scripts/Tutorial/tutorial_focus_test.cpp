/*
 * Runs TutorialFocus over controls and masks and checks which of them are on after each call.
 * Build() makes the objects and fills focus->elements in the order of the names, and States()
 * turns that list back into one short string per element, so a test reads as a list before and
 * after. The last test leaves these helpers aside: it builds the same thing from scene data and
 * drives it through a button's onClick.
 */
#include "tests/game/game_fixture.h"

#include "game/Scripts/Tutorial/tutorial_focus.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/scene_file.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/button.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class TutorialFocusTest : public game_testing::GameFixture {
protected:
    // The interface's components, so scenes can name them.
    TutorialFocusTest() : modules(engine::Runtime::Install(*engine, {})) {}

    // One control per entry, each with a mask unless its name is in `bare`.
    void Build(const std::vector<std::string>& names, const std::vector<std::string>& bare = {}) {
        // focus is null until this runs, so a test calls Build() before anything else that uses
        // focus or States().
        focus = Make("Focus")->AddComponent<TutorialFocus>();
        for (const std::string& n : names) {
            engine::GameObject* control = Make(n + " control");
            TutorialFocus::Element e;
            e.name = n;
            e.behaviour = control->AddComponent<engine::Button>();
            // A name given twice makes two controls and two masks of their own, so elements that
            // share a name can still be told apart by position.
            if (std::find(bare.begin(), bare.end(), n) == bare.end()) e.mask = Make(n + " mask");
            focus->elements.push_back(e);
        }
    }
    // "+" enabled with its mask shown, "-" disabled and hidden, "+ bare" enabled without a mask.
    std::vector<std::string> States() const {
        std::vector<std::string> out;
        for (const TutorialFocus::Element& e : focus->elements) {
            std::string s = e.behaviour.get()->enabled() ? "+" : "-";
            if (const engine::GameObject* m = e.mask.get()) {
                // A mask that disagrees with its control adds text to the string, so each
                // comparison with a plain "+" or "-" checks the mask as well.
                if (m->activeSelf() != e.behaviour.get()->enabled()) s += " mask out of step";
            } else {
                s += " bare";
            }
            out.push_back(s);
        }
        return out;
    }

    // Initialised from the engine of the base fixture, which is built before this member and
    // destroyed after it.
    engine::RuntimeModules modules;
    TutorialFocus* focus = nullptr;
};

using Seen = std::vector<std::string>;

TEST_F(TutorialFocusTest, DisableAllThenEnableOneNameSwitchesEveryElementOfThatName) {
    Build({"Move", "Fire", "Use", "Fire"});
    focus->DisableAllElements();
    EXPECT_EQ(States(), (Seen{"-", "-", "-", "-"}));
    focus->EnableElement("Fire");
    EXPECT_EQ(States(), (Seen{"-", "+", "-", "+"}));
    focus->EnableElement("Move");
    EXPECT_EQ(States(), (Seen{"+", "+", "-", "+"})) << "enabling one name leaves the others as they were";
    focus->EnableAllElements();
    EXPECT_EQ(States(), (Seen{"+", "+", "+", "+"}));
}

TEST_F(TutorialFocusTest, NamesThatNoElementHasChangeNothing) {
    Build({"Move", "Fire"});
    focus->DisableAllElements();
    // "fire" and "Fire " differ from a real name by case or a trailing space, so the match has to
    // be exact.
    for (const char* name : {"fire", "Fire ", "", "Exit"}) {
        focus->EnableElement(name);
        EXPECT_EQ(States(), (Seen{"-", "-"})) << "'" << name << "'";
    }
}

TEST_F(TutorialFocusTest, ElementsWithoutAMaskSwitchOnlyTheirControl) {
    Build({"Move", "Take"}, {"Take"});
    focus->DisableAllElements();
    EXPECT_EQ(States(), (Seen{"-", "- bare"}));
    focus->EnableElement("Take");
    EXPECT_EQ(States(), (Seen{"-", "+ bare"}));
}

TEST_F(TutorialFocusTest, AnElementWithoutItsControlIsToldOnceAndTheRestStillSwitch) {
    Build({"Move", "Fire"});
    engine::GameObject* lost = Make("Lost mask");
    TutorialFocus::Element broken;
    broken.name = "Fire";
    broken.mask = lost;
    // Placed first, so each call meets the broken element before the good ones; Move shifts to
    // index 1 and Fire to index 2.
    focus->elements.insert(focus->elements.begin(), broken);
    ExpectError("element 'Fire' has no control");
    focus->DisableAllElements();
    focus->EnableElement("Fire");
    focus->EnableAllElements();
    // Three calls came across the broken element, but one error is logged.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    // States() would dereference the missing control of element 0, so the two good ones are read
    // directly.
    EXPECT_TRUE(focus->elements[1].behaviour.get()->enabled());
    EXPECT_TRUE(focus->elements[2].behaviour.get()->enabled());
}

// A step's listeners in the scene switch the controls by the element names; a control is named
// by its place among its object's components, after the object's transform.
TEST_F(TutorialFocusTest, ScenesSwitchTheControlsByName) {
    // The transform holds index 0, so Fire's Button, first in its list, is index 1 and Use's
    // Button, third in its list, is index 3.
    const auto scene = nlohmann::json::parse(R"({"objects": [
        {"name": "Fire", "components": [{"type": "Button"}]},
        {"name": "Use", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
        {"name": "Ring", "active": false},
        {"name": "Focus", "components": [{"type": "TutorialFocus", "elements": [
            {"name": "Fire", "mask": "/Ring", "behaviour": {"path": "/Fire", "index": 1}},
            {"name": "Use", "behaviour": {"path": "/Use", "index": 3}}]}]},
        {"name": "Step", "components": [{"type": "Button", "onClick": [
            {"target": "/Focus", "component": "TutorialFocus", "call": "DisableAllElements"},
            {"target": "/Focus", "component": "TutorialFocus", "call": "EnableElement", "value": "Fire"}]}]}
    ]})");
    auto roots = engine::SceneFile::Build(scene, "focus");
    ASSERT_EQ(roots.size(), 5u);
    // Listeners run in list order: everything goes off, then Fire comes back on. The other way
    // round Fire would end up off.
    roots[4]->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(roots[0]->GetComponent<engine::Button>()->enabled());
    // Ring is inactive in the scene data, so being active now shows that EnableElement reached the
    // mask.
    EXPECT_TRUE(roots[2]->activeSelf());
    EXPECT_FALSE(roots[1]->GetComponent<engine::Button>()->enabled());
}

}  // namespace
