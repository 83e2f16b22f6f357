#pragma once

#include <cstddef>
#include <span>

namespace engine {

enum class AudioMode {
    Null,      // no OpenAL at all: voices are virtual and advance by the engine's clock
    Default,   // the system's output device; becomes Null (with a warning) when it cannot open
    Loopback,  // an OpenAL device that only renders on request, faster than real time (tests)
};

// One output device and its OpenAL context, current while the device lives. Only one device with
// OpenAL may exist at a time.
class AudioDevice {
public:
    // [loopbackRate: > 0] sets the loopback device's rendering rate; other modes ignore it.
    explicit AudioDevice(AudioMode mode, int loopbackRate = 44100);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The mode in force, which is Null when Default could not open a device.
    [[nodiscard]] AudioMode mode() const { return _mode; }
    [[nodiscard]] bool hasOpenAL() const { return _context != nullptr; }
    [[nodiscard]] int loopbackRate() const { return _loopbackRate; }
    // True when the library limits the master output (OpenAL Soft's output limiter); the
    // browser's OpenAL has none, and the clips' own headroom is all there is.
    [[nodiscard]] bool limited() const { return _limited; }

    // Loopback only: mixes out.size() / 2 frames of interleaved stereo float into out, advancing
    // every playing source by that much. Fills out with silence in the other modes.
    void Render(std::span<float> out);

private:
    bool OpenDefault();
    bool OpenLoopback();
    void Close();

    AudioMode _mode;
    int _loopbackRate;
    // OpenAL's device and context, untyped so users of the device need not see OpenAL's headers
    // (whose handle types differ between OpenAL versions).
    void* _device = nullptr;
    void* _context = nullptr;
    void* _renderSamples = nullptr;
    bool _limited = false;
};

}  // namespace engine
