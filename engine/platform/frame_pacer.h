#pragma once

namespace engine {

// What a FramePacer holds to.
struct FramePacerSettings {
    // Frames per second at most; 0 or less: as fast as they come.
    float limitHz = 60;
    // The display's refresh rate, which vertical sync would hold to.
    float displayHz = 60;
    // Whether vertical sync was asked for and accepted by the driver.
    bool vsync = true;
};

// Holds a windowed run to a frame rate. Vertical sync paces the frames where it works; where it
// was refused, or where it is accepted but has no effect (a virtual display), the frames come back
// to back and a still screen burns whole cores. The pacer watches how long frames really take and
// says how long to sleep before the next one.
class FramePacer {
public:
    using Settings = FramePacerSettings;

    // Frames at most this share of the refresh interval apart count as unpaced...
    static constexpr float kUnpacedShare = 0.6f;
    // ...and this many in a row show that vertical sync does not pace.
    static constexpr int kUnpacedRun = 20;

    explicit FramePacer(const Settings& settings = {}) { Configure(settings); }

    // Takes a new limit or display rate (a changed setting, a window moved to another display).
    void Configure(const Settings& settings);
    // Called once a frame has been presented, with the seconds since the previous call; returns
    // the seconds to sleep before the next frame starts (0: go on at once).
    [[nodiscard]] float FramePresented(float sinceLast);

    // True once frames were seen coming faster than a working vertical sync allows.
    [[nodiscard]] bool vsyncIgnored() const { return _vsyncIgnored; }
    // The frame time the pacer holds to, 0 when it holds to none.
    [[nodiscard]] float interval() const;

private:
    Settings _settings;
    bool _vsyncIgnored = false;
    int _unpacedRun = 0;
    // The sleep asked for last time: the rest of the time since is the frame's own work (and
    // whatever the sleep overshot, which the next sleep then gives back).
    float _lastSleep = 0;
};

}  // namespace engine
