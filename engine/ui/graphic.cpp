/*
 * Looks up the RectTransform on the graphic's own object at each call and keeps no pointer to it;
 * the base hit test is that rectangle's plain containment check.
 */
#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const {
    const GameObject* o = gameObject();
    return o ? o->GetComponent<RectTransform>() : nullptr;
}

UIRect Graphic::screenRect() const {
    const RectTransform* r = rectTransform();
    return r ? r->screenRect() : UIRect{};
}

bool Graphic::HitTest(Vec2 screenPoint) const { return screenRect().Contains(screenPoint); }

}  // namespace engine
