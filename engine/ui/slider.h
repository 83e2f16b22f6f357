#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/signal.h"
#include "engine/ui/pointer_events.h"

namespace engine {

template <typename T>
class TypeBuilder;

class RectTransform;

// A value from minValue (the left end) to maxValue (the right end), 0 to 1 unless the data says
// otherwise, set by pressing or dragging along the slider's width.
class Slider : public Component, public IPointerDownHandler, public IDragHandler {
public:
    // Its data name and fields (engine/ui/ui_registration.cpp).
    static void Register(TypeBuilder<Slider>& t);

    Slider() = default;
    Slider(const Slider&) = delete;  // copies go through the registry's field table

    // Raised with the new value whenever value changes.
    Signal<float> onValueChanged;
    bool interactable = true;
    // The ends of the range. A range the wrong way round, or of no width, holds only minValue.
    float minValue = 0;
    float maxValue = 1;
    // Only whole numbers of the range (a choice of a few levels): a press or drag lands on the
    // nearest one.
    bool wholeNumbers = false;
    // Optional: stretched from the left edge to the value.
    Ref<RectTransform> fillRect;
    // Optional: moved to the value along the width.
    Ref<RectTransform> handleRect;

    [[nodiscard]] float value() const { return _value; }
    // Clamped to the range; raises onValueChanged when it changes.
    void set_value(float v);
    void SetValueWithoutNotify(float v);

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnActivate() override { UpdateVisuals(); }

private:
    void SetFromScreen(Vec2 screenPoint);
    void UpdateVisuals();
    [[nodiscard]] float Clamp(float v) const;
    // Where the value sits along the width, 0 to 1.
    [[nodiscard]] float fraction() const;

    float _value = 0;
};

}  // namespace engine
