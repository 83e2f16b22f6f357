#include "game/Scripts/UI/joy_axis.h"

#include "game/UIInputSystem/u_input.h"

#include "engine/core/error.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/virtual_joystick.h"

namespace {

// The id the axis on this object registers under (its object's name when left empty).
std::string AxisId(const engine::Component& c) {
    const auto* axis = c.GetComponent<Varnelo::UIInputSystem::UAxis>();
    if (!axis) return {};
    return axis->id.empty() ? c.name() : axis->id;
}

}  // namespace

engine::VirtualJoystick* JoyAxis::joystick() const {
    if (!_joystick) _joystick = GetComponent<engine::VirtualJoystick>();
    if (!_joystick && !_missingReported) {
        _missingReported = true;
        engine::Log::Error("JoyAxis on '{}' has no VirtualJoystick on its object", name());
    }
    return _joystick.get();
}

engine::Vec2 JoyAxis::direction() const {
    const engine::VirtualJoystick* stick = joystick();
    return stick ? stick->direction() : engine::Vec2::zero();
}

void JoyAxis::set_direction(engine::Vec2) { throw engine::Error("Not supported!"); }

void JoyAxis::OnActivate() {
    engine::VirtualJoystick* stick = joystick();
    if (!stick) return;
    // The direction keys are one stick's worth of input: they belong to "Move", and only while
    // no other "Move" stick already holds the id.
    bool ownsMove = AxisId(*this) == "Move";
    if (ownsMove) {
        const auto* holder = Varnelo::UIInputSystem::UInput::FindAxis("Move");
        ownsMove = !holder || holder->gameObject() == gameObject();
    }
    stick->keyboardInput = ownsMove;
}

void JoyAxis::Register(engine::TypeBuilder<JoyAxis>& t) {
    t.Name("JoyAxis").EntryPoint("set_direction", &JoyAxis::set_direction);
}

CROSSWIRE_REGISTER(JoyAxis)
