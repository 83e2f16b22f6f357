#include "engine/ui/gyro_reading.h"

#include <cstddef>

namespace engine {

void GyroReading::Add(const SensorEvent& event) {
    const auto index = static_cast<std::size_t>(event.source);
    // A source this build does not know is not a reason to fail.
    if (index >= _sources.size()) return;
    Source& s = _sources[index];
    s.sum += event.angularVelocity;
    ++s.count;
}

void GyroReading::EndFrame() {
    for (Source& s : _sources) {
        if (s.count == 0) continue;
        s.rate = s.sum / static_cast<float>(s.count);
        s.sum = Vec3::zero();
        s.count = 0;
    }
}

void GyroReading::Clear() { _sources = {}; }

Vec3 GyroReading::angularVelocity() const {
    Vec3 total;
    for (const Source& s : _sources) total += s.rate;
    return total;
}

}  // namespace engine
