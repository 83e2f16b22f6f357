// Writes every game sound as a 16-bit mono WAV into the given folder. The output depends on
// nothing but this program and its layer designs (layers.json): fixed seeds, no clock, no environment.

#include "sounds.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

bool WriteWav(const std::filesystem::path& path, const soundgen::Buffer& samples) {
    std::vector<int16_t> pcm(samples.size());
    int peak = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float s = std::fmax(-1.0f, std::fmin(1.0f, samples[i]));
        pcm[i] = static_cast<int16_t>(std::lrint(s * 32767.0f));
        peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
    }
    // A sound designed too hot fails the build here rather than clipping in the mix.
    if (peak >= static_cast<int>(soundgen::kMaxPeak * 32767.0f)) {
        std::fprintf(stderr, "soundgen: %s peaks at %.3f of full scale, not below %.3f\n", path.c_str(),
                     peak / 32767.0, static_cast<double>(soundgen::kMaxPeak));
        return false;
    }
    SF_INFO info{};
    info.samplerate = soundgen::kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "soundgen: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    const auto frames = static_cast<sf_count_t>(pcm.size());
    const bool ok = sf_write_short(file, pcm.data(), frames) == frames;
    if (!ok) std::fprintf(stderr, "soundgen: short write to %s: %s\n", path.c_str(), sf_strerror(file));
    sf_close(file);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: soundgen OUTPUT_DIR [LAYERS_JSON]\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    if (argc == 3) soundgen::UseLayers(argv[2]);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "soundgen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    try {
        for (const soundgen::Sound& sound : soundgen::AllSounds()) {
            if (!WriteWav(dir / (std::string(sound.name) + ".wav"), sound.make())) return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soundgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
