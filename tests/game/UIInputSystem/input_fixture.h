#pragma once

#include "tests/support/canvas_fixture.h"

#include "game/UIInputSystem/u_input.h"

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_simulator.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"

#include <gtest/gtest.h>

#include <string>

namespace input_testing {

// A headless engine with an event system, a 1920 x 1080 screen, a canvas at that resolution
// (canvas units are pixels) and one active UInput, so frames close the buttons' edges as a
// scene does.
class InputFixture : public testing_support::CanvasFixture {
protected:
    InputFixture() : CanvasFixture(1920, 1080) {
        // The registries outlive every scene: a test starts on empty ones only if the previous
        // test's controls all left at their deactivation.
        EXPECT_TRUE(Varnelo::UIInputSystem::UInput::buttons().empty());
        EXPECT_TRUE(Varnelo::UIInputSystem::UInput::axises().empty());
        input = Make("Input")->AddComponent<Varnelo::UIInputSystem::UInput>();
    }

    // A 100 x 100 image at pos (bottom-left corner, canvas units).
    engine::UIImage* MakeImage(const std::string& name, engine::Vec2 pos, engine::GameObject* parent = nullptr) {
        engine::RectTransform* r = MakeRect(name, pos, {100, 100}, parent);
        return r->gameObject()->AddComponent<engine::UIImage>();
    }
    // An on-screen button as scenes build it: image, engine Button, then the game's UButton,
    // all in place before the object's first activation.
    Varnelo::UIInputSystem::UButton* MakeButton(const std::string& id, engine::Vec2 pos,
                                                const std::string& name = {}) {
        engine::UIImage* image = MakeImage(name.empty() ? id : name, pos);
        engine::GameObject* o = image->gameObject();
        o->SetActive(false);
        o->AddComponent<engine::Button>();
        auto* b = o->AddComponent<Varnelo::UIInputSystem::UButton>();
        b->id = id;
        o->SetActive(true);
        return b;
    }
    static engine::Vec2 CentreOf(const engine::Component* c) {
        return engine::InputSimulator::CenterOf(*c->gameObject()->GetComponent<engine::RectTransform>());
    }

    // Declared after the engine (in the base), so it leaves the engine's modules first.
    engine::EventSystem& events = *engine::EventSystem::Install(*engine);
    Varnelo::UIInputSystem::UInput* input = nullptr;
};

}  // namespace input_testing
