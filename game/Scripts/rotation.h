#pragma once

#include "engine/core/component.h"
#include "engine/data/registry.h"
#include "engine/math/vec3.h"

// Turns its object about its own axes by a fixed step every frame (per frame, not per second:
// the turn follows the frame rate).
class Rotation : public engine::Component {
public:
    // Euler angles in degrees applied every frame.
    engine::Vec3 offset;

    void OnFrame() override;

    static void Register(engine::TypeBuilder<Rotation>& t);
};
