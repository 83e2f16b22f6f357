#include "engine/ui/stick_area.h"

#include "engine/core/game_object.h"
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

}  // namespace engine
