#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"

#include <vector>

// A node of a path graph: a child of a path holder, linked to the points that follow it for a
// vehicle arriving from behind it (`forward`) and from in front of it (`backward`), along its own
// forward axis. Links lead to points of the same holder only.
class PathPoint : public engine::Component {
public:
    // This point's index among its parent's children, set at creation.
    [[nodiscard]] int childIndex() const { return _childIndex; }
    void set_childIndex(int value) { _childIndex = value; }

    std::vector<engine::Ref<PathPoint>> forward;
    std::vector<engine::Ref<PathPoint>> backward;

    // The next point for a vehicle at `agent`, chosen at random among the links that lead away
    // from the side it comes from; null when that side has none.
    [[nodiscard]] PathPoint* Get(const engine::Transform& agent) const;

    void OnCreate() override;

    static void Register(engine::TypeBuilder<PathPoint>& t);

private:
    int _childIndex = 0;
};
