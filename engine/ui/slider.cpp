/*
 * Turns a press or drag into a value and the value into anchors. Both pointer handlers end in
 * set_value, which limits the value, moves the fill and handle, then notifies listeners.
 */
#include "engine/ui/slider.h"

#include "engine/core/game_object.h"
#include "engine/math/mathf.h"
#include "engine/ui/rect_transform.h"

#include <cmath>

namespace engine {

float Slider::Clamp(float v) const {
    // Written as a negation so that a NaN end also falls back to minValue.
    if (!(maxValue > minValue)) return minValue;
    if (wholeNumbers) v = std::round(v);
    return Mathf::Clamp(v, minValue, maxValue);
}

float Slider::fraction() const { return maxValue > minValue ? (_value - minValue) / (maxValue - minValue) : 0; }

void Slider::set_value(float v) {
    v = Clamp(v);
    // Drags that land on the same value stop here, so listeners hear only real changes.
    if (v == _value) return;
    _value = v;
    UpdateVisuals();
    onValueChanged.Invoke(_value);
}

void Slider::SetValueWithoutNotify(float v) {
    _value = Clamp(v);
    UpdateVisuals();
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    if (!interactable) return;
    // The value follows the finger from the first pixel, not after the drag threshold.
    eventData.useDragThreshold = false;
    SetFromScreen(eventData.position);
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (interactable) SetFromScreen(eventData.position);
}

void Slider::SetFromScreen(Vec2 p) {
    const RectTransform* r = GetComponent<RectTransform>();
    if (!r) return;
    const UIRect rect = r->screenRect();
    if (rect.width <= 0) return;
    // With the left edge at 100 and a width of 200, a press at 150 gives 0.25, which is 2.5 on a
    // range of 0 to 10.
    const float t = Mathf::Clamp01((p.x - rect.x) / rect.width);
    set_value(minValue + (maxValue - minValue) * t);
}

void Slider::UpdateVisuals() {
    const float t = fraction();
    if (RectTransform* fill = fillRect.get()) {
        // Only the horizontal anchors follow the value; the vertical ones keep their layout.
        fill->SetAnchors({0, fill->anchorMin().y}, {t, fill->anchorMax().y});
    }
    if (RectTransform* handle = handleRect.get()) {
        handle->SetAnchors({t, handle->anchorMin().y}, {t, handle->anchorMax().y});
    }
}

}  // namespace engine
