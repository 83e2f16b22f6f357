#include "engine/audio/audio_device.h"

#include "engine/core/error.h"
#include "engine/core/log.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#endif

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace engine {
namespace {

ALCdevice* Device(void* p) { return static_cast<ALCdevice*>(p); }

// The sound libraries under OpenAL (ALSA above all) write pages of their own complaints to the
// process's stderr while they probe for a device that is not there; the caller reports the
// outcome in one line instead. Holds stderr on /dev/null for its lifetime.
class QuietStderr {
public:
    // The flush sends text already buffered to the real stderr before the switch. If either
    // descriptor is missing, stderr stays as it is, since it could not be redirected or put back.
    QuietStderr() {
        std::fflush(stderr);
        _saved = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (_saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        // Descriptor 2 now has its own reference to /dev/null, so this one is no longer needed.
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        // Flushed while still redirected, so buffered complaints go to /dev/null and not to the
        // restored stderr.
        std::fflush(stderr);
        if (_saved >= 0) {
            ::dup2(_saved, STDERR_FILENO);
            ::close(_saved);
        }
    }
    // A copy would restore and close the same saved descriptor twice.
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int _saved = -1;
};
ALCcontext* Context(void* p) { return static_cast<ALCcontext*>(p); }

}  // namespace

AudioDevice::AudioDevice(AudioMode mode, int loopbackRate) : _mode(mode), _loopbackRate(loopbackRate) {
    switch (mode) {
        case AudioMode::Null:
            break;
        case AudioMode::Default:
            // OpenDefault has put stderr back by the time it returns, so the warning below is not
            // swallowed.
            if (!OpenDefault()) {
                Log::Warning("no audio output device could be opened; sound runs silent");
                _mode = AudioMode::Null;
            }
            break;
        case AudioMode::Loopback:
            // A throw here skips the destructor, which leaves nothing open: no device exists yet,
            // and OpenLoopback cleans up after itself.
            if (loopbackRate <= 0) throw Error(fmt::format("loopback audio rate {} is not positive", loopbackRate));
            // Tests ask for loopback to hear what played: failing quietly would hide that.
            if (!OpenLoopback()) throw Error("the OpenAL loopback device could not be opened");
            break;
    }
}

AudioDevice::~AudioDevice() { Close(); }

bool AudioDevice::OpenDefault() {
    QuietStderr quiet;
    _device = alcOpenDevice(nullptr);
    if (!_device) return false;
    // The master limiter where the library has one: many loud sounds at once are held under
    // full scale instead of clipping.
    const ALCint* attributes = nullptr;
#ifdef ALC_OUTPUT_LIMITER_SOFT
    const ALCint limited[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
    if (alcIsExtensionPresent(Device(_device), "ALC_SOFT_output_limiter") == ALC_TRUE) attributes = limited;
#endif
    _context = alcCreateContext(Device(_device), attributes);
    if (!_context || alcMakeContextCurrent(Context(_context)) != ALC_TRUE) {
        Close();
        return false;
    }
    _limited = attributes != nullptr;
    return true;
}

bool AudioDevice::OpenLoopback() {
#if !defined(ALC_SOFT_loopback)
    // No loopback device where there is no OpenAL Soft (the browser's OpenAL).
    return false;
#else
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) return false;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported =
        reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !render) return false;

    _device = open(nullptr);
    if (!_device) return false;
    if (supported(Device(_device), _loopbackRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) {
        Close();
        return false;
    }
    // HRTF off so what a test hears is plain panning and distance gain; the master limiter on, as
    // the real device has it.
    const bool limiter = alcIsExtensionPresent(Device(_device), "ALC_SOFT_output_limiter") == ALC_TRUE;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, _loopbackRate, ALC_HRTF_SOFT, ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT, limiter ? ALC_TRUE : ALC_FALSE, 0};
    _context = alcCreateContext(Device(_device), attributes);
    if (!_context || alcMakeContextCurrent(Context(_context)) != ALC_TRUE) {
        Close();
        return false;
    }
    _renderSamples = reinterpret_cast<void*>(render);
    _limited = limiter;
    return true;
#endif
}

// Order matters: a context must not be current when destroyed, and a device closes only once its
// contexts are gone. Each handle is tested and cleared, so a half-opened device or a second call
// is fine.
void AudioDevice::Close() {
    if (_context) {
        if (alcGetCurrentContext() == _context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(Context(_context));
        _context = nullptr;
    }
    if (_device) {
        alcCloseDevice(Device(_device));
        _device = nullptr;
    }
    _renderSamples = nullptr;
}

void AudioDevice::Render(std::span<float> out) {
    if (!_renderSamples) {
        std::fill(out.begin(), out.end(), 0.0f);
        return;
    }
#if defined(ALC_SOFT_loopback)
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(_renderSamples);
    render(Device(_device), out.data(), static_cast<ALCsizei>(out.size() / 2));
#endif
}

}  // namespace engine
