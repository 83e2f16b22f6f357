#pragma once

#include "engine/ui/graphic.h"

#include <string>

namespace engine {

template <typename T>
class TypeBuilder;

enum class ImageShape { Rect, RoundedRect, Circle };

// A filled shape or a sprite in a rectangle: the user interface's image. (The C++ name keeps it
// apart from the renderer's pixel buffer; data calls it "Image".)
class UIImage : public Graphic {
public:
    // Its data name and fields (engine/ui/ui_registration.cpp).
    static void Register(TypeBuilder<UIImage>& t);

    // Name of the sprite to draw, empty for a plain fill of color.
    std::string sprite;
    ImageShape shape = ImageShape::Rect;
    // Corner radius of RoundedRect, in canvas units.
    float cornerRadius = 16;

    // Circles (ellipses in a non-square rectangle) and rounded corners leave their outside out.
    [[nodiscard]] bool HitTest(Vec2 screenPoint) const override;
};

}  // namespace engine
