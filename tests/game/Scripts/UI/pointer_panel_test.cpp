#include "tests/game/battlefield_fixture.h"

#include "game/Scripts/Player/player.h"
#include "game/Scripts/Teleporter/car.h"
#include "game/Scripts/UI/pointer_panel.h"
#include "game/UIInputSystem/u_input.h"

#include "engine/core/game_object.h"
#include "engine/ui/cursor.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_simulator.h"
#include "engine/ui/rect_transform.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using Varnelo::UIInputSystem::UInput;

// The battlefield played with a desktop mouse: the view has taken it for looking (as a click on
// the look area does), and clicks come in as the window's own button events, which while the
// mouse is held press the middle of the screen.
class PointerPanelTest : public game_testing::BattlefieldFixture {
protected:
    void CaptureMouse() {
        engine::EventSystem::Current()->RequestCursorLock(true);
        Step();
        ASSERT_TRUE(engine::Cursor::locked());
    }
    // A left click of the real mouse at the middle of the object's rectangle (window pixels, y down).
    void Click(engine::GameObject* target) {
        ASSERT_TRUE(target && target->activeInHierarchy());
        const engine::UIRect r = target->GetComponent<engine::RectTransform>()->screenRect();
        SDL_Event e{};
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(r.x + r.width / 2);
        e.button.y = static_cast<int>(kScreen.y - (r.y + r.height / 2));
        for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            e.type = type;
            engine::EventSystem::Current()->HandleSdlEvent(e);
            Step();
        }
    }
    Player* ThePlayer() const { return At("Player")->GetComponent<Player>(); }
};

// Killed with the mouse held for looking, the death panel takes the pointer back, its "Restart"
// answers a real click, and the map starts again: the panel gone and the player alive.
TEST_F(PointerPanelTest, TheDeathPanelsRestartTakesARealClickWithTheMouseCaptured) {
    CaptureMouse();
    ThePlayer()->Death({});
    // The panel comes once the eyes have closed.
    StepSeconds(3.5f);
    ASSERT_TRUE(At("HUD/LosePanel")->activeSelf());
    EXPECT_FALSE(engine::Cursor::locked()) << "the panel must free the pointer";

    const engine::Ref<Player> before(ThePlayer());
    Click(At("HUD/LosePanel/Again"));
    StepSeconds(3.0f);
    EXPECT_FALSE(before) << "Restart did not restart";
    ASSERT_FALSE(At("HUD/LosePanel")->activeSelf());
    EXPECT_FALSE(ThePlayer()->dead());
}

// Boarded with the mouse held, the car's phone frees the pointer and a click on a place's button
// starts the trip there.
TEST_F(PointerPanelTest, ThePhonesPlaceButtonsTakeARealClickWithTheMouseCaptured) {
    CaptureMouse();
    Car* car = At("Car")->GetComponent<Car>();
    car->OnUse(ThePlayer());
    StepSeconds(3.0f);
    ASSERT_TRUE(car->entered());
    ASSERT_TRUE(At("Car/Phone")->activeInHierarchy());
    EXPECT_FALSE(engine::Cursor::locked()) << "the phone must free the pointer";

    engine::Transform* buttons = At("Car/Phone/Case/Screen/Buttons")->transform();
    engine::GameObject* place = nullptr;
    for (int i = 1; i < buttons->childCount() && !place; ++i)
        if (buttons->GetChild(i)->gameObject()->activeSelf()) place = buttons->GetChild(i)->gameObject();
    ASSERT_TRUE(place) << "no place button on the phone";
    Click(place);
    EXPECT_TRUE(car->isTravel()) << "the click did not start a trip";
}

// The pause menu coming up lets go of a finger held on the stick and of a held direction key, so
// the player does not walk on beneath it. Resumed, a finger still on the stick steers it again
// (the player's thumb never left it); a key is still until pressed again.
TEST_F(PointerPanelTest, PausingLetsGoOfTheHeldStickAndKeys) {
    struct Case {
        const char* held;
        bool key;
    };
    for (const Case c : {Case{"finger on the stick", false}, Case{"W held", true}}) {
        SCOPED_TRACE(c.held);
        const engine::UIRect stick = At("HUD/Move")->GetComponent<engine::RectTransform>()->screenRect();
        const engine::Vec2 middle{stick.x + stick.width / 2, stick.y + stick.height / 2};
        if (c.key) {
            engine::InputSimulator::KeyDown(SDLK_w);
        } else {
            engine::InputSimulator::PointerDown(2, middle);
            Step();
            engine::InputSimulator::PointerMove(2, middle + engine::Vec2{0, stick.height / 2});
        }
        Step(3);
        ASSERT_GT(UInput::GetAxis("Move").y, 0.5f);

        Tap("PauseMenu/PauseButton");
        ASSERT_TRUE(At("PauseMenu/Panel")->activeSelf());
        EXPECT_TRUE(PointerPanel::anyUp());
        // Beneath the menu nothing walks.
        EXPECT_EQ(UInput::GetAxis("Move"), engine::Vec2::zero());
        Tap("PauseMenu/Panel/Resume");
        EXPECT_FALSE(PointerPanel::anyUp());
        Step(3);
        if (c.key) EXPECT_EQ(UInput::GetAxis("Move"), engine::Vec2::zero());
        else EXPECT_GT(UInput::GetAxis("Move").y, 0.5f) << "the thumb still on the stick steers it again";
        // The real key's or finger's own release leaves it still.
        if (c.key) engine::InputSimulator::KeyUp(SDLK_w);
        else engine::InputSimulator::PointerUp(2, middle);
        Step(2);
        EXPECT_EQ(UInput::GetAxis("Move"), engine::Vec2::zero());
    }
}

}  // namespace
