#pragma once

#include "engine/math/vec3.h"
#include "engine/ui/sensor_event.h"

#include <array>

namespace engine {

// The gyroscope as a frame sees it. A sensor reports many times a second and seldom in step with
// the frames: the readings that arrive in one frame's input are averaged, and a frame that brings
// none keeps the rate of the last, since a turning device does not stop between two reports.
// Each source keeps its own rate; the reading is their sum, so a phone and a controller can both
// turn the view.
class GyroReading {
public:
    // One reading, in the order they were delivered.
    void Add(const SensorEvent& event);
    // After a frame's input: the frame's readings become the rate.
    void EndFrame();
    // Every source stands still (the sensors went off or the window lost focus).
    void Clear();

    // Radians per second about the screen's axes (see SensorEvent).
    [[nodiscard]] Vec3 angularVelocity() const;

private:
    struct Source {
        Vec3 sum;
        int count = 0;
        Vec3 rate;
    };
    std::array<Source, 2> _sources{};
};

}  // namespace engine
