#include "game/Scripts/Player/camera_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/quat.h"
#include "engine/render/camera.h"

#include <cmath>

using engine::Vec2;
using engine::Vec3;

namespace {
// Below this the spring of a shake counts as settled.
constexpr float kShakeRest = 0.009f;
// The damping weight per second of frame time.
constexpr float kShakeDamping = 15.0f;
}  // namespace

void CameraController::OnCreate() {
    // The scene's value is a placeholder: the view starts where the camera already looks.
    if (engine::Transform* cam = camera()) {
        const Vec3 euler = cam->localEulerAngles();
        _rotation = {euler.x, euler.y};
    }
}

void CameraController::set_rotation(Vec2 value) {
    _rotation = ApplyBounds(ClampAngle(value));
    ApplyRotation();
}

void CameraController::set_offset(Vec2 value) {
    _offset = value;
    set_rotation(_rotation);
}

void CameraController::Rotate(Vec2 angles) { set_rotation(_rotation + angles * _sensitive); }

void CameraController::Shake(Vec2 velocity) {
    // Two springs pulling toward different rests never settle: their velocities grow without
    // bound until the view turns to NaN. A new shake therefore takes over from a running one,
    // which stops where it stands (as a deactivation would stop it), and springs from there.
    if (_shake.valid()) StopRoutine(_shake);
    _shake = StartRoutine(ShakeRoutine(velocity));
}

void CameraController::LookAt(Vec3 position) {
    engine::Transform* cam = camera();
    if (!cam) return;
    cam->LookAt(position, Vec3::up());
    const Vec3 euler = cam->localEulerAngles();
    set_rotation({euler.x, euler.y});
}

float CameraController::ClampAngle(float value) {
    // Exact floating-point remainder: no integer quotient that huge angles could overflow. An
    // angle that is not a number at all has no place on the circle; it starts over at 0.
    if (!std::isfinite(value)) return 0;
    float r = std::fmod(value, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative remainder rounds up to 360 itself, which is 0 again; + 0 turns -0 into 0.
    if (r >= 360.0f) r -= 360.0f;
    return r + 0.0f;
}

Vec2 CameraController::ClampAngle(Vec2 value) { return {ClampAngle(value.x), ClampAngle(value.y)}; }

Vec2 CameraController::ApplyBounds(Vec2 value) const {
    auto limit = [](float angle, float bound) {
        // The forbidden band (bound, 360 - bound) lies around 180; an angle in it goes to the
        // nearer limit, 180 itself to 360 - bound.
        const float d = angle - 180.0f;
        if (std::fabs(d) < 180.0f - bound) return d >= 0 ? 360.0f - bound : bound;
        return angle;
    };
    return {limit(value.x, bounds.x), limit(value.y, bounds.y)};
}

engine::Transform* CameraController::camera() {
    if (engine::Transform* cam = _camera.get()) return cam;
    if (engine::GameObject* owner = gameObject())
        if (auto* found = owner->GetComponentInChildren<engine::Camera>()) {
            _camera = found->transform();
            return _camera.get();
        }
    if (!_reportedNoCamera) {
        _reportedNoCamera = true;
        engine::Log::Error("CameraController on '{}' has no camera to drive", gameObject() ? name() : std::string("?"));
    }
    return nullptr;
}

void CameraController::ApplyRotation() {
    engine::Transform* cam = camera();
    if (!cam) return;
    // Yaw about the world's up through the camera's pivot, then pitch about its own right, so
    // the horizon stays level whatever the parent's turn.
    cam->set_localRotation(engine::Quat::identity());
    cam->Rotate(Vec3::up(), _offset.y + _rotation.y, engine::Space::World);
    cam->Rotate(Vec3::right(), _offset.x + _rotation.x, engine::Space::Self);
}

engine::Routine CameraController::ShakeRoutine(Vec2 velocity) {
    const Vec2 startOffset = _offset;
    for (bool first = true;; first = false) {
        if (!first && (_offset - startOffset).magnitude() <= kShakeRest && velocity.magnitude() <= kShakeRest) {
            set_offset(startOffset);
            co_return;
        }
        set_offset(_offset + velocity);
        velocity -= 2.0f * (_offset - startOffset);
        const float dt = engine::Time::deltaTime();
        const float weight = engine::Mathf::Clamp01(dt * kShakeDamping);
        set_offset(_offset + (startOffset - _offset) * weight);
        // A frame of 1/15 s or longer damps the displacement away completely each time, and the
        // spring would then oscillate for ever: the shake is over.
        if (weight >= 1.0f) {
            set_offset(startOffset);
            co_return;
        }
        co_await engine::WaitSeconds(dt);
    }
}

void CameraController::Register(engine::TypeBuilder<CameraController>& t) {
    t.Name("CameraController")
        .Field("_camera", &CameraController::_camera)
        .Field("_rotation", &CameraController::_rotation)
        .Field("_offset", &CameraController::_offset)
        .Field("_sensitive", &CameraController::_sensitive)
        .Field("_vertical", &CameraController::_vertical)
        .Field("verticalScale", &CameraController::verticalScale)
        .Field("bounds", &CameraController::bounds)
        .EntryPoint("set_rotation", &CameraController::set_rotation)
        .EntryPoint("set_offset", &CameraController::set_offset)
        .EntryPoint("set_sensitive", &CameraController::set_sensitive)
        .EntryPoint("set_vertical", &CameraController::set_vertical)
        .EntryPoint("Rotate", &CameraController::Rotate)
        .EntryPoint("Shake", &CameraController::Shake)
        .EntryPoint("LookAt", &CameraController::LookAt);
}

CROSSWIRE_REGISTER(CameraController)
