#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/signal.h"
#include "engine/ui/pointer_events.h"

namespace engine {

template <typename T>
class TypeBuilder;

class RectTransform;

// A value from 0 to 1 set by pressing or dragging along the slider's width (left = 0).
class Slider : public Component, public IPointerDownHandler, public IDragHandler {
public:
    // Its data name and fields (engine/ui/ui_registration.cpp).
    static void Register(TypeBuilder<Slider>& t);

    Slider() = default;
    Slider(const Slider&) = delete;  // copies go through the registry's field table

    // Raised with the new value whenever value changes.
    Signal<float> onValueChanged;
    bool interactable = true;
    // Optional: stretched from the left edge to the value.
    Ref<RectTransform> fillRect;
    // Optional: moved to the value along the width.
    Ref<RectTransform> handleRect;

    [[nodiscard]] float value() const { return _value; }
    // Clamped to [0, 1]; raises onValueChanged when it changes.
    void set_value(float v);
    void SetValueWithoutNotify(float v);

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnActivate() override { UpdateVisuals(); }

private:
    void SetFromScreen(Vec2 screenPoint);
    void UpdateVisuals();

    float _value = 0;
};

}  // namespace engine
