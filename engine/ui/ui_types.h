#pragma once

#include "engine/math/vec2.h"
#include "engine/text/rich_text.h"

namespace engine {

// Colours of the user interface: linear RGBA 0..1, the same record text runs carry, so a label's
// colour goes into its rich text unchanged.
using UIColor = TextColor;

template <typename T>
class TypeBuilder;
// Colours in data: {"r": 1, "g": 0.5, "b": 0, "a": 1}, missing channels keep 1. Any file that
// serialises a colour field includes this header, so every use sees the same registration.
void RegisterType(TypeBuilder<TextColor>& t);

[[nodiscard]] constexpr UIColor operator*(const UIColor& a, const UIColor& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// An axis-aligned rectangle: x, y is the bottom-left corner (y up), width and height its size.
struct UIRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    [[nodiscard]] constexpr Vec2 min() const { return {x, y}; }
    [[nodiscard]] constexpr Vec2 max() const { return {x + width, y + height}; }
    [[nodiscard]] constexpr Vec2 size() const { return {width, height}; }
    [[nodiscard]] constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included, so a pointer exactly on the border of two controls hits the upper one.
    [[nodiscard]] constexpr bool Contains(Vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    [[nodiscard]] static constexpr UIRect MinMax(Vec2 a, Vec2 b) {
        const Vec2 lo = Vec2::Min(a, b);
        const Vec2 hi = Vec2::Max(a, b);
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    friend constexpr bool operator==(const UIRect&, const UIRect&) = default;
};

}  // namespace engine
