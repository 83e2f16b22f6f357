#pragma once

namespace engine {
class PreferenceStore;
class RenderSystem;
}  // namespace engine

namespace app {

// The picture's quality ("quality" in the preferences: 0 low, 1 medium, 2 high). A stored
// value is applied at once. Without one (the first start) the game starts at high and times a
// short stretch of frames, then keeps the highest level this machine draws smoothly and stores
// it, so the settings show it and the next start needs no timing.
class QualityProbe {
public:
    QualityProbe(engine::PreferenceStore& prefs, engine::RenderSystem& render);

    // After each frame, with the real time it took.
    void Frame(float seconds);
    [[nodiscard]] bool timing() const { return _timing; }

    // The level a mean frame time calls for.
    [[nodiscard]] static int LevelFor(float meanSeconds);

private:
    engine::PreferenceStore& _prefs;
    engine::RenderSystem& _render;
    bool _timing = false;
    int _frames = 0;
    double _seconds = 0.0;
};

}  // namespace app
