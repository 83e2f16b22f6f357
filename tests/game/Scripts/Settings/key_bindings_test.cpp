/*
 * Sends simulated keys, touches and controller buttons through the event system and checks which
 * on-screen controls are clicked as the bindings change. Bindings are changed through KeyBindings,
 * through the controls screen or by writing the stored text, and are then seen in the clicks, the
 * prompts and the texts shown. The fixture can rebuild its engine on the same stored data, which
 * separates what was saved from what was merely in memory. Input needs a step after every change
 * before its effect can be read.
 */
#include "tests/game/game_fixture.h"

#include "game/Scripts/Settings/controls_panel.h"
#include "game/Scripts/Settings/key_bindings.h"
#include "game/Translator/translated_text.h"

#include "engine/platform/preference_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_control.h"
#include "engine/ui/input_simulator.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui_image.h"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::InputSimulator;
using engine::KeyCode;

// On-screen "Fire" and "Use" controls over a canvas, pressed by keys, counting their clicks.
class KeyBindingsTest : public testing_support::GameFixture {
protected:
    KeyBindingsTest() { Build(); }

    // Also run by RestartGame, so everything that belongs to an engine is made here and not in the
    // constructor. The events pointer is replaced at the same time, as the old one dies with its
    // engine.
    void Build() {
        events = engine::EventSystem::Install(*engine);
        engine::Screen::SetSize(1920, 1080);
        engine::GameObject* canvas = Make("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::RectTransform>();
        int i = 0;
        // The same id names the object, the action it listens for and the click it records, so
        // Clicks{"Fire"} means the control for Fire was pressed.
        for (const char* id : {"Fire", "Use"}) {
            engine::GameObject* o = Make(id, canvas);
            auto* r = o->AddComponent<engine::RectTransform>();
            r->SetAnchors({0, 0}, {0, 0});
            r->set_pivot({0, 0});
            // Measured from the canvas's lower left corner: Fire spans x 100 to 300 and Use 400 to
            // 600, so the two do not overlap.
            r->set_anchoredPosition({100.0f + 300.0f * i++, 100});
            r->set_sizeDelta({200, 200});
            o->AddComponent<engine::UIImage>();
            o->AddComponent<engine::InputControl>(id);
            // The name is copied into the listener, which runs long after the loop variable is
            // gone.
            o->AddComponent<engine::Button>()->onClick.AddListener([this, name = std::string(id)] { clicks.push_back(name); });
        }
    }
    // A new run on the same data folder: the store read again, a new engine and event system.
    void RestartGame() {
        // The old engine goes first, with its canvas and controls, so nothing of the earlier run
        // is alive when the store is read again.
        engine.reset();
        Restart();
        engine = std::make_unique<engine::Engine>();
        Build();
    }
    // Clears the record first, so the result holds just the clicks this key caused, and an empty
    // one means it pressed neither control. Press and release get a step each, so that they arrive
    // as separate events.
    std::vector<std::string> Press(KeyCode key) {
        clicks.clear();
        InputSimulator::KeyDown(key);
        Step();
        InputSimulator::KeyUp(key);
        Step();
        return clicks;
    }

    // The controls screen over the whole canvas, with the shipped texts.
    ControlsPanel* OpenPanel() {
        UseContent({});
        engine::GameObject* o = Make("Controls", GameObjectNamed("Canvas"));
        auto* r = o->AddComponent<engine::RectTransform>();
        // Anchored to opposite corners with no size difference, so the panel is exactly as large
        // as the canvas.
        r->SetAnchors({0, 0}, {1, 1});
        r->set_sizeDelta({0, 0});
        return o->AddComponent<ControlsPanel>();
    }
    static engine::GameObject* GameObjectNamed(const char* name) { return engine::GameObject::Find(name); }
    // Touches the centre of the named object, with a step after both press and release as in
    // Press. The object must exist and have a RectTransform, as the lookup is not checked.
    void Tap(const char* object) {
        const engine::Vec2 at = InputSimulator::CenterOf(*GameObjectNamed(object)->GetComponent<engine::RectTransform>());
        InputSimulator::PointerDown(1, at);
        Step();
        InputSimulator::PointerUp(1, at);
        Step();
    }

    engine::EventSystem* events = nullptr;
    std::vector<std::string> clicks;
};

using Clicks = std::vector<std::string>;

TEST_F(KeyBindingsTest, ReboundFireTakesEffectAndSurvivesARestart) {
    EXPECT_EQ(Press(SDLK_f), Clicks{"Fire"});
    EXPECT_EQ(Press(SDLK_g), Clicks{});
    KeyBindings::Rebind("Fire", SDLK_g);
    EXPECT_EQ(Press(SDLK_g), Clicks{"Fire"});
    EXPECT_EQ(Press(SDLK_f), Clicks{});
    EXPECT_EQ(Press(SDLK_SPACE), Clicks{});  // the new key is the action's only one

    // From here on the bindings can come only from the store.
    RestartGame();
    EXPECT_EQ(Press(SDLK_g), Clicks{"Fire"});
    EXPECT_EQ(Press(SDLK_f), Clicks{});
    EXPECT_EQ(Press(SDLK_e), Clicks{"Use"});  // the others kept theirs

    KeyBindings::Reset();
    EXPECT_EQ(Press(SDLK_f), Clicks{"Fire"});
    EXPECT_EQ(Press(SDLK_SPACE), Clicks{"Fire"});
    EXPECT_EQ(Press(SDLK_g), Clicks{});
    // The second restart shows that Reset was saved as well. Had it changed only the running game,
    // G would be back as Fire's key.
    RestartGame();
    EXPECT_EQ(Press(SDLK_f), Clicks{"Fire"});
}

TEST_F(KeyBindingsTest, AKeyTakenFromAnotherActionIsSwapped) {
    struct Case {
        const char* action;
        KeyCode key;
        // Then: the action's keys, and Use's.
        std::vector<KeyCode> actionKeys, useKeys;
    };
    // The cases run in order on the same bindings, and each starts from what the one before left.
    const Case cases[] = {
        // Fire takes E from Use, which is left with none and gets Fire's F.
        {"Fire", SDLK_e, {SDLK_e}, {SDLK_f}},
        // Use takes it back: Fire gets Use's previous first key, F.
        {"Use", SDLK_e, {SDLK_e}, {SDLK_e}},
        // A key nobody holds changes only the action.
        {"Use", SDLK_u, {SDLK_u}, {SDLK_u}},
    };
    for (const Case& c : cases) {
        KeyBindings::Rebind(c.action, c.key);
        EXPECT_EQ(KeyBindings::KeysOf(c.action), c.actionKeys) << c.action;
        EXPECT_EQ(KeyBindings::KeysOf("Use"), c.useKeys) << c.action;
    }
    // Space, one of Fire's two default keys, did not come back with the swaps: a rebind leaves the
    // action with a single key, and a swap hands back a single key.
    EXPECT_EQ(KeyBindings::KeysOf("Fire"), (std::vector<KeyCode>{SDLK_f}));
    EXPECT_EQ(Press(SDLK_u), Clicks{"Use"});
    EXPECT_EQ(Press(SDLK_f), Clicks{"Fire"});
    // Walking keys swap the same way: Forward takes T from Take.
    KeyBindings::Rebind("Forward", SDLK_t);
    // Forward starts with W and Up, and Take receives the first of them in exchange for T.
    EXPECT_EQ(KeyBindings::KeysOf("Take"), (std::vector<KeyCode>{SDLK_w}));
    // Shows that the swap reaches walking too: T now gives the forward direction.
    EXPECT_EQ(events->keyboard.DirectionFor(SDLK_t)->direction, (engine::Vec2{0, 1}));
}

TEST_F(KeyBindingsTest, ADamagedStoreCostsOnlyTheDamagedActions) {
    struct Case {
        const char* stored;
        std::vector<KeyCode> fire, use;
    };
    // Actions are separated by semicolons and their keys by commas, as decimal SDL codes, which
    // for printing keys are the character codes: 103 is G, 117 is U and 32 is Space. An entry that
    // cannot be read leaves its action on the default keys. In the fourth case Space ends up with
    // both Fire and Use, as stored keys are taken as they stand, with no swap.
    const Case cases[] = {
        {"Fire=103", {SDLK_g}, {SDLK_e}},
        {"Fire=103;Use=abc", {SDLK_g}, {SDLK_e}},
        {"Nothing=1;Fire=", {SDLK_f, SDLK_SPACE}, {SDLK_e}},
        {";;=;Use=117,32", {SDLK_f, SDLK_SPACE}, {SDLK_u, SDLK_SPACE}},
        {"Fire=1610612736", {SDLK_f, SDLK_SPACE}, {SDLK_e}},  // a controller's code is no key
    };
    for (const Case& c : cases) {
        // Replaces the whole stored text, so no case builds on the last, and KeysOf has to notice
        // the change without a restart.
        engine::PreferenceStore::Main().SetString(KeyBindings::kPreferenceKey, c.stored);
        EXPECT_EQ(KeyBindings::KeysOf("Fire"), c.fire) << c.stored;
        EXPECT_EQ(KeyBindings::KeysOf("Use"), c.use) << c.stored;
    }
}

TEST_F(KeyBindingsTest, PromptsNameTheKeyOrTheControllerButtonInUse) {
    KeyBindings::Rebind("Fire", SDLK_g);
    // Touched last: the controls on screen are pressed, no key is named.
    EXPECT_EQ(KeyBindings::PromptFor("Fire"), "");
    // With no key to name, the mark vanishes along with its brackets and leading space.
    EXPECT_EQ(Varnelo::Translator::TranslatedText::FillMarks("Press <b>Fire</b>[[Fire]] now"), "Press <b>Fire</b> now");
    // H is not Fire's key. Pressing it just makes the keyboard the device in use, and the prompt
    // still names G.
    InputSimulator::KeyDown(SDLK_h);
    Step();
    InputSimulator::KeyUp(SDLK_h);
    Step();
    EXPECT_EQ(KeyBindings::PromptFor("Fire"), "G");
    EXPECT_EQ(Varnelo::Translator::TranslatedText::FillMarks("Press <b>Fire</b>[[Fire]] now"), "Press <b>Fire</b> (G) now");
    // A mark for an unknown action becomes nothing, and one that is never closed stays in the text
    // as written.
    EXPECT_EQ(Varnelo::Translator::TranslatedText::FillMarks("[[Nothing]][[Use]] and [[unclosed"), " (E) and [[unclosed");
    EXPECT_EQ(KeyBindings::PromptFor("Use"), "E");
    // Y is neither of the buttons named below. It serves to make the controller the device in use.
    InputSimulator::PadButtonChanged(engine::PadButton::Y, true);
    Step();
    ASSERT_TRUE(events->controllerInUse());
    EXPECT_EQ(KeyBindings::PromptFor("Fire"), "RT");
    EXPECT_EQ(KeyBindings::PromptFor("Use"), "A");
    EXPECT_EQ(Varnelo::Translator::TranslatedText::FillMarks("<b>Fire</b>[[Fire]]"), "<b>Fire</b> (RT)");
    // Going back needs no more than a key press: the prompt has changed before H is released.
    InputSimulator::KeyDown(SDLK_h);
    Step();
    EXPECT_EQ(KeyBindings::PromptFor("Fire"), "G");
}

TEST_F(KeyBindingsTest, TheControlsScreenShowsTheKeysAndTakesTheNextKeyPressed) {
    ControlsPanel* panel = OpenPanel();
    Step();
    EXPECT_EQ(panel->ShownKeys("Fire"), "F, Space");
    EXPECT_EQ(panel->ShownKeys("Forward"), "W, Up");
    EXPECT_EQ(panel->ShownKeys("Pause"), "Escape");
    // The button in an action's row is named "Keys" followed by the action.
    Tap("KeysFire");
    EXPECT_EQ(panel->listening(), "Fire");
    EXPECT_EQ(panel->ShownKeys("Fire"), "...");
    // The key waited for presses nothing: it becomes Fire's.
    EXPECT_EQ(Press(SDLK_e), Clicks{});
    EXPECT_EQ(panel->listening(), "");
    EXPECT_EQ(panel->ShownKeys("Fire"), "E");
    EXPECT_EQ(panel->ShownKeys("Use"), "F");  // swapped
    EXPECT_EQ(Press(SDLK_e), Clicks{"Fire"});
    EXPECT_EQ(Press(SDLK_f), Clicks{"Use"});

    // On a controller: the d-pad reaches a row's button and A starts the wait.
    for (int i = 0; i < 3; ++i) {
        InputSimulator::PadButtonChanged(engine::PadButton::DpadDown, true);
        Step();
        InputSimulator::PadButtonChanged(engine::PadButton::DpadDown, false);
        Step();
    }
    ASSERT_NE(events->focused(), nullptr);
    const std::string focused = events->focused()->name;
    EXPECT_EQ(focused.rfind("Keys", 0), 0u) << focused;
    InputSimulator::PadButtonChanged(engine::PadButton::A, true);
    Step();
    InputSimulator::PadButtonChanged(engine::PadButton::A, false);
    Step();
    // Dropping the four letters of "Keys" leaves the action, as in "KeysFire" to "Fire".
    EXPECT_EQ(panel->listening(), focused.substr(4));

    // Tapped while the panel still waits for a key, so Reset has to end the wait as well as
    // restore the defaults. Otherwise the F pressed below would be taken as a new binding.
    Tap("Reset");
    EXPECT_EQ(panel->listening(), "");
    EXPECT_EQ(panel->ShownKeys("Fire"), "F, Space");
    EXPECT_EQ(Press(SDLK_f), Clicks{"Fire"});
    Tap("Back");
    // Back hides the panel without destroying it, so the pointer can still be read.
    EXPECT_FALSE(panel->gameObject()->activeSelf());
}

}  // namespace
