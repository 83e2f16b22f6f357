#include "game/UIInputSystem/u_button.h"

#include "game/UIInputSystem/u_input.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/input_control.h"

namespace Varnelo::UIInputSystem {

engine::Button* UButton::button() {
    if (!_button) _button = GetComponent<engine::Button>();
    if (!_button && !_missingReported) {
        _missingReported = true;
        engine::Log::Error("UButton '{}' on '{}' has no Button on its object", id, name());
    }
    return _button.get();
}

void UButton::OnCreate() {
    // A bound key reaches the control through the InputControl of the same id: give the object
    // one when the scene left it out, so the keyboard presses exactly what a finger presses.
    auto* control = GetComponent<engine::InputControl>();
    if (!control) {
        gameObject()->AddComponent<engine::InputControl>(id);
    } else if (control->id.empty() && !id.empty()) {
        // It may have been activated already, under no id: let it register again.
        const bool wasEnabled = control->enabled();
        control->set_enabled(false);
        control->id = id;
        control->set_enabled(wasEnabled);
    }
}

void UButton::OnPointerDown(engine::PointerEventData&) {
    engine::Button* b = button();
    if (b && b->enabled()) value = true;
    else if (b) waiting = true;
}

void UButton::OnPointerUp(engine::PointerEventData&) {
    value = false;
    waiting = false;
}

void UButton::OnActivate() {
    _registered = UInput::Enlist(*this, id);
    if (_registered) _registeredId = id;
}

void UButton::OnDeactivate() {
    waiting = false;
    // A refused duplicate holds no entry, so its leaving cannot take the live control's id.
    if (!_registered) return;
    UInput::Delist(*this, _registeredId);
    _registered = false;
}

void UButton::Register(engine::TypeBuilder<UButton>& t) {
    t.Name("UButton")
        .Field("id", &UButton::id)
        .EntryPoint("OnPointerDown", &UButton::OnPointerDown)
        .EntryPoint("OnPointerUp", &UButton::OnPointerUp);
}

}  // namespace Varnelo::UIInputSystem

CROSSWIRE_REGISTER(Varnelo::UIInputSystem::UButton)
