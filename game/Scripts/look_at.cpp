/*
 * Each frame the direction from the hull to the target becomes one signed angle, and the object's
 * local rotation is blended toward a yaw of that angle. A missing target, a missing hull or an
 * unusable direction ends the frame early with the rotation untouched. Only the missing hull is
 * logged, and once per component, because its flag is never cleared.
 */
#include "game/Scripts/look_at.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/quat.h"

#include <cmath>

namespace {

bool IsFinite(engine::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

float LookAt::SignedAngle(engine::Vec3 forward, engine::Vec3 toTarget, engine::Vec3 up) {
    const double lengths = static_cast<double>(forward.magnitude()) * toTarget.magnitude();
    float angle = 0;
    // Near-zero lengths skip the division, so the angle stays 0 instead of becoming NaN.
    if (lengths >= 1e-15) {
        const double cosine = engine::Vec3::Dot(forward, toTarget) / lengths;
        // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp.
        angle = static_cast<float>(std::acos(engine::Mathf::Clamp(cosine, -1.0, 1.0))) * engine::Mathf::Rad2Deg;
    }
    // With up (0, 1, 0) and forward (0, 0, 1), a target toward (1, 0, 0) has the cross product (0,
    // 1, 0) and gives +90; one toward (-1, 0, 0) gives -90.
    return engine::Vec3::Dot(up, engine::Vec3::Cross(forward, toTarget)) < 0 ? -angle : angle;
}

void LookAt::OnFrame() {
    engine::Transform* aim = target.get();
    if (!aim) return;
    engine::Transform* hull = parent.get();
    if (!hull) {
        if (!_missingParentLogged) engine::Log::Error("LookAt on '{}' has no parent to turn against", name());
        _missingParentLogged = true;
        return;
    }
    const engine::Vec3 toTarget = aim->position() - hull->position();
    // A target on the hull's pivot, or one at a broken position, gives no direction to turn to:
    // the turret holds its rotation instead of swinging to the rest direction or to NaN.
    if (!IsFinite(toTarget) || toTarget.sqrMagnitude() <= engine::Vec3::kNormalizeEpsilon * engine::Vec3::kNormalizeEpsilon) return;

    const float angle = SignedAngle(hull->forward(), toTarget, hull->up());
    const engine::Quat desired = engine::Quat::Euler(0, angle, 0);
    transform()->set_localRotation(engine::Quat::Lerp(transform()->localRotation(), desired, engine::Time::deltaTime() * speed));
}

void LookAt::Register(engine::TypeBuilder<LookAt>& t) {
    t.Name("LookAt")
        .Field("target", &LookAt::target)
        .Field("parent", &LookAt::parent)
        .Field("speed", &LookAt::speed);
}

CROSSWIRE_REGISTER(LookAt)
