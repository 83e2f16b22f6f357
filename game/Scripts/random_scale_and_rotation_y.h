#pragma once

#include "engine/core/component.h"
#include "engine/core/random_stream.h"
#include "engine/core/transform.h"
#include "engine/data/asset.h"
#include "engine/data/registry.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

#include <memory>
#include <vector>

// Sits on the parent of a group of props: scatters the children in a rectangle around the group,
// gives each a random rotation and size, and drops it onto the ground below it. With a count it
// first makes that many children itself, each a copy of one of `prefabs` taken by chance, and
// scatters them when the map starts. Every draw comes from the group's own seeded source, so the
// map's props lie the same way on every run, whatever the run's seed.
class RandomScaleAndRotationY : public engine::Component {
public:
    // The props to copy (a prefab listed twice is taken twice as often), and how many copies.
    std::vector<std::shared_ptr<engine::Prefab>> prefabs;
    int count = 0;
    // The group's own random source starts from this.
    int seed = 1;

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
    // From the seed: the copies made (once), sprayed, turned, sized and dropped. The map's start
    // does this when there is a count.
    void Scatter();

    void OnCreate() override;
    void OnStart() override;

    static void Register(engine::TypeBuilder<RandomScaleAndRotationY>& t);

private:
    // Each component times a uniform draw in [0, 1] with a random sign.
    [[nodiscard]] engine::Vec3 Randomize(engine::Vec3 value);
    // The magnitude first, then the sign.
    [[nodiscard]] float SignedDraw();
    // `count` copies of the prefabs under the group; nothing once they are made.
    void MakeCopies();
    // Straight down up to 1000 units onto anything but the group's own props; without a hit the
    // transform stays where it is.
    void MoveToGround(engine::Transform& child) const;

    engine::RandomStream _random;
    bool _copiesMade = false;
};
