#pragma once

#include "game/Scripts/UI/hud_placement.h"

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/registry.h"
#include "engine/math/vec2.h"

namespace engine {
class Canvas;
class RectTransform;
}  // namespace engine

// Another place for an interface object while its canvas is taller than wide (a phone held
// upright): its anchors, position and size then, the pivot kept. The scene's own place is
// restored when the canvas turns wide again.
class PortraitPlacement : public engine::Component {
public:
    engine::Vec2 anchorMin{0.5f, 0.5f};
    engine::Vec2 anchorMax{0.5f, 0.5f};
    engine::Vec2 position;
    engine::Vec2 size;

    static void Register(engine::TypeBuilder<PortraitPlacement>& t);

protected:
    void OnCreate() override;
    void OnActivate() override { Follow(); }
    void OnLateFrame() override { Follow(); }

private:
    // Puts the object where the canvas's shape says, when that shape changed.
    void Follow();

    engine::Ref<engine::RectTransform> _rect;
    engine::Ref<engine::Canvas> _canvas;
    HudPlacement _landscape;
    bool _portrait = false;
};
