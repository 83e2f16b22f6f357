/*
 * Derives the canvas scale from the screen size and tracks the active canvases in one process-wide
 * list. Activation appends a canvas and deactivation erases it, and both mark the layout dirty.
 * CollectRoots filters that list down to the enabled roots and sorts them for its callers.
 */
#include "engine/ui/canvas.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/ui/screen.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

}  // namespace

float CanvasScale(Vec2 referenceResolution, float matchWidthOrHeight, float screenWidth, float screenHeight) {
    // Written as negated comparisons so that NaN, as well as zero or negative sizes, falls back to
    // a scale of 1.
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0) || !(screenWidth > 0) || !(screenHeight > 0))
        return 1.0f;
    // Blending in log space keeps the result the same whether the screen is twice or half the
    // reference: a linear blend would favour the larger ratio.
    const float logWidth = std::log2(screenWidth / referenceResolution.x);
    const float logHeight = std::log2(screenHeight / referenceResolution.y);
    const float match = Mathf::Clamp01(matchWidthOrHeight);
    // For a 1920x1080 reference on a 3840x1080 screen the logs are 1 and 0; a match of 0.5 gives
    // 2^0.5, about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

float Canvas::scaleFactor() const {
    return CanvasScale(referenceResolution, matchWidthOrHeight, static_cast<float>(Screen::width()),
                       static_cast<float>(Screen::height()));
}

Vec2 Canvas::size() const {
    const float s = scaleFactor();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

// The walk starts at the parent, so the canvas does not find itself. A disabled canvas on an
// ancestor still counts, because only the component's presence is tested.
bool Canvas::isRootCanvas() const {
    const Transform* t = transform();
    for (t = t ? t->parent() : nullptr; t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

const std::vector<Canvas*>& Canvas::active() { return Registry(); }

void Canvas::CollectRoots(std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : Registry())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    // Insertion sort: stable, allocation-free, and there are only a handful of canvases.
    for (size_t i = 1; i < out.size(); ++i) {
        Canvas* c = out[i];
        size_t j = i;
        while (j > 0 && out[j - 1]->sortingOrder > c->sortingOrder) {
            out[j] = out[j - 1];
            --j;
        }
        out[j] = c;
    }
}

void Canvas::OnActivate() {
    Registry().push_back(this);
    LayoutVersion::MarkDirty();
}

void Canvas::OnDeactivate() {
    std::erase(Registry(), this);
    LayoutVersion::MarkDirty();
}

}  // namespace engine
