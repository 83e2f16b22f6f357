#include "engine/math/mathf.h"

namespace engine::Mathf {

float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    // A zero step must leave the state alone; the overshoot guard below would divide by it.
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A cubic approximation of exp(-x), close enough over the range frame steps produce.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    // Limiting the offset limits the speed the spring can reach.
    const float maxOffset = maxSpeed * smoothTime;
    const float offset = Clamp(current - target, -maxOffset, maxOffset);
    const float goal = current - offset;

    // Exact critically damped solution over one step, with exp(-x) replaced by decay.
    const float temp = (currentVelocity + omega * offset) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float result = goal + (offset + temp) * decay;

    // The approximation and the speed limit can carry the value past the target: stop there.
    if ((target - current > 0.0f) == (result > target)) {
        result = target;
        currentVelocity = 0.0f;
    }
    return result;
}

}  // namespace engine::Mathf
