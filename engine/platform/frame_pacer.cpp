#include "engine/platform/frame_pacer.h"

#include <algorithm>

namespace engine {

void FramePacer::Configure(const Settings& settings) {
    _settings = settings;
    if (_settings.displayHz <= 0) _settings.displayHz = 60;
}

float FramePacer::interval() const {
    if (_settings.limitHz <= 0) return 0;
    // A working sync already holds the display's rate; sleeping on top of it would only miss
    // refreshes.
    const bool synced = _settings.vsync && !_vsyncIgnored;
    if (synced && _settings.limitHz >= _settings.displayHz * 0.98f) return 0;
    return 1.0f / _settings.limitHz;
}

float FramePacer::FramePresented(float sinceLast) {
    if (_settings.vsync && !_vsyncIgnored) {
        _unpacedRun = sinceLast < kUnpacedShare / _settings.displayHz ? _unpacedRun + 1 : 0;
        if (_unpacedRun >= kUnpacedRun) _vsyncIgnored = true;
    }
    const float target = interval();
    const float work = std::max(0.0f, sinceLast - _lastSleep);
    _lastSleep = target > 0 ? std::clamp(target - work, 0.0f, target) : 0.0f;
    return _lastSleep;
}

}  // namespace engine
