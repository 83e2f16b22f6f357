#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/math/vec3.h"

// A turret: turns its object about its hull's up axis toward a target, easing in every frame.
class LookAt : public engine::Component {
public:
    // What the turret aims at; none leaves it where it is.
    engine::Ref<engine::Transform> target;

    void OnFrame() override;

    // The turret's aim in degrees: the full angle between the hull's forward axis f and the
    // direction d to the target, negative when the turn from f to d is negative about up. The
    // directions are not flattened onto the hull's plane, so elevation adds to the angle.
    [[nodiscard]] static float SignedAngle(engine::Vec3 forward, engine::Vec3 toTarget, engine::Vec3 up);

    static void Register(engine::TypeBuilder<LookAt>& t);

private:
    // The hull: its forward axis is the rest direction, its up axis the turning axis.
    engine::Ref<engine::Transform> parent;
    // Blend weight per second toward the aim (the editor offers 0.01 to 60).
    float speed = 10;

    bool _missingParentLogged = false;
};
