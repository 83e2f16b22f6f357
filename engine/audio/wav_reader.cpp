/*
 * Parses a WAVE file held in memory into interleaved samples, or throws an error that names the
 * file. ReadWav walks the chunks from byte 12, keeps the format when it meets one, and returns as
 * soon as it has decoded the first data chunk, so the format must come earlier. Other chunks are
 * skipped. Le reads the numbers without a bounds check of its own and relies on the size tests
 * made before it.
 */
#include "engine/audio/wav_reader.h"

#include "engine/core/error.h"

#include <fmt/format.h>

#include <cstring>

namespace engine {
namespace {

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kIeeeFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;

// Puts the last byte in the highest place: the bytes 34 12 (hex) give 0x1234. The result has room
// for 4 bytes, and the caller must make sure they lie inside b.
std::uint32_t Le(std::string_view b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

[[noreturn]] void Fail(const std::string& name, std::string_view why) {
    throw Error(fmt::format("sound file '{}': {}", name, why));
}

}  // namespace

WavSamples ReadWav(std::string_view b, const std::string& name) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") Fail(name, "not a RIFF WAVE file");
    std::uint16_t encoding = 0, channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string_view id = b.substr(at, 4);
        const std::uint32_t size = Le(b, at + 4, 4);
        const std::size_t body = at + 8;
        // Compared by subtraction, which cannot wrap because the loop condition keeps body within
        // the file; adding a huge size to body could wrap where size_t has 32 bits.
        if (size > b.size() - body) Fail(name, fmt::format("chunk '{}' runs past the end of the file", id));
        if (id == "fmt ") {
            if (size < 16) Fail(name, "format chunk too short");
            encoding = static_cast<std::uint16_t>(Le(b, body, 2));
            channels = static_cast<std::uint16_t>(Le(b, body + 2, 2));
            rate = Le(b, body + 4, 4);
            blockAlign = static_cast<std::uint16_t>(Le(b, body + 12, 2));
            bits = static_cast<std::uint16_t>(Le(b, body + 14, 2));
            // The extensible header names the real encoding in its sub-format's first two bytes.
            if (encoding == kExtensible) {
                if (size < 40) Fail(name, "extensible format chunk too short");
                encoding = static_cast<std::uint16_t>(Le(b, body + 24, 2));
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) Fail(name, "data before the format chunk");
            const bool pcm = encoding == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool flt = encoding == kIeeeFloat && bits == 32;
            if (!pcm && !flt) Fail(name, fmt::format("encoding {} with {} bits is not supported", encoding, bits));
            if (channels == 0 || rate == 0 || rate > 0x7fffffff) Fail(name, "no channels or no sample rate");
            const std::size_t width = bits / 8u;
            if (blockAlign != width * channels) Fail(name, "block size does not match the channels and bits");
            // Drops an incomplete last frame: 10 bytes of 16-bit stereo make 5 samples, cut to 4,
            // which is 2 whole frames.
            const std::size_t count = size / width / channels * channels;
            WavSamples out;
            out.channels = channels;
            out.sampleRate = static_cast<int>(rate);
            out.isFloat = bits > 16;
            // 8-bit samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and
            // 255 becomes 32512.
            if (bits == 8) {
                out.int16.resize(count);
                for (std::size_t i = 0; i < count; ++i)
                    out.int16[i] = static_cast<std::int16_t>((static_cast<int>(static_cast<unsigned char>(b[body + i])) - 128) * 256);
            } else if (bits == 16) {
                out.int16.resize(count);
                for (std::size_t i = 0; i < count; ++i)
                    out.int16[i] = static_cast<std::int16_t>(Le(b, body + i * 2, 2));
            } else if (flt) {
                out.float32.resize(count);
                for (std::size_t i = 0; i < count; ++i) {
                    const std::uint32_t bitsOf = Le(b, body + i * 4, 4);
                    std::memcpy(&out.float32[i], &bitsOf, sizeof bitsOf);
                }
            } else {
                // Signed PCM wider than 16 bits, scaled to [-1, 1).
                out.float32.resize(count);
                const double scale = bits == 24 ? 8388608.0 : 2147483648.0;
                for (std::size_t i = 0; i < count; ++i) {
                    std::uint32_t v = Le(b, body + i * width, static_cast<int>(width));
                    // Extends the sign of a 24-bit value to 32 bits: 0x800000 becomes 0xFF800000,
                    // which is -8388608 and scales to -1.
                    if (bits == 24 && (v & 0x800000u)) v |= 0xFF000000u;
                    out.float32[i] = static_cast<float>(static_cast<std::int32_t>(v) / scale);
                }
            }
            return out;
        }
        // A chunk at 12 with 5 bytes has its body at 20, and the next chunk starts at 26.
        at = body + size + (size & 1u);  // chunks are padded to an even size
    }
    Fail(name, haveFormat ? "no data chunk" : "no format chunk");
}

}  // namespace engine
