#pragma once

#include "engine/core/component.h"
#include "engine/ui/ui_types.h"

namespace engine {

template <typename T>
class TypeBuilder;

class RectTransform;

// Something the user interface draws inside its object's RectTransform. Disabling the
// component hides it and stops it catching touches.
class Graphic : public Component {
public:
    // Its data name and fields (engine/ui/ui_registration.cpp).
    static void Register(TypeBuilder<Graphic>& t);

    UIColor color;
    // Whether touches over it hit it (and so reach the handlers on its object or above).
    bool raycastTarget = true;

    // A multiplier controls put on top of color (a pressed button darkens it); not saved.
    UIColor tint;
    // color times tint: what the renderer fills with.
    [[nodiscard]] UIColor drawColor() const { return color * tint; }

    // The RectTransform on the same object, or nullptr.
    [[nodiscard]] RectTransform* rectTransform() const;
    // Where it is drawn, in screen pixels (y up); empty without a RectTransform.
    [[nodiscard]] UIRect screenRect() const;
    // Whether a screen point lies on it (its shape, not just its rectangle).
    [[nodiscard]] virtual bool HitTest(Vec2 screenPoint) const;
    // Drawn (and hittable when raycastTarget): its object is active and it is enabled.
    [[nodiscard]] bool visible() const { return isActiveAndEnabled(); }
};

}  // namespace engine
