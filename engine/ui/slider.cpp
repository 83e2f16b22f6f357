/*
 * Maps a pointer's screen x to a value and shows it through the x anchors of the fill and handle,
 * leaving their y anchors as they were. Presses and drags end in set_value, so they notify
 * listeners just as code does.
 */
#include "engine/ui/slider.h"

#include "engine/core/game_object.h"
#include "engine/math/mathf.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Slider::set_value(float v) {
    v = Mathf::Clamp01(v);
    if (v == _value) return;
    _value = v;
    // Done before the signal, so a listener already finds the fill and handle at the new value.
    UpdateVisuals();
    onValueChanged.Invoke(_value);
}

void Slider::SetValueWithoutNotify(float v) {
    _value = Mathf::Clamp01(v);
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
    // With the left edge at 100 and a width of 200, a press at 150 gives 0.25; a drag beyond
    // either end is clamped by set_value.
    set_value((p.x - rect.x) / rect.width);
}

void Slider::UpdateVisuals() {
    if (RectTransform* fill = fillRect.get()) {
        fill->SetAnchors({0, fill->anchorMin().y}, {_value, fill->anchorMax().y});
    }
    if (RectTransform* handle = handleRect.get()) {
        handle->SetAnchors({_value, handle->anchorMin().y}, {_value, handle->anchorMax().y});
    }
}

}  // namespace engine
