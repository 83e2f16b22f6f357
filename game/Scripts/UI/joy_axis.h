#pragma once

#include "game/UIInputSystem/i_axis.h"

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/registry.h"
#include "engine/math/vec2.h"

namespace engine {
class VirtualJoystick;
}

// The on-screen stick as an axis source (behind "Move"): reads the engine's virtual joystick on
// the same object. The stick cannot be driven from code. Only the stick registered as "Move"
// takes the keyboard's direction keys, so a second stick on the same screen never moves with
// them.
class JoyAxis : public engine::Component, public Varnelo::UIInputSystem::IAxis {
public:
    // The joystick's deflection: zero at rest, length at most 1; zero without a joystick.
    [[nodiscard]] engine::Vec2 direction() const override;
    // Always raises engine::Error("Not supported!"); the stick is left as it was.
    void set_direction(engine::Vec2 value) override;

    // The VirtualJoystick on the same object, found at first use.
    [[nodiscard]] engine::VirtualJoystick* joystick() const;

    static void Register(engine::TypeBuilder<JoyAxis>& t);

protected:
    void OnActivate() override;

private:
    mutable engine::Ref<engine::VirtualJoystick> _joystick;
    mutable bool _missingReported = false;
};
