#pragma once

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

// Sits on the parent of a group of props: scatters the children in a rectangle around the group,
// gives each a random rotation and size, and drops it onto the ground below it.
class RandomScaleAndRotationY : public engine::Component {
public:
    // Base uniform scale, and the largest deviation from it.
    float scaleBase = 1;
    float scaleOffset = 0;
    // Largest rotation about each axis, degrees.
    engine::Vec3 rotationOffset;
    // Half-extent of the scatter rectangle: x along world x, y along world z.
    engine::Vec2 size;

    // Random rotation and scale for every child, each then dropped onto the ground by a ray.
    void Invoke();
    // Every child to a random point of the rectangle, at the group's height.
    void RandomSpray();

    static void Register(engine::TypeBuilder<RandomScaleAndRotationY>& t);

private:
    // Each component times a uniform draw in [0, 1] with a random sign.
    [[nodiscard]] static engine::Vec3 Randomize(engine::Vec3 value);
    // The magnitude first, then the sign.
    [[nodiscard]] static float SignedDraw();
    // Straight down up to 1000 units; without a hit the transform stays where it is.
    static void MoveToGround(engine::Transform& child);
};
