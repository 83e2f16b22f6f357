#pragma once

#include "engine/math/vec2.h"
#include "engine/text/text_layout.h"
#include "engine/ui/ui_types.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class RectTransform;
}

// Where one on-screen control sits: its RectTransform's anchors, pivot, position and size, in
// the canvas units of its parent (the HUD, which covers the whole canvas).
struct HudPlacement {
    engine::Vec2 anchorMin;
    engine::Vec2 anchorMax;
    engine::Vec2 pivot{0.5f, 0.5f};
    engine::Vec2 position;
    engine::Vec2 size;

    // A finger needs this much of a control to hit it; smaller stored sizes are damage.
    static constexpr float kMinSize = 80.0f;
    // No canvas is this large: a stored position or size beyond it is damage. (At such sizes
    // float rounding would also let a rectangle far off the screen seem to have its middle on it.)
    static constexpr float kMaxOffset = 100000.0f;

    [[nodiscard]] static HudPlacement Of(const engine::RectTransform& rect);
    void ApplyTo(engine::RectTransform& rect) const;

    // The rectangle it covers in a parent of this size (origin bottom-left).
    [[nodiscard]] engine::UIRect RectIn(engine::Vec2 parentSize) const;
    // The same anchors and pivot, with position and size that cover `rect` in such a parent.
    [[nodiscard]] HudPlacement Covering(const engine::UIRect& rect, engine::Vec2 parentSize) const;
    // The same control on the other side: the anchors, the pivot and the offset reflected about
    // the vertical middle, so a control at a right corner goes to the left one.
    [[nodiscard]] HudPlacement Mirrored() const;
    // Whether its middle is on the other half of such a parent from `from`'s (a middle on the
    // centre line is on neither side).
    [[nodiscard]] bool Crossed(const HudPlacement& from, engine::Vec2 parentSize) const;
    // Text kept to one edge of its control goes to the other edge on the other side of the
    // screen: left and right swap, centred stays.
    [[nodiscard]] static engine::HorizontalAlignment Mirrored(engine::HorizontalAlignment alignment);
    // Every number finite, anchors within 0-1 and in order, the pivot within 0-1, the position
    // and size within kMaxOffset.
    [[nodiscard]] bool WellFormed() const;
    // Size kept between kMinSize and the parent, then the rectangle moved back inside the
    // parent (what an edit may do). Expects a well-formed placement.
    [[nodiscard]] HudPlacement KeptInside(engine::Vec2 parentSize) const;
    // What may be taken back from the store: a well-formed placement whose middle is on the
    // parent, kept inside it; nullopt for anything else (damaged, or off the screen).
    [[nodiscard]] std::optional<HudPlacement> ClampedInto(engine::Vec2 parentSize) const;

    friend bool operator==(const HudPlacement&, const HudPlacement&) = default;
};

// The stored form of a whole layout: "1;Name=ax,ay,bx,by,px,py,x,y,w,h;..." (the version, then
// one entry per control: anchorMin, anchorMax, pivot, position, size). Names hold no '=' or ';'.
namespace hud_layout_text {
inline constexpr std::string_view kVersion = "1";

[[nodiscard]] std::string Write(const std::map<std::string, HudPlacement>& layout);

// The entries that parse; an entry that does not parse is left out and named in `damaged` (a
// few names, each cut short, then "and N more"). A text of another version or without one reads
// as no entries and one damaged "(layout)".
[[nodiscard]] std::map<std::string, HudPlacement> Read(std::string_view text, std::string* damaged = nullptr);
}  // namespace hud_layout_text
