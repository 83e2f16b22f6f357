/*
 * Turns sound files or samples made in code into clips of interleaved PCM, each with its own
 * serial number. Both LoadFile variants read and check a file, choose 16-bit or float storage, and
 * end in FromSamples, which checks the shape once more before it builds the clip. Which LoadFile
 * is compiled depends on the platform: the browser build parses WAV bytes, the others decode
 * through libsndfile. Broken input leaves as an Error before a clip exists, so callers get a
 * complete clip or an exception.
 */
#include "engine/audio/audio_clip.h"

#include "engine/audio/wav_reader.h"
#include "engine/core/error.h"
#include "engine/data/content_limits.h"
#include "engine/platform/whole_file.h"

#include <fmt/format.h>
#if !defined(__EMSCRIPTEN__)
#include <sndfile.h>
#endif

#include <atomic>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

// The next clip's serial, shared by the whole process; it starts at 1 and only grows, so a serial
// is not reused when a clip dies.
std::atomic<uint64_t> g_nextSerial{1};

// The channel test must come first: the last test divides by the channel count, which would be
// zero for a clip of 0 channels. Five samples in stereo are refused, since 5 % 2 leaves half a
// frame; an empty clip passes and has length 0.
void CheckShape(int channels, int sampleRate, std::size_t samples, const std::string& name) {
    if (channels != 1 && channels != 2) {
        throw Error(fmt::format("audio clip '{}': {} channels (only mono and stereo play)", name, channels));
    }
    if (sampleRate <= 0) throw Error(fmt::format("audio clip '{}': sample rate {}", name, sampleRate));
    if (samples % static_cast<std::size_t>(channels) != 0) {
        throw Error(fmt::format("audio clip '{}': {} samples do not fill whole frames", name, samples));
    }
}

#if !defined(__EMSCRIPTEN__)
// Files whose samples would lose precision in 16 bits are kept as float.
bool WantsFloat(int format) {
    // The mask drops the container and byte order bits, leaving only how the samples are encoded.
    // Ogg Vorbis, 24-bit and float encodings are not listed and so fall to the default, float.
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW:
            return false;
        default:
            return true;
    }
}
#endif

}  // namespace

// Relaxed order is enough for the counter, because threads need only distinct numbers from it and
// no other data is published through it.
AudioClip::AudioClip(Token, SampleFormat format, int channels, int sampleRate, std::string name)
    : _format(format), _channels(channels), _sampleRate(sampleRate), _name(std::move(name)),
      _serial(g_nextSerial.fetch_add(1, std::memory_order_relaxed)) {}

std::size_t AudioClip::sampleCount() const {
    return _format == SampleFormat::Int16 ? _int16.size() : _float.size();
}

// Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1. The index is not checked,
// so it must be below sampleCount().
float AudioClip::sample(std::size_t index) const {
    return _format == SampleFormat::Int16 ? static_cast<float>(_int16[index]) / 32768.0f : _float[index];
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::vector<int16_t> samples, int channels, int sampleRate,
                                                  std::string name) {
    // Runs before the moves below, while the name is still there for the error text.
    CheckShape(channels, sampleRate, samples.size(), name);
    auto clip = std::make_shared<AudioClip>(Token{}, SampleFormat::Int16, channels, sampleRate, std::move(name));
    clip->_int16 = std::move(samples);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::vector<float> samples, int channels, int sampleRate,
                                                  std::string name) {
    CheckShape(channels, sampleRate, samples.size(), name);
    auto clip = std::make_shared<AudioClip>(Token{}, SampleFormat::Float32, channels, sampleRate, std::move(name));
    clip->_float = std::move(samples);
    return clip;
}

#if defined(__EMSCRIPTEN__)
// The browser has no sound library: the clips are WAV files, read by our own reader.
std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as they are in the file; a text mode could translate line ends
    // inside the samples.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error(fmt::format("cannot read sound file '{}'", path.string()));
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    WavSamples wav = ReadWav(bytes, path.string());
    const std::string name = path.stem().string();
    // FromSamples would refuse these channel counts too, but it knows only the stem; testing here
    // puts the full path in the message.
    if (wav.channels != 1 && wav.channels != 2) {
        throw Error(fmt::format("sound file '{}': {} channels (only mono and stereo play)", path.string(), wav.channels));
    }
    if (wav.isFloat) return FromSamples(std::move(wav.float32), wav.channels, wav.sampleRate, name);
    return FromSamples(std::move(wav.int16), wav.channels, wav.sampleRate, name);
}
#else
std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& path) {
    // sndfile opens the file itself: whether it is one, and of a sane size, is checked first.
    CheckFileWithin(path, content_limits::kSoundBytes, "a sound file");
    // Zeroed because sndfile expects the format field to be 0 when it opens a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // With no handle to ask, sf_strerror(nullptr) gives the reason for the last failed open.
    if (!file) throw Error(fmt::format("cannot read sound file '{}': {}", path.string(), sf_strerror(nullptr)));
    // Closes the file on every way out, errors included.
    const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> guard(file, sf_close);

    const std::string name = path.stem().string();
    if (info.channels != 1 && info.channels != 2) {
        throw Error(fmt::format("sound file '{}': {} channels (only mono and stereo play)", path.string(),
                                info.channels));
    }
    // The limit counts samples and a stereo frame holds two, hence the half; mono files get the
    // same frame limit. Testing before the multiplication and the allocation below means a header
    // with an absurd frame count cannot ask for huge memory.
    if (info.frames < 0 || static_cast<std::uintmax_t>(info.frames) > content_limits::kSoundSamples / 2)
        throw Error(fmt::format("sound file '{}': {} frames, more than a clip may hold ({})", path.string(), info.frames,
                                content_limits::kSoundSamples / 2));
    const auto count = static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels);
    if (WantsFloat(info.format)) {
        std::vector<float> samples(count);
        // The readf calls count frames, not samples: 1000 stereo frames fill 2000 elements and
        // return 1000. A lower result means the file holds less than its header promised.
        if (sf_readf_float(file, samples.data(), info.frames) != info.frames) {
            throw Error(fmt::format("sound file '{}' is truncated: {}", path.string(), sf_strerror(file)));
        }
        return FromSamples(std::move(samples), info.channels, info.samplerate, name);
    }
    std::vector<int16_t> samples(count);
    if (sf_readf_short(file, samples.data(), info.frames) != info.frames) {
        throw Error(fmt::format("sound file '{}' is truncated: {}", path.string(), sf_strerror(file)));
    }
    return FromSamples(std::move(samples), info.channels, info.samplerate, name);
}
#endif

}  // namespace engine
