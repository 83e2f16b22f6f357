/*
 * Decides whether a screen point touches an image: the bounding rectangle first, then the outline
 * of its shape.
 */
#include "engine/ui/ui_image.h"

#include "engine/math/mathf.h"
#include "engine/ui/rect_transform.h"

#include <algorithm>

namespace engine {

bool UIImage::HitTest(Vec2 p) const {
    const UIRect r = screenRect();
    if (!r.Contains(p)) return false;
    switch (shape) {
    case ImageShape::Rect:
        return true;
    case ImageShape::Circle: {
        // Contains accepts a point on the edge of an empty rectangle, so this guards the divisions
        // below.
        if (r.width <= 0 || r.height <= 0) return false;
        const Vec2 c = r.center();
        const float dx = (p.x - c.x) / (r.width * 0.5f);
        const float dy = (p.y - c.y) / (r.height * 0.5f);
        return dx * dx + dy * dy <= 1.0f;
    }
    case ImageShape::RoundedRect: {
        const RectTransform* rt = rectTransform();
        const float scale = rt ? rt->screenScale().x : 1.0f;
        // The radius is capped at half the shorter side so arcs can't overlap: 16 at scale 2 is
        // 32, but 20 in a rectangle 40 high.
        const float radius = std::min({cornerRadius * Mathf::Abs(scale), r.width * 0.5f, r.height * 0.5f});
        if (radius <= 0) return true;
        // Distance from the inner rectangle whose corners are the arcs' centres.
        const float qx = std::max({r.x + radius - p.x, p.x - (r.x + r.width - radius), 0.0f});
        const float qy = std::max({r.y + radius - p.y, p.y - (r.y + r.height - radius), 0.0f});
        return qx * qx + qy * qy <= radius * radius;
    }
    }
    return true;
}

}  // namespace engine
