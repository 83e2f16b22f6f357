#pragma once

#include "engine/core/component.h"
#include "engine/math/vec2.h"
#include "engine/ui/ui_types.h"

#include <cstdint>

namespace engine {

template <typename T>
class TypeBuilder;

class Canvas;
class Transform;

// Places a user-interface object inside its parent's rectangle. The anchors are fractions of the
// parent's rectangle (min = max: a point, so the object keeps its size; apart: the object
// stretches with the parent, sizeDelta adding to the stretch). The pivot is the fraction of the
// object's own rectangle that sits at the anchor point plus anchoredPosition. The Transform's
// local x/y adds to anchoredPosition and its local x/y scale scales the rectangle about the pivot
// (rotation is not applied). Lives beside the object's Transform; the parent rectangle is the
// nearest ancestor's RectTransform, and for a root canvas the whole canvas area.
class RectTransform : public Component {
public:
    // Its data name and fields (engine/ui/ui_registration.cpp).
    static void Register(TypeBuilder<RectTransform>& t);

    RectTransform() = default;
    RectTransform(const RectTransform&) = delete;  // copies go through the registry's field table

    [[nodiscard]] Vec2 anchorMin() const { return _anchorMin; }
    [[nodiscard]] Vec2 anchorMax() const { return _anchorMax; }
    [[nodiscard]] Vec2 pivot() const { return _pivot; }
    [[nodiscard]] Vec2 sizeDelta() const { return _sizeDelta; }
    [[nodiscard]] Vec2 anchoredPosition() const { return _anchoredPosition; }
    void set_anchorMin(Vec2 v);
    void set_anchorMax(Vec2 v);
    void set_pivot(Vec2 v);
    void set_sizeDelta(Vec2 v);
    void set_anchoredPosition(Vec2 v);
    // Both anchors at once (a corner, a centre or a stretch).
    void SetAnchors(Vec2 min, Vec2 max);

    // The rectangle in its own unscaled canvas units, relative to the pivot (x, y = -pivot * size).
    [[nodiscard]] UIRect rect() const;
    // The rectangle in canvas units of the root canvas (origin bottom-left, y up), scale applied.
    [[nodiscard]] UIRect canvasRect() const;
    // The rectangle in screen pixels (origin bottom-left, y up).
    [[nodiscard]] UIRect screenRect() const;
    // Screen pixels per canvas unit of the canvas this rectangle lives in.
    [[nodiscard]] float canvasScale() const;
    // Screen pixels per own unit: canvas scale times the Transform scales down the chain.
    [[nodiscard]] Vec2 screenScale() const;
    // The canvas above (or on) this object, or nullptr.
    [[nodiscard]] Canvas* canvas() const;

    void OnActivate() override;
    void OnDeactivate() override;

private:
    // Computed layout, valid for one layout version within one frame (copies of the component
    // start without one).
    struct Cache {
        uint64_t version = 0;
        uint64_t frame = ~uint64_t{0};
        const Transform* parent = nullptr;
        Vec2 pivotWorld;       // canvas units of the root canvas
        Vec2 worldScale{1, 1}; // canvas units per own unit
        UIRect local;          // pivot-relative, own units
        float canvasScale = 1; // screen pixels per canvas unit
    };
    const Cache& Layout() const;

    Vec2 _anchorMin{0.5f, 0.5f};
    Vec2 _anchorMax{0.5f, 0.5f};
    Vec2 _pivot{0.5f, 0.5f};
    Vec2 _sizeDelta{100, 100};
    Vec2 _anchoredPosition;
    mutable Cache _cache;
};

// The RectTransform of the nearest ancestor that has one (the object itself not included).
[[nodiscard]] RectTransform* ParentRect(const Component& c);

}  // namespace engine
