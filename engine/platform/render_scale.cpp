/*
 * Keeps one process-wide scale and pushes it to the target on every Set and on plugging in, so
 * either may come first.
 */
#include "engine/platform/render_scale.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {

struct State {
    float scale = RenderScale::kMax;
    RenderScale::Target target;
};

State& TheState() {
    static State state;
    return state;
}

}  // namespace

float RenderScale::Clamp(float requested) {
    // std::clamp would let NaN through, since it compares neither below kMin nor above kMax.
    if (std::isnan(requested)) return kMax;
    return std::clamp(requested, kMin, kMax);
}

void RenderScale::Set(float requested) {
    State& s = TheState();
    s.scale = Clamp(requested);
    if (s.target) s.target(s.scale);
}

float RenderScale::current() { return TheState().scale; }

void RenderScale::SetTarget(Target target) {
    State& s = TheState();
    s.target = std::move(target);
    if (s.target) s.target(s.scale);
}

}  // namespace engine
