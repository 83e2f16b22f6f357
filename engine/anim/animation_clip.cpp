/*
 * Samples one track at a time t, holding the end keys outside the keyed range and stepping or
 * blending linearly between neighbours inside it.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>

namespace engine {

void AnimationTrack::Evaluate(float t, float* out) const {
    const auto n = static_cast<std::size_t>(arity);
    if (keys.empty()) {
        std::fill(out, out + n, 0.0f);
        return;
    }
    if (t <= keys.front().time || keys.size() == 1) {
        std::copy_n(keys.front().value.begin(), n, out);
        return;
    }
    if (t >= keys.back().time) {
        std::copy_n(keys.back().value.begin(), n, out);
        return;
    }
    // The first key after t; the one before it starts the segment t lies in.
    const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                       [](float time, const Keyframe& k) { return time < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    if (step) {
        std::copy_n(a.value.begin(), n, out);
        return;
    }
    const float span = b.time - a.time;
    const float f = span > 0 ? (t - a.time) / span : 1.0f;
    // With keys 10 at 1 s and 20 at 3 s, t = 1.5 gives f = 0.25 and 12.5; the numbers blend
    // independently of each other.
    for (std::size_t i = 0; i < n; ++i) out[i] = a.value[i] + (b.value[i] - a.value[i]) * f;
}

}  // namespace engine
