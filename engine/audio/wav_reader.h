#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The samples of a RIFF WAVE file: PCM of 8, 16, 24 or 32 bits, or 32-bit float, plain or in the
// extensible header. 8- and 16-bit samples come as 16-bit, the rest as float (the same split the
// clips keep). Where no sound library is at hand (the browser) this is how clips are read.
struct WavSamples {
    int channels = 0;
    int sampleRate = 0;
    bool isFloat = false;
    std::vector<std::int16_t> int16;
    std::vector<float> float32;
};

// Throws engine::Error naming `name` and what is wrong (not a WAVE file, an unsupported
// encoding, a chunk running past the end, no data).
WavSamples ReadWav(std::string_view bytes, const std::string& name);

}  // namespace engine
