/*
 * Chooses where a vehicle goes after this point from the side of the point it stands on. AI calls
 * Get and takes the answer's childIndex as its new place on the path.
 */
#include "game/Scripts/Vehicle/path_point.h"

#include "engine/core/random.h"

namespace {

PathPoint* Pick(const std::vector<engine::Ref<PathPoint>>& links) {
    if (links.empty()) return nullptr;
    return links[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(links.size())))].get();
}

}  // namespace

PathPoint* PathPoint::Get(const engine::Transform& agent) const {
    const float z = transform()->InverseTransformPoint(agent.position()).z;
    // Behind the point or level with it counts as arriving from behind: a local z of -3 picks from
    // forward, 2 from backward.
    if (z <= 0) return Pick(forward);
    return Pick(backward);
}

void PathPoint::OnCreate() { _childIndex = transform()->GetSiblingIndex(); }

void PathPoint::Register(engine::TypeBuilder<PathPoint>& t) {
    t.Name("PathPoint")
        .Field("forward", &PathPoint::forward)
        .Field("backward", &PathPoint::backward)
        .EntryPoint("set_childIndex", &PathPoint::set_childIndex);
}

CROSSWIRE_REGISTER(PathPoint)
