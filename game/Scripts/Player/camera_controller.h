#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

// Owns a first-person view: a pitch and yaw in degrees, wrapped into [0, 360) and kept inside
// `bounds`, plus a passing offset (shakes) on top, written into the local rotation of a camera.
// The camera moves only when `rotation` or `offset` is written, never by itself in a frame.
class CameraController : public engine::Component {
public:
    // Largest pitch (x) and yaw (y) away from 0 either way, degrees; 180 leaves it free.
    engine::Vec2 bounds{180, 180};

    [[nodiscard]] engine::Vec2 rotation() const { return _rotation; }
    // Wraps, bounds, stores and shows the view rotation.
    void set_rotation(engine::Vec2 value);
    [[nodiscard]] engine::Vec2 offset() const { return _offset; }
    // Stores the offset and shows rotation plus offset at once.
    void set_offset(engine::Vec2 value);
    [[nodiscard]] float sensitive() const { return _sensitive; }
    void set_sensitive(float value) { _sensitive = value; }
    // The vertical look setting: how much more (or less) the player wants this view to turn up
    // and down than sideways. 1 turns both alike.
    [[nodiscard]] float vertical() const { return _vertical; }
    void set_vertical(float value) { _vertical = value; }
    // The view's own up-down factor beneath the setting, for a view whose look rule turns its
    // pitch by other than its sideways rate (the player's view pitches by the sensitivity's
    // square, so its prefab evens the two at the first run's sensitivity).
    float verticalScale = 1;
    // What the look input of whoever turns this view multiplies its pitch by, on top of the
    // sensitivity.
    [[nodiscard]] float pitchFactor() const { return _vertical * verticalScale; }

    // Adds angles × sensitive to the rotation (the vertical factor is the caller's to apply).
    void Rotate(engine::Vec2 angles);
    // Springs the offset away and back to where it stands now; velocity in degrees per frame.
    // A shake still running stops where it is, and the new one springs back to that point.
    void Shake(engine::Vec2 velocity);
    // Points the camera at a world position and takes the resulting angles as the rotation.
    void LookAt(engine::Vec3 position);

    void OnCreate() override;

    static void Register(engine::TypeBuilder<CameraController>& t);

private:
    [[nodiscard]] static float ClampAngle(float value);
    [[nodiscard]] static engine::Vec2 ClampAngle(engine::Vec2 value);
    [[nodiscard]] engine::Vec2 ApplyBounds(engine::Vec2 value) const;
    // The driven transform, looked up on first use; null (reported once) when there is none.
    engine::Transform* camera();
    void ApplyRotation();
    engine::Routine ShakeRoutine(engine::Vec2 velocity);

    engine::Ref<engine::Transform> _camera;
    engine::Vec2 _rotation;
    engine::Vec2 _offset;
    float _sensitive = 3;
    float _vertical = 1;
    engine::RoutineHandle _shake;
    bool _reportedNoCamera = false;
};
