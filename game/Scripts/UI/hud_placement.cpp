/*
 * Does the geometry of a control's placement and turns whole layouts into text and back. RectIn
 * turns anchors, pivot, position and size into a plain rectangle, and the tests and clamps work on
 * that rectangle before the result goes back into anchor terms. Stored text passes two gates: Read
 * checks only its form, then ClampedInto checks the numbers against a real parent size. Apart from
 * ApplyTo, the placement methods change nothing in place and return new values.
 */
#include "game/Scripts/UI/hud_placement.h"

#include "engine/core/float_chars.h"
#include "engine/ui/rect_transform.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace {

// Where the anchors put the rectangle's lower left corner, and how far they stretch it, in a
// parent of this size: the layout every placement reckons from.
engine::Vec2 AnchorLow(const HudPlacement& p, engine::Vec2 parentSize) {
    return {p.anchorMin.x * parentSize.x, p.anchorMin.y * parentSize.y};
}

engine::Vec2 AnchorStretch(const HudPlacement& p, engine::Vec2 parentSize) {
    // Zero when both anchors meet, so `size` is then the whole extent. Anchors 0 to 1 in a parent
    // 1920 wide stretch by 1920, and a size of -200 leaves 1720.
    return {(p.anchorMax.x - p.anchorMin.x) * parentSize.x, (p.anchorMax.y - p.anchorMin.y) * parentSize.y};
}

}  // namespace

HudPlacement HudPlacement::Of(const engine::RectTransform& rect) {
    return {rect.anchorMin(), rect.anchorMax(), rect.pivot(), rect.anchoredPosition(), rect.sizeDelta()};
}

void HudPlacement::ApplyTo(engine::RectTransform& rect) const {
    rect.SetAnchors(anchorMin, anchorMax);
    rect.set_pivot(pivot);
    rect.set_anchoredPosition(position);
    rect.set_sizeDelta(size);
}

engine::UIRect HudPlacement::RectIn(engine::Vec2 parentSize) const {
    const engine::Vec2 low = AnchorLow(*this, parentSize);
    const engine::Vec2 stretch = AnchorStretch(*this, parentSize);
    const engine::Vec2 extent = stretch + size;
    // The pivot's place in the parent. Anchors and pivot at (1, 0), position (-40, 30) and size
    // 200 by 200 in 1920 by 1080 put it at (1880, 30), so the rectangle starts at (1680, 30).
    const engine::Vec2 pivotAt{low.x + stretch.x * pivot.x + position.x, low.y + stretch.y * pivot.y + position.y};
    return {pivotAt.x - pivot.x * extent.x, pivotAt.y - pivot.y * extent.y, extent.x, extent.y};
}

// RectIn solved backwards: the size is what the anchors' stretch leaves over, the position is the
// pivot's distance from its anchor point. With both anchors and the pivot at x = 1, a rectangle
// from 1000 to 1200 in a width of 1920 gets position 1200 - 1920 = -720.
HudPlacement HudPlacement::Covering(const engine::UIRect& rect, engine::Vec2 parentSize) const {
    const engine::Vec2 low = AnchorLow(*this, parentSize);
    const engine::Vec2 stretch = AnchorStretch(*this, parentSize);
    HudPlacement c = *this;
    c.size = rect.size() - stretch;
    const engine::Vec2 pivotAt{rect.x + pivot.x * rect.width, rect.y + pivot.y * rect.height};
    c.position = pivotAt - engine::Vec2{low.x + stretch.x * pivot.x, low.y + stretch.y * pivot.y};
    return c;
}

HudPlacement HudPlacement::Mirrored() const {
    HudPlacement m = *this;
    // The two anchors trade places so that the lower stays the lower: 0.2 to 0.5 becomes 0.5 to
    // 0.8.
    m.anchorMin.x = 1.0f - anchorMax.x;
    m.anchorMax.x = 1.0f - anchorMin.x;
    // The pivot has to turn with the anchors, or the negated position would be measured from the
    // wrong edge. A control covering 1680 to 1880 of 1920 then lands on 40 to 240.
    m.pivot.x = 1.0f - pivot.x;
    m.position.x = 0.0f - position.x;  // no "-0" in the stored text
    return m;
}

bool HudPlacement::Crossed(const HudPlacement& from, engine::Vec2 parentSize) const {
    const float middle = parentSize.x * 0.5f;
    const engine::UIRect a = RectIn(parentSize);
    const engine::UIRect b = from.RectIn(parentSize);
    // The product of the two signed distances from the middle is negative only when they lie on
    // opposite sides; a zero distance gives false.
    return (a.x + a.width * 0.5f - middle) * (b.x + b.width * 0.5f - middle) < 0.0f;
}

engine::HorizontalAlignment HudPlacement::Mirrored(engine::HorizontalAlignment alignment) {
    switch (alignment) {
        case engine::HorizontalAlignment::Left: return engine::HorizontalAlignment::Right;
        case engine::HorizontalAlignment::Right: return engine::HorizontalAlignment::Left;
        case engine::HorizontalAlignment::Center: break;
    }
    return alignment;
}

bool HudPlacement::WellFormed() const {
    const std::array<float, 10> all{anchorMin.x, anchorMin.y, anchorMax.x, anchorMax.y, pivot.x,
                                    pivot.y,     position.x,  position.y,  size.x,      size.y};
    if (!std::all_of(all.begin(), all.end(), [](float v) { return std::isfinite(v); })) return false;
    const auto unit = [](float v) { return v >= 0.0f && v <= 1.0f; };
    // Tests the magnitude, since a negative size is valid for a control stretched across its
    // parent with a margin.
    const auto sane = [](float v) { return std::fabs(v) <= kMaxOffset; };
    return unit(anchorMin.x) && unit(anchorMin.y) && unit(anchorMax.x) && unit(anchorMax.y) && unit(pivot.x) &&
           unit(pivot.y) && anchorMin.x <= anchorMax.x && anchorMin.y <= anchorMax.y && sane(position.x) &&
           sane(position.y) && sane(size.x) && sane(size.y);
}

std::optional<HudPlacement> HudPlacement::ClampedInto(engine::Vec2 parentSize) const {
    if (!WellFormed() || parentSize.x < kMinSize || parentSize.y < kMinSize) return std::nullopt;
    // The middle is tested before any clamping, because KeptInside would pull even a far-off
    // rectangle back in. A control 200 wide at x = -90 has its middle at 10 and is moved in; at x
    // = -110 the middle is -10 and it is refused.
    const engine::Vec2 middle = RectIn(parentSize).center();
    if (middle.x < 0 || middle.y < 0 || middle.x > parentSize.x || middle.y > parentSize.y) return std::nullopt;
    return KeptInside(parentSize);
}

HudPlacement HudPlacement::KeptInside(engine::Vec2 parentSize) const {
    const engine::UIRect before = RectIn(parentSize);
    HudPlacement c = *this;
    // Sizes first, growing or shrinking about the pivot as the engine lays the rectangle out.
    const engine::Vec2 stretch = AnchorStretch(*this, parentSize);
    // std::clamp needs its upper bound no lower than its lower one, hence the max: a parent 60
    // wide gives 80 for both.
    const float width = std::clamp(before.width, kMinSize, std::max(kMinSize, parentSize.x));
    const float height = std::clamp(before.height, kMinSize, std::max(kMinSize, parentSize.y));
    // Takes the stretch off again, as `size` counts only what is added to the anchors' span.
    c.size = {width - stretch.x, height - stretch.y};
    // Then the position, by as much as the rectangle sticks out on either side.
    const engine::UIRect r = c.RectIn(parentSize);
    // An edge at -90 adds 90 to the position; a right edge at 2000 in 1920 takes off 80. In a
    // parent of at least kMinSize the width already fits, so one shift cannot push the other side
    // out.
    if (r.x < 0) c.position.x -= r.x;
    else if (r.x + r.width > parentSize.x) c.position.x -= r.x + r.width - parentSize.x;
    if (r.y < 0) c.position.y -= r.y;
    else if (r.y + r.height > parentSize.y) c.position.y -= r.y + r.height - parentSize.y;
    return c;
}

namespace hud_layout_text {

std::string Write(const std::map<std::string, HudPlacement>& layout) {
    std::string out(kVersion);
    // The map goes in name order, so equal layouts give equal text.
    for (const auto& [name, p] : layout) {
        // Shortest round-trip form, so a layout read back is the layout written.
        out += fmt::format(";{}={},{},{},{},{},{},{},{},{},{}", name, p.anchorMin.x, p.anchorMin.y, p.anchorMax.x,
                           p.anchorMax.y, p.pivot.x, p.pivot.y, p.position.x, p.position.y, p.size.x, p.size.y);
    }
    return out;
}

namespace {

// Takes exactly ten numbers with single commas between them. Ranges are left to ClampedInto, which
// knows the parent's size.
std::optional<HudPlacement> ReadEntry(std::string_view numbers) {
    std::array<float, 10> v{};
    const char* at = numbers.data();
    const char* const end = numbers.data() + numbers.size();
    for (size_t i = 0; i < v.size(); ++i) {
        if (i > 0) {
            if (at == end || *at != ',') return std::nullopt;
            ++at;
        }
        const auto [next, ec] = engine::FromChars(at, end, v[i]);
        if (ec != std::errc()) return std::nullopt;
        at = next;
    }
    // Anything left over, such as an eleventh number, refuses the entry.
    if (at != end) return std::nullopt;
    return HudPlacement{{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]}, {v[8], v[9]}};
}

// The damaged entries' names for a warning: a stored layout may hold any number of them, of any
// length, so a few are named (each cut short) and the rest counted.
std::string Summary(const std::vector<std::string_view>& names) {
    constexpr std::size_t kNamed = 3;
    constexpr std::size_t kNameBytes = 32;
    std::string out;
    // Five names A to E come out as "A, B, C and 2 more".
    for (std::size_t i = 0; i < names.size() && i < kNamed; ++i) {
        if (i > 0) out += ", ";
        out += names[i].substr(0, kNameBytes);
        if (names[i].size() > kNameBytes) out += "...";
    }
    if (names.size() > kNamed) out += fmt::format(" and {} more", names.size() - kNamed);
    return out;
}

}  // namespace

std::map<std::string, HudPlacement> Read(std::string_view text, std::string* damaged) {
    std::map<std::string, HudPlacement> layout;
    const size_t first = text.find(';');
    // Without a ';' the whole text is compared, so "1" alone is a valid layout with no entries.
    if (text.substr(0, first) != kVersion) {
        if (damaged) *damaged = "(layout)";
        return layout;
    }
    // These are views into `text`, so Summary has to build its string before this call returns.
    std::vector<std::string_view> bad;
    if (first == std::string_view::npos) return layout;
    std::string_view rest = text.substr(first + 1);
    while (!rest.empty()) {
        const size_t cut = rest.find(';');
        const std::string_view entry = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
        const size_t eq = entry.find('=');
        // An entry without '=' is taken whole as the name, so the warning can still say which one
        // failed.
        const std::string_view name = entry.substr(0, eq);
        std::optional<HudPlacement> p;
        if (eq != std::string_view::npos && !name.empty()) p = ReadEntry(entry.substr(eq + 1));
        // A later entry of the same name replaces an earlier one if it parses; if not, the earlier
        // one stays and the name is still reported.
        if (p) layout[std::string(name)] = *p;
        else bad.push_back(name.empty() ? std::string_view("(unnamed)") : name);
    }
    if (damaged) *damaged = Summary(bad);
    return layout;
}

}  // namespace hud_layout_text
