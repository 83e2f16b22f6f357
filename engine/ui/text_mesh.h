#pragma once

#include "engine/core/active_registry.h"
#include "engine/core/component.h"
#include "engine/text/text_layout.h"
#include "engine/ui/ui_types.h"

#include <string>

namespace engine {

template <typename T>
class TypeBuilder;

// Text standing in the 3D world on the plane of its object's transform: x along the object's
// right, y along its up, read by a camera looking along the object's forward. The text's
// markup (<b>, <i>, <color>, <size>) styles it as in a Label. Only the settings live here;
// engine/ui_draw draws it.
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
    // Which point of the text block sits on the object's position (and how lines align with
    // each other): by default the block's centre.
    HorizontalAlignment horizontalAlignment = HorizontalAlignment::Center;
    VerticalAlignment verticalAlignment = VerticalAlignment::Middle;

    TextMesh() = default;
    TextMesh(const TextMesh&) = default;
    ~TextMesh() override;

    // Every text mesh that is active and enabled right now, so the drawing never walks the
    // whole scene. Order is not kept.
    [[nodiscard]] static const ActiveRegistry<TextMesh>& active();

    void OnActivate() override;
    void OnDeactivate() override;

private:
    RegistrySlot _slot;  // copies start outside the list; their activation puts them in
};

}  // namespace engine
