#include "engine/ui/stick_area.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/virtual_joystick.h"

namespace engine {

void StickArea::set_floating(bool on) { gameObject()->SetActive(on); }

void StickArea::OnPointerDown(PointerEventData& eventData) {
    // Drags from the first pixel, whether the stick takes the press now or later.
    eventData.useDragThreshold = false;
    if (VirtualJoystick* s = stick.get()) s->Land(eventData);
}

void StickArea::OnDrag(PointerEventData& eventData) {
    VirtualJoystick* s = stick.get();
    if (!s) return;
    if (!s->held()) s->Land(eventData);
    else s->OnDrag(eventData);
}

void StickArea::OnPointerUp(PointerEventData& eventData) {
    if (VirtualJoystick* s = stick.get()) s->OnPointerUp(eventData);
}

void StickArea::OnCreate() {
    if (const RectTransform* r = GetComponent<RectTransform>()) {
        _leftMin = r->anchorMin();
        _leftMax = r->anchorMax();
    }
}

void StickArea::OnLateFrame() {
    const VirtualJoystick* s = stick.get();
    RectTransform* r = GetComponent<RectTransform>();
    // A stick brought to a thumb is away from its home: its side is the one it went back to last.
    if (!s || !r || s->landed()) return;
    const RectTransform* base = s->GetComponent<RectTransform>();
    if (!base) return;
    const bool right = base->screenRect().center().x > static_cast<float>(Screen::width()) * 0.5f;
    const Vec2 min = right ? Vec2{1 - _leftMax.x, _leftMin.y} : _leftMin;
    const Vec2 max = right ? Vec2{1 - _leftMin.x, _leftMax.y} : _leftMax;
    if (r->anchorMin() != min || r->anchorMax() != max) r->SetAnchors(min, max);
}

}  // namespace engine
