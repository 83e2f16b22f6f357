#pragma once

#include "engine/physics/physics_types.h"

class Bomb;

// What a blast can reach. A component implementing it on an object (or an ancestor of the
// collider that enters a blast volume) is told of the bombs around it.
class IBombTarget {
public:
    virtual ~IBombTarget() = default;

    // The blast of `bomb`, which struck at `point`, reaches this target.
    virtual void OnBombDetonate(Bomb* bomb, engine::ContactPoint point) = 0;
    // This target has come inside the blast volume of `bomb`.
    virtual void OnBombEnter(Bomb* /*bomb*/) {}
    // This target has left the blast volume of `bomb`.
    virtual void OnBombExit(Bomb* /*bomb*/) {}
};
