#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace engine {

void Button::set_interactable(bool value) {
    _interactable = value;
    ApplyTint();
}

Graphic* Button::targetGraphic() const { return GetComponent<Graphic>(); }

void Button::OnPointerDown(PointerEventData&) {
    if (!_interactable) return;
    ++_pressCount;
    ApplyTint();
}

void Button::OnPointerUp(PointerEventData&) {
    // A release can arrive after its press was ignored or reset; below zero, the next press would
    // not register.
    if (_pressCount > 0) --_pressCount;
    ApplyTint();
}

void Button::OnPointerClick(PointerEventData&) {
    if (_interactable && isActiveAndEnabled()) onClick.Invoke();
}

// A button switched off from the start is never activated, yet it is on screen.
void Button::OnCreate() { ApplyTint(); }

void Button::OnActivate() {
    // Switched off and on again under a finger that stayed down: it shows that finger's press.
    if (const EventSystem* events = EventSystem::Current(); events && _pressCount == 0 && events->PressOn(*gameObject()))
        _pressCount = 1;
    ApplyTint();
}

void Button::OnDeactivate() {
    // A hidden button cannot stay pressed: its releases may never reach it.
    _pressCount = 0;
    ApplyTint();
}

void Button::ApplyTint() {
    Graphic* g = targetGraphic();
    if (!g) return;
    // A switched-off button that stays on screen (a tutorial step holding every control but its
    // own) must read as dead, or a player presses it and wonders why nothing happens.
    const bool dead = !_interactable || !isActiveAndEnabled();
    g->tint = dead ? disabledColor : pressed() ? pressedColor : normalColor;
}

}  // namespace engine
