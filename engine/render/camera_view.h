#pragma once

#include "engine/render/mat4.h"
#include "engine/render/types.h"

#include <cstdint>

namespace engine {

// A rectangle of the window, 0..1 from the bottom left.
struct ViewportRect {
    float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;
};

enum class CameraClear : std::uint8_t { Sky, DepthOnly, Nothing };

// What the renderer needs to know about a camera for one Render() call.
struct CameraView {
    Float3 position;
    Float4 rotation{0.0f, 0.0f, 0.0f, 1.0f};  // unit quaternion; looks along the rotated +z
    float fieldOfView = 60.0f;               // vertical, degrees
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
    ViewportRect viewport;
    CameraClear clear = CameraClear::Sky;
    // 0: none; up to 1: the view is seen through an eyepiece, a round field darkening toward
    // its edge with black beyond it.
    float lens = 0.0f;

    // World to view space (view space: x right, y up, z forward).
    [[nodiscard]] Mat4 view() const;
    // View to GL clip space; aspect is the viewport's width over height in pixels.
    [[nodiscard]] Mat4 projection(float aspect) const;
};

}  // namespace engine
