/*
 * Walks the visible graphics in draw order and appends four vertices per quad, extending the last
 * batch while the texture stays the same. Shapes, slider parts and glyphs go through the atlas;
 * images with a resolved sprite use their own texture. Build runs Emit until the atlas stops
 * changing, since a glyph rasterised halfway through can make texture coordinates already written
 * stale. Label layouts live in a cache stamped with the build number, so each Emit may start from
 * empty vertex and batch lists yet lay out only what changed.
 */
#include "engine/ui_draw/ui_draw_list.h"

#include "engine/core/game_object.h"
#include "engine/math/mathf.h"
#include "engine/text/font_family.h"
#include "engine/ui_draw/atlas_passes.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_control.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_walk.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Floats are compared exactly on purpose: both sides come from the label's own settings, so an
// untouched label matches bit for bit and the smallest change forces a new layout.
bool SameParams(const LayoutParams& a, const LayoutParams& b) {
    return a.fontSize == b.fontSize && a.boxWidth == b.boxWidth && a.boxHeight == b.boxHeight &&
           a.horizontal == b.horizontal && a.vertical == b.vertical && a.wordWrap == b.wordWrap &&
           a.lineSpacing == b.lineSpacing && a.italicShear == b.italicShear;
}

// Packs slot and generation into one number, so objects that differ in either get separate cache
// entries: slot 3, generation 2 gives 0x0000000300000002.
std::uint64_t Key(const Object& o) {
    const ObjectId id = o.id();
    return (static_cast<std::uint64_t>(id.slot) << 32) | id.generation;
}

// A white disc with a soft one-texel rim, as coverage: the mask of circles and rounded corners.
void WriteDisc(GlyphAtlas& atlas, const AtlasRect& rect) {
    const int n = UiDrawList::kDiscSize;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(n) * n);
    const float radius = n * 0.5f;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const float dx = x + 0.5f - radius;
            const float dy = y + 0.5f - radius;
            // Coverage falls from 1 to 0 across one texel centred on the radius. With a radius of
            // 64, a texel centre 63.5 away is still full (255), one at 64 gets half (128) and one
            // at 64.5 gets nothing.
            const float coverage = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            pixels[static_cast<std::size_t>(y) * n + x] = static_cast<std::uint8_t>(std::lround(coverage * 255.0f));
        }
    }
    atlas.Write(rect, pixels.data(), n);
}

}  // namespace

// The disc's place is reserved once, in texels; its texture coordinates are not kept from here,
// because they change whenever the atlas grows. An allocation of zero width is left unwritten.
UiDrawList::UiDrawList(FontFamily& fonts) : _fonts(fonts) {
    _disc = fonts.atlas().Allocate(kDiscSize, kDiscSize);
    if (_disc.width > 0) WriteDisc(fonts.atlas(), _disc);
}

void UiDrawList::Build() {
    // Advanced once per Build, not per pass, so a label drawn in any pass carries the current
    // stamp when DropUnused runs. Dropping has to come after the last pass.
    ++_build;
    // Emit resets the stats, so each pass returns only its own layouts; the sum replaces the last
    // pass's count, which would read 0 if that pass found everything cached.
    _stats.layouts = ui_draw_detail::RunUntilAtlasSettles(_fonts.atlas(), [this] {
        Emit();
        return _stats.layouts;
    });
    ui_draw_detail::DropUnused(_layouts, _build);
}

// Starts over completely each time, which makes it repeatable: quads with coordinates from before
// an atlas change are thrown away by the next pass. Clearing the vectors keeps their capacity.
void UiDrawList::Emit() {
    _vertices.clear();
    _batches.clear();
    _stats = {};
    // Read again in every pass, since growth changes the coordinates of a disc that has not moved.
    const UvRect uv = _fonts.atlas().Uv(_disc);
    _discUv = uv;
    const EventSystem* events = EventSystem::Current();
    // While a controller plays, the touch controls stay out of sight (they still work, so the
    // first touch finds them and brings them back).
    const bool hideTouch = events && events->controllerInUse();
    ForEachGraphicInDrawOrder(_canvasScratch, [this, hideTouch, events](Graphic& g) {
        if (hideTouch && events->IsTouchControl(g)) return;
        EmitGraphic(g);
    });
    // Emitted after the walk so that the frame lies on top of all graphics.
    if (const GameObject* focus = events ? events->focused() : nullptr) EmitFocus(*focus);
    _stats.quads = static_cast<int>(_vertices.size() / 4);
    _stats.batches = static_cast<int>(_batches.size());
}

// The slider state goes after the graphic's own quads and so covers them. Tying it to the object's
// first graphic keeps an object with several graphics from drawing it more than once.
void UiDrawList::EmitGraphic(Graphic& g) {
    if (const auto* image = dynamic_cast<const UIImage*>(&g)) {
        EmitImage(*image);
    } else if (const auto* label = dynamic_cast<const Label*>(&g)) {
        EmitLabel(*label);
    }
    // A slider built without parts still shows its value, over its own first graphic.
    if (const Slider* slider = g.GetComponent<Slider>();
        slider && (!slider->fillRect || !slider->handleRect) && g.GetComponent<Graphic>() == &g) {
        EmitSliderState(g);
    }
}

void UiDrawList::EmitFocus(const GameObject& focus) {
    const RectTransform* r = focus.GetComponent<RectTransform>();
    if (!r) return;
    const UIRect rect = r->screenRect();
    // A frame a little outside the control, thick enough to see from a sofa.
    const float t = std::max(3.0f, std::min(rect.width, rect.height) * 0.06f);
    // The outer rectangle, grown by t on each side. A 300 by 100 control gives t = 6 and a 312 by
    // 112 frame; the side strips are then 100 tall and fit between the top and bottom ones without
    // overlapping them.
    const float x = rect.x - t, y = rect.y - t, w = rect.width + 2 * t, h = rect.height + 2 * t;
    EmitShape(x, y, w, t, ImageShape::Rect, 0, kFocusColour);
    EmitShape(x, y + h - t, w, t, ImageShape::Rect, 0, kFocusColour);
    EmitShape(x, y + t, t, h - 2 * t, ImageShape::Rect, 0, kFocusColour);
    EmitShape(x + w - t, y + t, t, h - 2 * t, ImageShape::Rect, 0, kFocusColour);
}

void UiDrawList::EmitImage(const UIImage& image) {
    const TextColor color = image.drawColor();
    if (color.a <= 0.0f) return;
    const UIRect r = image.screenRect();
    if (r.width <= 0.0f || r.height <= 0.0f) return;

    // An unset spriteSource must be tested before the call, as calling an empty std::function
    // throws. A missing sprite falls through to the plain shape below.
    if (!image.sprite.empty() && spriteSource) {
        if (const TextureHandle texture = spriteSource(image.sprite); texture.valid()) {
            const Float2 corners[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height},
                                       {r.x, r.y + r.height}};
            // Image rows run top first, so the top edge reads v = 0.
            const Float2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            Quad(corners, uvs, color, false, texture);
            return;
        }
    }
    float radius = 0.0f;
    if (image.shape == ImageShape::RoundedRect) {
        // The same radius the hit test uses, so touches and pixels agree on the corners.
        const RectTransform* rt = image.rectTransform();
        radius = image.cornerRadius * Mathf::Abs(rt ? rt->screenScale().x : 1.0f);
    }
    EmitShape(r.x, r.y, r.width, r.height, image.shape, radius, color);
}

void UiDrawList::EmitSliderState(const Graphic& g) {
    const Slider* slider = g.GetComponent<Slider>();
    const UIRect r = g.screenRect();
    if (r.width <= 0.0f || r.height <= 0.0f) return;
    // The value is used as a fraction of the width: at x = 100, width 200 and value 0.25 the fill
    // ends at 150. The handle is a circle as wide as the slider is high, centred there, so at
    // either end half of it hangs outside the rectangle.
    const float x = r.x + r.width * slider->value();
    const TextColor tint = g.tint;
    if (!slider->fillRect && x > r.x) EmitShape(r.x, r.y, x - r.x, r.height, ImageShape::Rect, 0, kSliderFill * tint);
    if (!slider->handleRect) {
        const float d = r.height;
        EmitShape(x - d * 0.5f, r.y, d, d, ImageShape::Circle, 0, kSliderHandle * tint);
    }
}

void UiDrawList::EmitShape(float x, float y, float w, float h, ImageShape shape, float radius,
                           const TextColor& c) {
    const UvRect& t = _discUv;
    // The disc's centre is fully covered, so a quad whose four corners all sample this one point
    // comes out as a flat fill.
    const float uc = (t.u0 + t.u1) * 0.5f;
    const float vc = (t.v0 + t.v1) * 0.5f;
    if (shape == ImageShape::Circle) {
        AtlasQuad(x, y, x + w, y + h, t.u0, t.v1, t.u1, t.v0, c);
        return;
    }
    // Keeps opposite corners from overlapping: a 100 by 20 box asking for 30 gets 10. Below half a
    // pixel the rounding is dropped for a single quad.
    radius = std::min({radius, w * 0.5f, h * 0.5f});
    if (shape == ImageShape::Rect || radius < 0.5f) {
        AtlasQuad(x, y, x + w, y + h, uc, vc, uc, vc, c);
        return;
    }
    // Nine pieces: the corners are the disc's quarters, the edges its middle column or row
    // stretched, the centre its solid middle. Bottom row of the screen is the disc's v1.
    const float xs[4] = {x, x + radius, x + w - radius, x + w};
    const float ys[4] = {y, y + radius, y + h - radius, y + h};
    const float us[4] = {t.u0, uc, uc, t.u1};
    const float vs[4] = {t.v1, vc, vc, t.v0};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // A radius of half the size leaves the middle pieces a rounding error wide: no quad.
            if (xs[col + 1] - xs[col] < 1e-3f || ys[row + 1] - ys[row] < 1e-3f) continue;
            AtlasQuad(xs[col], ys[row], xs[col + 1], ys[row + 1], us[col], vs[row], us[col + 1], vs[row + 1], c);
        }
    }
}

void UiDrawList::AtlasQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                           float v1, const TextColor& c) {
    const Float2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const Float2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    Quad(corners, uvs, c, true, {});
}

void UiDrawList::Quad(const Float2 (&corners)[4], const Float2 (&uvs)[4], const TextColor& c,
                      bool atlas, TextureHandle texture) {
    const auto first = static_cast<std::uint32_t>(_vertices.size());
    const Color color{c.r, c.g, c.b, c.a};
    for (int i = 0; i < 4; ++i) _vertices.push_back(Vertex2D{corners[i], uvs[i], color});
    // Only the last batch can be extended, because reordering quads would change what covers what.
    // Two atlas quads, a sprite and another atlas quad make three batches, starting at vertices 0,
    // 8 and 12 with 8, 4 and 4 vertices.
    if (_batches.empty() || _batches.back().atlas != atlas || _batches.back().texture != texture) {
        _batches.push_back(UiBatch{atlas, texture, first, 0});
    }
    _batches.back().vertexCount += 4;
}

const TextLayout& UiDrawList::LayoutFor(const Label& label) {
    CachedLayout& entry = _layouts[Key(label)];
    // Stamped on a cache hit too; otherwise DropUnused would discard a layout that is still on
    // screen.
    entry.lastBuild = _build;
    const std::vector<TextRun>& runs = label.runs();
    const LayoutParams params = label.layoutParams();
    const bool fresh = entry.laidOut && entry.layout.atlasGeneration == _fonts.atlas().generation() &&
                       SameParams(entry.params, params) && entry.runs == runs;
    if (!fresh) {
        entry.laidOut = true;
        entry.runs = runs;
        // The label's own parameters are kept, not the reduced size ShrinkToFit may settle on, so
        // a shrunk label still matches in the next build and is not shrunk again.
        entry.params = params;
        Layout(runs, params, _fonts, entry.layout);
        ++_stats.layouts;
        if (label.overflow == TextOverflow::Shrink) ShrinkToFit(label, runs, params, entry.layout);
    }
    return entry.layout;
}

// A box side of zero or less sets no limit, and half a unit of excess is tolerated. With font size
// 40 and minShrink 0.5 the sizes tried are 36, 32.4, 29.16 and so on, ending at exactly 20. Text
// still too large there stays so, and EmitLabel cuts it at the box.
void UiDrawList::ShrinkToFit(const Label& label, const std::vector<TextRun>& runs, const LayoutParams& params,
                             TextLayout& layout) {
    const auto fits = [&](const TextLayout& l) {
        return (params.boxWidth <= 0 || l.width <= params.boxWidth + 0.5f) &&
               (params.boxHeight <= 0 || l.height <= params.boxHeight + 0.5f);
    };
    if (fits(layout)) return;
    // Smaller steps of a tenth: text wraps differently at each size, so no one ratio is exact.
    LayoutParams smaller = params;
    const float floor = params.fontSize * std::clamp(label.minShrink, 0.05f, 1.0f);
    while (!fits(layout) && smaller.fontSize > floor) {
        smaller.fontSize = std::max(floor, smaller.fontSize * 0.9f);
        Layout(runs, smaller, _fonts, layout);
        ++_stats.layouts;
    }
}

void UiDrawList::EmitLabel(const Label& label) {
    const RectTransform* rt = label.rectTransform();
    // Returning before LayoutFor leaves an emptied label unstamped, so its cached layout goes at
    // the end of the build.
    if (!rt || label.runs().empty()) return;
    const UIRect r = rt->screenRect();
    const Vec2 scale = rt->screenScale();
    const TextLayout& layout = LayoutFor(label);
    ++_stats.labels;
    // Layout boxes grow downwards from their top-left corner; the screen grows upwards.
    const float left = r.x + std::max(label.padding, 0.0f) * scale.x;
    const float top = r.y + r.height;
    const TextColor tint = label.tint;
    // The label's box in layout units; text beyond it is cut at its edges unless it may overflow.
    const LayoutParams box = label.layoutParams();
    const bool clip = label.overflow != TextOverflow::Overflow;
    const float clipRight = clip && box.boxWidth > 0 ? box.boxWidth : std::numeric_limits<float>::infinity();
    const float clipBottom = clip && box.boxHeight > 0 ? box.boxHeight : std::numeric_limits<float>::infinity();
    const float clipLeft = clip ? 0.0f : -std::numeric_limits<float>::infinity();
    const float clipTop = clip ? 0.0f : -std::numeric_limits<float>::infinity();
    // Each quad is taken by copy, because the cuts below change it and the cached layout must stay
    // whole for later builds.
    for (GlyphQuad q : layout.quads) {
        if (q.x1 <= clipLeft || q.x0 >= clipRight || q.y1 <= clipTop || q.y0 >= clipBottom) continue;
        // A glyph across an edge keeps the part inside, its texture cut by the same fraction.
        const float w = q.x1 - q.x0;
        const float h = q.y1 - q.y0;
        if (w > 0 && q.x0 < clipLeft) {
            q.uv.u0 += (q.uv.u1 - q.uv.u0) * (clipLeft - q.x0) / w;
            q.x0 = clipLeft;
        }
        if (w > 0 && q.x1 > clipRight) {
            // Divides by the width left after a left cut, since u0 has moved along with x0. A quad
            // from 90 to 110 with u from 0.2 to 0.4, cut at 100, ends at u = 0.3. The skip above
            // guarantees x0 is short of clipRight, so the divisor is not zero.
            q.uv.u1 -= (q.uv.u1 - q.uv.u0) * (q.x1 - clipRight) / (q.x1 - q.x0);
            q.x1 = clipRight;
        }
        if (h > 0 && q.y0 < clipTop) {
            q.uv.v0 += (q.uv.v1 - q.uv.v0) * (clipTop - q.y0) / h;
            q.y0 = clipTop;
        }
        if (h > 0 && q.y1 > clipBottom) {
            q.uv.v1 -= (q.uv.v1 - q.uv.v0) * (q.y1 - clipBottom) / (q.y1 - q.y0);
            q.y1 = clipBottom;
        }
        const auto sx = [&](float bx, float by) { return left + q.ShearedX(bx, by) * scale.x; };
        const auto sy = [&](float by) { return top - by * scale.y; };
        // Starts at the bottom left, which in layout space is y1, the larger y; hence v1 comes
        // first in the coordinates too. With the box top at 140 and a scale of 2, layout y = 5
        // lands at 130. Shear is applied here, after the cut, so clipping works on the upright
        // quad.
        const Float2 corners[4] = {{sx(q.x0, q.y1), sy(q.y1)},
                                   {sx(q.x1, q.y1), sy(q.y1)},
                                   {sx(q.x1, q.y0), sy(q.y0)},
                                   {sx(q.x0, q.y0), sy(q.y0)}};
        const Float2 uvs[4] = {{q.uv.u0, q.uv.v1}, {q.uv.u1, q.uv.v1}, {q.uv.u1, q.uv.v0}, {q.uv.u0, q.uv.v0}};
        Quad(corners, uvs, q.color * tint, true, {});
        ++_stats.glyphs;
        if (q.missing) ++_stats.missingGlyphs;
    }
}

}  // namespace engine
