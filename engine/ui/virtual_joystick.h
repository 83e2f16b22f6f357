#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/pointer_events.h"

namespace engine {

template <typename T>
class TypeBuilder;

class RectTransform;

// An on-screen stick: the object's rectangle is the base, `handle` the knob that follows the
// finger. Only the pointer that pressed it moves it; the direction returns to zero on release.
// On desktop the event system's direction keys add to the touch deflection while the stick is
// shown. It stays where it is drawn, unless a StickArea brings it to where a thumb lands
// (Land), and back home once that thumb lets go. Switched off and on again while its finger
// stays down, it takes that finger back.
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

    // Moves the base under a press made beside it and takes the press, as if it had landed on
    // the stick; ignored while it holds another finger or is switched off.
    void Land(PointerEventData& eventData);
    // Brought to a thumb and not yet back home.
    [[nodiscard]] bool landed() const { return _landed; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnLateFrame() override;

private:
    void Take(int64_t pointerId, Vec2 screenPoint);
    void LetGo();
    void Follow(Vec2 screenPoint);
    // Screen pixels of knob travel.
    [[nodiscard]] float screenRadius() const;
    [[nodiscard]] float canvasRadius() const;

    Vec2 _touch;
    bool _held = false;
    int64_t _pointerId = 0;
    bool _landed = false;
    // Where the base is drawn when no thumb has brought it elsewhere.
    Vec2 _home;
};

}  // namespace engine
