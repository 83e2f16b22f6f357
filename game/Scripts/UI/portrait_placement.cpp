/*
 * Swaps a rect between two placements according to the shape of its canvas. The scene's placement
 * is captured at creation, so Follow, run on activation and late in each frame, can return to it,
 * and the rect is written only when the shape flips.
 */
#include "game/Scripts/UI/portrait_placement.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

void PortraitPlacement::OnCreate() {
    _rect = gameObject()->GetComponent<engine::RectTransform>();
    _canvas = gameObject()->GetComponentInParent<engine::Canvas>();
    if (engine::RectTransform* rect = _rect.get()) _landscape = HudPlacement::Of(*rect);
}

void PortraitPlacement::Follow() {
    engine::RectTransform* rect = _rect.get();
    const engine::Canvas* canvas = _canvas.get();
    if (!rect || !canvas) return;
    const engine::Vec2 area = canvas->size();
    // A square canvas counts as landscape: 1080 by 1080 gives false, 1080 by 1920 gives true.
    const bool portrait = area.y > area.x;
    // _portrait starts false, which matches the scene's own placement, so a landscape start writes
    // nothing.
    if (portrait == _portrait) return;
    _portrait = portrait;
    if (portrait) HudPlacement{anchorMin, anchorMax, _landscape.pivot, position, size}.ApplyTo(*rect);
    else _landscape.ApplyTo(*rect);
}

void PortraitPlacement::Register(engine::TypeBuilder<PortraitPlacement>& t) {
    t.Name("PortraitPlacement")
        .Field("anchorMin", &PortraitPlacement::anchorMin)
        .Field("anchorMax", &PortraitPlacement::anchorMax)
        .Field("position", &PortraitPlacement::position)
        .Field("size", &PortraitPlacement::size);
}

CROSSWIRE_REGISTER(PortraitPlacement)
