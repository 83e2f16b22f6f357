#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/pointer_events.h"

namespace engine {

template <typename T>
class TypeBuilder;

class RectTransform;

// A fixed on-screen stick: the object's rectangle is the base, `handle` the knob that follows the
// finger. Only the pointer that pressed it moves it; the direction returns to zero on release.
// On desktop the event system's direction keys add to the touch deflection while the stick is
// shown.
class VirtualJoystick : public Component, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
public:
    // Its data name and fields (engine/ui/ui_registration.cpp).
    static void Register(TypeBuilder<VirtualJoystick>& t);

    VirtualJoystick() = default;
    VirtualJoystick(const VirtualJoystick&) = delete;  // copies go through the registry's field table

    // The knob, moved to show the deflection; optional.
    Ref<RectTransform> handle;
    // Knob travel to full deflection in canvas units; 0 = half the base's smaller side.
    float radius = 0;
    // Deflections shorter than this fraction of the radius read as zero.
    float deadZone = 0;
    // Whether the keyboard's direction keys feed this stick.
    bool keyboardInput = true;

    // The deflection: length at most 1, zero at rest.
    [[nodiscard]] Vec2 direction() const;
    // The touch part of the deflection alone.
    [[nodiscard]] Vec2 touchDirection() const { return _touch; }
    [[nodiscard]] bool held() const { return _held; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnDeactivate() override;
    void OnLateFrame() override;

private:
    void Follow(Vec2 screenPoint);
    // Screen pixels of knob travel.
    [[nodiscard]] float screenRadius() const;
    [[nodiscard]] float canvasRadius() const;

    Vec2 _touch;
    bool _held = false;
    int64_t _pointerId = 0;
};

}  // namespace engine
