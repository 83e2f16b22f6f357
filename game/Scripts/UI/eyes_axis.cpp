/*
 * Relays each eyelid event to a static action, which has no argument telling listeners which eye
 * element raised it.
 */
#include "game/Scripts/UI/eyes_axis.h"

void EyesAxis::OnClose() { onClose.Invoke(); }

void EyesAxis::OnOpen() { onOpen.Invoke(); }

void EyesAxis::Register(engine::TypeBuilder<EyesAxis>& t) {
    t.Name("EyesAxis")
        .Property("direction", &EyesAxis::direction, &EyesAxis::set_direction)
        .EntryPoint("OnClose", &EyesAxis::OnClose)
        .EntryPoint("OnOpen", &EyesAxis::OnOpen);
}

CROSSWIRE_REGISTER(EyesAxis)
