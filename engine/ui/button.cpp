/*
 * Keeps a press count and an interactable flag and derives the graphic's tint from both after each
 * change, so the handlers set no colours themselves.
 */
#include "engine/ui/button.h"

#include "engine/core/game_object.h"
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

void Button::OnActivate() { ApplyTint(); }

void Button::OnDeactivate() {
    // A hidden button cannot stay pressed: its releases may never reach it.
    _pressCount = 0;
    ApplyTint();
}

void Button::ApplyTint() {
    Graphic* g = targetGraphic();
    if (!g) return;
    g->tint = !_interactable ? disabledColor : pressed() ? pressedColor : normalColor;
}

}  // namespace engine
