// The WAV reader the browser build reads its clips with: it must give exactly the samples
// libsndfile gives for every encoding the game could ship, and refuse broken files by name.

#include "engine/audio/audio_clip.h"
#include "engine/audio/wav_reader.h"

#include "engine/core/error.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

// The bytes come back unchanged, NULs included, because the stream is binary. A file that cannot
// be opened gives an empty string, which ReadWav then refuses as "not a RIFF WAVE file".
std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The reader's samples against the clip libsndfile made of the same file.
void ExpectSameAsSndfile(const fs::path& path) {
    const WavSamples wav = ReadWav(Bytes(path), path.string());
    const auto clip = AudioClip::LoadFile(path);
    ASSERT_EQ(wav.channels, clip->channels()) << path;
    ASSERT_EQ(wav.sampleRate, clip->sampleRate()) << path;
    // This must hold before the loop, since isFloat picks which of the two sample vectors is read.
    ASSERT_EQ(wav.isFloat, clip->format() == SampleFormat::Float32) << path;
    const std::size_t n = wav.isFloat ? wav.float32.size() : wav.int16.size();
    ASSERT_EQ(n, clip->sampleCount()) << path;
    for (std::size_t i = 0; i < n; ++i) {
        // Dividing by 32768 puts 16-bit samples on the clip's float scale: -32768 becomes -1.0 and
        // 16384 becomes 0.5. The divisor is a power of two, so the division adds no rounding.
        const float mine = wav.isFloat ? wav.float32[i] : static_cast<float>(wav.int16[i]) / 32768.0f;
        // A failed ASSERT leaves only this helper, so a caller's loop still goes on to its next
        // file.
        ASSERT_FLOAT_EQ(mine, clip->sample(i)) << path << " sample " << i;
    }
}

class WavReaderFiles : public ::testing::Test {
protected:
    fs::path WriteWithSndfile(const std::string& name, int format, int channels) {
        const fs::path path = _dir.path() / name;
        SF_INFO info{};
        info.samplerate = 22050;
        info.channels = channels;
        info.format = format;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        // With no handle to ask, sf_strerror(nullptr) gives the reason the last open failed.
        EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
        // Both ends of the range, zero, and values that round differently in every width.
        std::vector<float> samples;
        // The ramp runs from -0.999 at i = 0 to about 0.968 at i = 63. The i % 7 term shifts
        // samples off the even steps: i = 33 gives 0.03121875 + 0.0005.
        for (int i = 0; i < 64; ++i) samples.push_back(static_cast<float>(i - 32) / 32.0f * 0.999f + 0.0001f * static_cast<float>(i % 7));
        samples.push_back(0.0f);
        samples.push_back(-1.0f);
        while (samples.size() % static_cast<std::size_t>(channels) != 0) samples.push_back(0.5f);
        // The call counts frames, not samples: the 66 samples make 66 mono frames or 33 stereo
        // ones. The padding loop above keeps this division whole for other channel counts.
        sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
        // Closing completes the header and flushes the data, so it must come before anyone reads
        // the path.
        sf_close(f);
        return path;
    }

    testing_support::TempDir _dir;
};

TEST_F(WavReaderFiles, EveryEncodingReadsAsLibsndfileReadsIt) {
    struct Case {
        const char* name;
        int format;
        int channels;
    };
    // The WAVEX cases use the extensible header, where the format tag only says "extensible" and
    // the real encoding stands in the subformat field further on.
    const Case cases[] = {
        {"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1},   {"s16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
        {"s24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2},  {"s32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1},
        {"f32.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2},   {"ext16.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2},
        {"extf32.wav", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 1},
    };
    for (const Case& c : cases) ExpectSameAsSndfile(WriteWithSndfile(c.name, c.format, c.channels));
}

// A chunk of odd size is padded to an even one; a reader that forgets it never finds the data.
TEST_F(WavReaderFiles, OddSizedChunkBeforeTheDataIsSkippedWithItsPad) {
    const fs::path plain = WriteWithSndfile("plain.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1);
    std::string b = Bytes(plain);
    const std::size_t data = b.find("data");
    ASSERT_NE(data, std::string::npos);
    // The 12 bytes are a 4-byte id, the little-endian size 3, three bytes of content and one pad
    // byte that the size leaves out. The explicit length is needed because the literal holds NULs.
    b.insert(data, std::string("LIST\x03\0\0\0abc\0", 12));
    const WavSamples padded = ReadWav(b, "padded");
    const WavSamples original = ReadWav(Bytes(plain), "plain");
    EXPECT_EQ(padded.int16, original.int16);
}

TEST_F(WavReaderFiles, BrokenFilesAreRefusedNamingTheFileAndTheFault) {
    const std::string good = Bytes(WriteWithSndfile("good.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1));
    const std::size_t fmt = good.find("fmt ");
    const std::size_t data = good.find("data");
    std::string adpcm = good;
    // The chunk's id and size take 8 bytes, so fmt + 8 is the low byte of the encoding, which is 1
    // for plain PCM.
    adpcm[fmt + 8] = 2;  // encoding 2: Microsoft ADPCM
    std::string longData = good;
    // The size fills data + 4 to data + 7, lowest byte first, so this sets its top byte: 132 bytes
    // become 0x7f000084.
    longData[data + 7] = '\x7f';  // a data size far past the end
    // The first 12 bytes are "RIFF", the size and "WAVE". Joining the data chunk straight to them
    // drops the format chunk.
    std::string dataFirst = good.substr(0, 12) + good.substr(data);
    std::string noData = good.substr(0, data);
    std::string badAlign = good;
    // Offset 12 in the format chunk is the block size, after encoding (2), channels (2), rate (4)
    // and byte rate (4). Mono 16-bit needs 2, so 3 contradicts the other fields.
    badAlign[fmt + 8 + 12] = 3;
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "not a RIFF WAVE file"},
        {"another format", std::string("RIFF\4\0\0\0AVI "), "not a RIFF WAVE file"},
        {"compressed", adpcm, "encoding 2 with"},
        {"truncated", longData, "runs past the end"},
        {"data first", dataFirst, "data before the format chunk"},
        {"no data", noData, "no data chunk"},
        {"block size", badAlign, "block size"},
    };
    for (const auto& c : cases) {
        try {
            (void)ReadWav(c.bytes, "clip.wav");
            // ADD_FAILURE does not throw, so the remaining cases still run after a file is wrongly
            // accepted.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const Error& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("clip.wav"), std::string::npos) << c.what << ": " << m;
            EXPECT_NE(m.find(c.message), std::string::npos) << c.what << ": " << m;
        }
    }
}

// What the browser actually plays: every sound the build synthesises.
TEST(WavReaderGenerated, TheGamesSoundsReadAsLibsndfileReadsThem) {
    const char* dir = std::getenv("CROSSWIRE_BUILD_CONTENT");
    ASSERT_TRUE(dir && *dir) << "the tests run with CROSSWIRE_BUILD_CONTENT set";
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(dir) / "Audio")) {
        if (entry.path().extension() != ".wav") continue;
        ExpectSameAsSndfile(entry.path());
        ++seen;
    }
    // Without this count a folder with no .wav files would pass with nothing compared.
    EXPECT_GT(seen, 0) << "no generated sounds in " << dir;
}

}  // namespace
}  // namespace engine
