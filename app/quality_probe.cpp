#include "app/quality_probe.h"

#include "engine/core/log.h"
#include "engine/platform/preference_store.h"
#include "engine/render/render_system.h"

namespace app {

namespace {

constexpr const char* kKey = "quality";
// The first frames load and warm caches up; the ones after them are timed.
constexpr int kSkipped = 20;
constexpr int kTimed = 60;

}  // namespace

QualityProbe::QualityProbe(engine::PreferenceStore& prefs, engine::RenderSystem& render)
    : _prefs(prefs), _render(render) {
    const int stored = prefs.GetInt(kKey, -1);
    if (stored >= 0) {
        render.SetQuality(stored);
        return;
    }
    render.SetQuality(engine::RenderSystem::kQualityHigh);
    _timing = true;
}

int QualityProbe::LevelFor(float meanSeconds) {
    // Head room over 60 frames a second, since a battle costs more than the menu timed here.
    if (meanSeconds <= 1.0f / 120.0f) return engine::RenderSystem::kQualityHigh;
    if (meanSeconds <= 1.0f / 60.0f) return engine::RenderSystem::kQualityMedium;
    return engine::RenderSystem::kQualityLow;
}

void QualityProbe::Frame(float seconds) {
    if (!_timing) return;
    if (++_frames <= kSkipped) return;
    _seconds += seconds;
    if (_frames < kSkipped + kTimed) return;
    _timing = false;
    const float mean = static_cast<float>(_seconds / kTimed);
    const int level = LevelFor(mean);
    engine::Log::Info("picture quality {} chosen from {:.1f} ms a frame", level, mean * 1000.0f);
    _render.SetQuality(level);
    _prefs.SetInt(kKey, level);
}

}  // namespace app
