#pragma once

#include "engine/core/component.h"
#include "engine/ui/ui_types.h"

#include <string>

namespace engine {

template <typename T>
class TypeBuilder;

// Text standing in the 3D world at its object's transform, facing along its forward axis.
// Only the settings live here; the renderer draws it.
class TextMesh : public Component {
public:
    // Its data name and fields (engine/ui/ui_registration.cpp).
    static void Register(TypeBuilder<TextMesh>& t);

    std::string text;
    // World units per line of text.
    float characterSize = 1;
    // Pixels the glyphs are rasterised at (sharpness, not size in the world).
    float fontSize = 48;
    UIColor color;
};

}  // namespace engine
