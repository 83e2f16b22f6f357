/*
 * Works out rectangles from the top down: Layout first asks the nearest ancestor's RectTransform
 * for its layout, then places this rectangle inside it and caches the result. The accessors read
 * that cache and convert it from own units to canvas units to screen pixels. Setters only store a
 * value and raise the shared layout version, which makes all cached layouts stale, so several
 * setters in a row cost one recomputation at the next read.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"

namespace engine {
namespace {

// Without an engine the frame stays 0, and caches then expire only by version or parent.
uint64_t CurrentFrame() {
    const Engine* e = Engine::CurrentOrNull();
    return e ? e->frameCount() : 0;
}

}  // namespace

void RectTransform::set_anchorMin(Vec2 v) { _anchorMin = v; LayoutVersion::MarkDirty(); }
void RectTransform::set_anchorMax(Vec2 v) { _anchorMax = v; LayoutVersion::MarkDirty(); }
void RectTransform::set_pivot(Vec2 v) { _pivot = v; LayoutVersion::MarkDirty(); }
void RectTransform::set_sizeDelta(Vec2 v) { _sizeDelta = v; LayoutVersion::MarkDirty(); }
void RectTransform::set_anchoredPosition(Vec2 v) { _anchoredPosition = v; LayoutVersion::MarkDirty(); }
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    _anchorMin = min;
    _anchorMax = max;
    LayoutVersion::MarkDirty();
}

void RectTransform::OnActivate() { LayoutVersion::MarkDirty(); }
void RectTransform::OnDeactivate() { LayoutVersion::MarkDirty(); }

// Ancestors without a RectTransform are passed over, so their position and scale play no part in
// the layout.
RectTransform* ParentRect(const Component& c) {
    const Transform* t = c.transform();
    for (t = t ? t->parent() : nullptr; t; t = t->parent())
        if (RectTransform* r = t->gameObject()->GetComponent<RectTransform>()) return r;
    return nullptr;
}

Canvas* RectTransform::canvas() const {
    const GameObject* o = gameObject();
    return o ? o->GetComponentInParent<Canvas>() : nullptr;
}

const RectTransform::Cache& RectTransform::Layout() const {
    const uint64_t version = LayoutVersion::current();
    const uint64_t frame = CurrentFrame();
    const Transform* self = transform();
    const Transform* parentTransform = self ? self->parent() : nullptr;
    // The direct parent is part of the key, so moving this object under another one shows at once
    // without MarkDirty. A new cache has version 0 while the counter starts at 1, so the first
    // read computes.
    if (_cache.version == version && _cache.frame == frame && _cache.parent == parentTransform) return _cache;

    Cache c;
    c.version = version;
    c.frame = frame;
    c.parent = parentTransform;

    // The rectangle the anchors refer to, in the parent's own units relative to its pivot, and
    // how the parent's units map into canvas units.
    UIRect parentLocal;
    Vec2 parentPivotWorld;
    Vec2 parentScale{1, 1};
    const RectTransform* parent = ParentRect(*this);
    const Canvas* ownCanvas = gameObject() ? gameObject()->GetComponent<Canvas>() : nullptr;
    if (parent) {
        // The recursion ends at the topmost RectTransform; an ancestor whose cache is current
        // returns it, so siblings share that work.
        const Cache& p = parent->Layout();
        parentLocal = p.local;
        parentPivotWorld = p.pivotWorld;
        parentScale = p.worldScale;
        c.canvasScale = p.canvasScale;
    } else {
        const Canvas* root = ownCanvas ? ownCanvas : canvas();
        c.canvasScale = root ? root->scaleFactor() : 1.0f;
        // Dividing by the scale gives the screen in canvas units: 1920 x 1080 at scale 2 becomes
        // 960 x 540, with its origin at the lower left.
        parentLocal = {0, 0, static_cast<float>(Screen::width()) / c.canvasScale,
                       static_cast<float>(Screen::height()) / c.canvasScale};
    }

    if (!parent && ownCanvas) {
        // A root canvas covers the canvas area whatever its own fields say.
        const Vec2 size = parentLocal.size();
        c.local = {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
        // The local rectangle starts at -pivot * size, so this puts its lower-left corner on the
        // canvas origin for any pivot.
        c.pivotWorld = Vec2::Scale(_pivot, size);
        c.worldScale = {1, 1};
        _cache = c;
        return _cache;
    }

    const Vec2 parentMin = parentLocal.min();
    const Vec2 parentSize = parentLocal.size();
    const Vec2 anchorLo = parentMin + Vec2::Scale(_anchorMin, parentSize);
    const Vec2 anchorHi = parentMin + Vec2::Scale(_anchorMax, parentSize);
    // For a parent 400 wide with pivot 0.5, parentMin.x is -200; anchors at 0.25 and 0.75 give
    // -100 and 100, and a sizeDelta of -20 leaves a width of 180.
    const Vec2 size = (anchorHi - anchorLo) + _sizeDelta;
    Vec2 offset = _anchoredPosition;
    Vec2 ownScale{1, 1};
    if (self) {
        const Vec3 lp = self->localPosition();
        const Vec3 ls = self->localScale();
        offset += Vec2{lp.x, lp.y};
        ownScale = {ls.x, ls.y};
    }
    // The pivot is placed by its fraction of the anchor span, not of the final size. The offset is
    // in the parent's units, so the next line scales it by parentScale alone; the object's own
    // scale affects its corners and its children, not its pivot.
    const Vec2 pivotLocal = anchorLo + Vec2::Scale(anchorHi - anchorLo, _pivot) + offset;
    c.pivotWorld = parentPivotWorld + Vec2::Scale(pivotLocal, parentScale);
    c.worldScale = Vec2::Scale(parentScale, ownScale);
    c.local = {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
    _cache = c;
    return _cache;
}

UIRect RectTransform::rect() const { return Layout().local; }

UIRect RectTransform::canvasRect() const {
    const Cache& c = Layout();
    // Corners are scaled while still relative to the pivot, which keeps the pivot in place: -90 to
    // 90 at scale 2 around 300 becomes 120 to 480.
    const Vec2 a = c.pivotWorld + Vec2::Scale(c.local.min(), c.worldScale);
    const Vec2 b = c.pivotWorld + Vec2::Scale(c.local.max(), c.worldScale);
    return UIRect::MinMax(a, b);
}

UIRect RectTransform::screenRect() const {
    const float s = Layout().canvasScale;
    const UIRect r = canvasRect();
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

float RectTransform::canvasScale() const { return Layout().canvasScale; }

Vec2 RectTransform::screenScale() const {
    const Cache& c = Layout();
    return c.worldScale * c.canvasScale;
}

}  // namespace engine
