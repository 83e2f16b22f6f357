#include "engine/ui/virtual_joystick.h"

#include "engine/core/game_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

#include <algorithm>

namespace engine {

Vec2 VirtualJoystick::direction() const {
    Vec2 d = _touch;
    if (keyboardInput && isActiveAndEnabled()) {
        const Graphic* g = GetComponent<Graphic>();
        const EventSystem* events = EventSystem::Current();
        if (events && (!g || g->visible())) d += events->keyboardDirection();
    }
    // Clamped after adding: touch (1, 0) plus key (0, 1) has length 1.41 and becomes about (0.71,
    // 0.71).
    return Vec2::ClampMagnitude(d, 1.0f);
}

float VirtualJoystick::canvasRadius() const {
    if (radius > 0) return radius;
    const RectTransform* r = GetComponent<RectTransform>();
    if (!r) return 0;
    const UIRect local = r->rect();
    return std::min(local.width, local.height) * 0.5f;
}

float VirtualJoystick::screenRadius() const {
    const RectTransform* r = GetComponent<RectTransform>();
    const float scale = r ? r->screenScale().x : 1.0f;
    return canvasRadius() * scale;
}

void VirtualJoystick::Take(int64_t pointerId, Vec2 screenPoint) {
    _held = true;
    _pointerId = pointerId;
    Follow(screenPoint);
}

void VirtualJoystick::LetGo() {
    _held = false;
    _touch = Vec2::zero();
    if (_landed) {
        _landed = false;
        if (RectTransform* r = GetComponent<RectTransform>()) r->set_anchoredPosition(_home);
    }
}

void VirtualJoystick::OnPointerDown(PointerEventData& eventData) {
    if (_held) return;
    // The knob follows from the first pixel of movement.
    eventData.useDragThreshold = false;
    Take(eventData.pointerId, eventData.position);
}

void VirtualJoystick::Land(PointerEventData& eventData) {
    if (_held || !isActiveAndEnabled()) return;
    RectTransform* r = GetComponent<RectTransform>();
    const float scale = r ? r->screenScale().x : 0.0f;
    if (!(scale > 0)) return;
    if (!_landed) _home = r->anchoredPosition();
    _landed = true;
    r->set_anchoredPosition(r->anchoredPosition() + (eventData.position - r->screenRect().center()) / scale);
    OnPointerDown(eventData);
}

void VirtualJoystick::OnDrag(PointerEventData& eventData) {
    if (_held && eventData.pointerId == _pointerId) Follow(eventData.position);
}

void VirtualJoystick::OnPointerUp(PointerEventData& eventData) {
    if (!_held || eventData.pointerId != _pointerId) return;
    LetGo();
}

void VirtualJoystick::OnActivate() {
    // Switched off under a finger and back on (a tutorial step between two that both use it):
    // the finger that pressed it is still down, and steering on without lifting it is what the
    // player expects.
    const EventSystem* events = EventSystem::Current();
    if (!_held && events)
        if (const PointerEventData* finger = events->PressOn(*gameObject())) Take(finger->pointerId, finger->position);
}

void VirtualJoystick::OnDeactivate() {
    LetGo();
    // The late step that centres the knob no longer runs, so a stick switched off while pushed
    // would go on showing a push that no longer counts.
    if (RectTransform* knob = handle.get()) knob->set_anchoredPosition(Vec2::zero());
}

void VirtualJoystick::Follow(Vec2 p) {
    const RectTransform* r = GetComponent<RectTransform>();
    const float travel = screenRadius();
    if (!r || !(travel > 0)) {
        _touch = Vec2::zero();
        return;
    }
    const Vec2 d = Vec2::ClampMagnitude((p - r->screenRect().center()) / travel, 1.0f);
    // The dead zone cuts without rescaling: at 0.2, a length of 0.19 reads zero and 0.21 stays
    // 0.21.
    _touch = d.magnitude() < deadZone ? Vec2::zero() : d;
}

void VirtualJoystick::OnLateFrame() {
    RectTransform* knob = handle.get();
    if (!knob) return;
    // anchoredPosition is in canvas units, hence canvasRadius here and screenRadius in Follow.
    const Vec2 target = direction() * canvasRadius();
    if (knob->anchoredPosition() != target) knob->set_anchoredPosition(target);
}

}  // namespace engine
