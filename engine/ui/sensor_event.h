#pragma once

#include "engine/math/vec3.h"

#include <cstdint>

namespace engine {

// Where a gyroscope reading comes from: the device itself (a phone or tablet) or a game
// controller held in the hands. Each source keeps its own reading.
enum class SensorSource : std::uint8_t { Device = 0, Controller = 1 };

// One gyroscope reading as the engine takes it in: a plain value, the same whether it came from
// the platform or from InputSimulator, so it can be stored and fed back unchanged. The angular
// velocity is in radians per second about the screen's axes as the player sees them: x to the
// right, y up, z out of the screen toward the player, counter-clockwise positive (seen from the
// axis's positive end). The device's own axes are turned to the screen's before the event is made,
// so a reading means the same in every screen orientation. A zero reading says the source stands
// still (or has gone).
struct SensorEvent {
    SensorSource source = SensorSource::Device;
    Vec3 angularVelocity;
};

// How the picture stands on a device whose sensors report in its upright (portrait) axes.
enum class ScreenTurn : std::uint8_t {
    Portrait,
    // Turned a quarter counter-clockwise: the device's right edge is at the top.
    LandscapeRightUp,
    PortraitUpsideDown,
    // Turned a quarter clockwise: the device's left edge is at the top.
    LandscapeLeftUp,
};

// An angular velocity about the device's own axes, about the screen's axes instead.
[[nodiscard]] constexpr Vec3 DeviceToScreen(Vec3 device, ScreenTurn turn) {
    switch (turn) {
    case ScreenTurn::LandscapeRightUp:
        return {-device.y, device.x, device.z};
    case ScreenTurn::PortraitUpsideDown:
        return {-device.x, -device.y, device.z};
    case ScreenTurn::LandscapeLeftUp:
        return {device.y, -device.x, device.z};
    case ScreenTurn::Portrait:
        break;
    }
    return device;
}

}  // namespace engine
