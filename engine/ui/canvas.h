#pragma once

#include "engine/core/component.h"
#include "engine/math/vec2.h"

#include <vector>

namespace engine {

template <typename T>
class TypeBuilder;

// The root of a screen-space user interface. Its object's RectTransform covers the whole screen
// in canvas units: the screen scaled so the reference resolution fits, blending between
// matching the width (0) and the height (1). Canvases draw and take touches in sortingOrder,
// higher on top. A disabled canvas hides its whole tree and stops it catching touches.
class Canvas : public Component {
public:
    // Its data name and fields (engine/ui/ui_registration.cpp).
    static void Register(TypeBuilder<Canvas>& t);

    Vec2 referenceResolution{1920, 1080};
    // 0 = scale by width, 1 = by height, between = geometric blend of both.
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    // Screen pixels per canvas unit for the current screen size.
    [[nodiscard]] float scaleFactor() const;
    // The canvas area in canvas units (screen size / scaleFactor).
    [[nodiscard]] Vec2 size() const;
    // Canvas units (origin bottom-left, y up) to screen pixels and back.
    [[nodiscard]] Vec2 CanvasToScreen(Vec2 canvasPoint) const { return canvasPoint * scaleFactor(); }
    [[nodiscard]] Vec2 ScreenToCanvas(Vec2 screenPoint) const { return screenPoint / scaleFactor(); }
    // True when no ancestor carries a canvas: such a canvas decides scale and sorting.
    [[nodiscard]] bool isRootCanvas() const;

    // The active canvases in activation order (the event system and the renderer walk them).
    [[nodiscard]] static const std::vector<Canvas*>& active();
    // The root canvases that are active and enabled, sorted by sortingOrder (stable), into out.
    static void CollectRoots(std::vector<Canvas*>& out);

    void OnActivate() override;
    void OnDeactivate() override;
};

// Screen pixels per canvas unit for a reference resolution and match factor on this screen.
[[nodiscard]] float CanvasScale(Vec2 referenceResolution, float matchWidthOrHeight, float screenWidth,
                                float screenHeight);

}  // namespace engine
