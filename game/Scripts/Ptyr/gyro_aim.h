#pragma once

#include "engine/math/vec2.h"

// Aiming the launcher's scope by turning the device (or a controller with a gyroscope) as if
// looking through it: turn it left and the aim goes left, tip its top back and the aim rises.
// It works beside the drag and the stick, which add to it. Off unless the gyro setting is on.
class GyroAim {
public:
    // This frame's turn of the sighting head from the gyroscope, (pitch, yaw) in degrees over dt
    // seconds, shaped by the gyro settings (sensitivity and inversion per axis); zero with the
    // setting off. While on, it keeps the gyroscope running for the next frame: call it in
    // every frame the scope aims, and not otherwise.
    [[nodiscard]] static engine::Vec2 Turn(float dt);
};
