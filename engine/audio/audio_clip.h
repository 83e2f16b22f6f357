#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

enum class SampleFormat { Int16, Float32 };

// Decoded PCM, interleaved, mono or stereo. Immutable once made; shared by everything that plays it.
class AudioClip : public std::enable_shared_from_this<AudioClip> {
    struct Token {};

public:
    // Reads a sound file (WAV and whatever else libsndfile reads). 8- and 16-bit files stay
    // 16-bit; deeper or floating-point files become float. Throws engine::Error naming the path.
    static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& path);
    // Wraps samples made in code. [channels: 1 or 2] [sampleRate: > 0]; throws engine::Error otherwise.
    static std::shared_ptr<AudioClip> FromSamples(std::vector<int16_t> samples, int channels, int sampleRate,
                                                  std::string name = {});
    static std::shared_ptr<AudioClip> FromSamples(std::vector<float> samples, int channels, int sampleRate,
                                                  std::string name = {});

    [[nodiscard]] const std::string& name() const { return _name; }
    [[nodiscard]] SampleFormat format() const { return _format; }
    [[nodiscard]] int channels() const { return _channels; }
    [[nodiscard]] int sampleRate() const { return _sampleRate; }
    // Frames (one sample per channel each).
    [[nodiscard]] std::size_t frameCount() const { return sampleCount() / static_cast<std::size_t>(_channels); }
    // Interleaved samples over all channels.
    [[nodiscard]] std::size_t sampleCount() const;
    // Seconds.
    [[nodiscard]] float length() const {
        return static_cast<float>(static_cast<double>(frameCount()) / _sampleRate);
    }
    // The interleaved samples in the clip's own format; the other accessor is empty.
    [[nodiscard]] std::span<const int16_t> int16Samples() const { return _int16; }
    [[nodiscard]] std::span<const float> floatSamples() const { return _float; }
    // One interleaved sample in [-1, 1] whatever the format.
    [[nodiscard]] float sample(std::size_t index) const;
    // Unique for the process's lifetime (unlike an address), so players can cache per clip.
    [[nodiscard]] uint64_t serial() const { return _serial; }

    // Only through the factories above, so every clip is shared and players may hold weak references.
    AudioClip(Token, SampleFormat format, int channels, int sampleRate, std::string name);

private:
    SampleFormat _format;
    int _channels;
    int _sampleRate;
    std::string _name;
    uint64_t _serial;
    std::vector<int16_t> _int16;
    std::vector<float> _float;
};

}  // namespace engine
