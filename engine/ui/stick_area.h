#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec2.h"
#include "engine/ui/pointer_events.h"

namespace engine {

template <typename T>
class TypeBuilder;

class VirtualJoystick;

// The part of the screen where a floating stick comes to the thumb: a press on the object's
// graphic brings `stick` under the finger (VirtualJoystick::Land), and the finger's drags and
// release go on to the stick. A press made while the stick is switched off waits: the stick takes
// the finger at its next movement once it is back. The area lies on the stick's side of the
// screen: its anchors as set while the stick sits on the left half, mirrored while it sits on the
// right (a left-handed layout).
class StickArea : public Component, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
public:
    // Its data name and fields (engine/ui/ui_registration.cpp).
    static void Register(TypeBuilder<StickArea>& t);

    StickArea() = default;
    StickArea(const StickArea&) = delete;  // copies go through the registry's field table

    Ref<VirtualJoystick> stick;

    // Shows or hides the area, so a setting can switch the floating stick on and off.
    void set_floating(bool on);

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnCreate() override;
    void OnLateFrame() override;

private:
    // The anchors as the data sets them, for a stick on the left half.
    Vec2 _leftMin;
    Vec2 _leftMax{1, 1};
};

}  // namespace engine
