/*
 * Each clip is checked after being built in one of two ways: decoded from a WAV file through
 * libsndfile, or wrapped from samples in memory. The fixture writes small files at 8000 Hz into a
 * scratch folder and hands their paths to LoadFile, so the loader meets real encoded data. Broken
 * input on either route must surface as an Error.
 */
#include "engine/audio/audio_clip.h"

#include "engine/core/error.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

class AudioClipFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's folder,
        // which TearDown deletes whole.
        _dir = fs::temp_directory_path() / ("crosswire_clip_" + std::to_string(::getpid()));
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }

    fs::path Write(const std::string& name, int format, int channels, const std::vector<float>& samples) {
        const fs::path path = _dir / name;
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = channels;
        info.format = format;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
        // sf_writef_float counts frames, not samples, so the total is divided by the channels: 12
        // samples at 6 channels are 2 frames. Closing the file afterwards completes it before the
        // path is handed out for reading.
        sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
        sf_close(f);
        return path;
    }

    fs::path _dir;
};

TEST_F(AudioClipFiles, KeepsSixteenBitFilesAsIntegersAndDeeperOnesAsFloat) {
    const std::vector<float> ramp = {0.0f, 0.25f, -0.5f, 0.75f, 0.5f, -0.25f, 0.125f, 0.0f};
    const auto pcm = AudioClip::LoadFile(Write("pcm.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, ramp));
    const auto flt = AudioClip::LoadFile(Write("float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, ramp));

    EXPECT_EQ(pcm->format(), SampleFormat::Int16);
    EXPECT_EQ(flt->format(), SampleFormat::Float32);
    EXPECT_TRUE(pcm->floatSamples().empty());
    EXPECT_TRUE(flt->int16Samples().empty());
    for (const auto& clip : {pcm, flt}) {
        EXPECT_EQ(clip->channels(), 2);
        EXPECT_EQ(clip->sampleRate(), 8000);
        EXPECT_EQ(clip->frameCount(), 4u);
        EXPECT_FLOAT_EQ(clip->length(), 4.0f / 8000.0f);
        EXPECT_EQ(clip->name(), clip == pcm ? "pcm" : "float");
        // One 16-bit step is about 0.00003, so 1e-4 leaves room for rounding in the integer clip
        // while still catching swapped or shifted samples.
        for (std::size_t i = 0; i < ramp.size(); ++i) EXPECT_NEAR(clip->sample(i), ramp[i], 1e-4f) << i;
    }
}

TEST_F(AudioClipFiles, BrokenFilesRaiseErrorsNamingThePath) {
    const fs::path missing = _dir / "missing.wav";
    const fs::path garbage = _dir / "garbage.wav";
    std::ofstream(garbage) << "not a sound at all";
    // This one is a well-formed WAV, so it is the six channels that must be refused, not the
    // decoding.
    const fs::path surround = Write("surround.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, std::vector<float>(12));

    for (const fs::path& path : {missing, garbage, surround}) {
        try {
            AudioClip::LoadFile(path);
            // ADD_FAILURE records the failure without leaving the loop, so the remaining paths are
            // still tried.
            ADD_FAILURE() << "loaded " << path;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        }
    }
}

TEST(AudioClip, FromSamplesMeasuresLengthInFramesAndRejectsBadShapes) {
    const auto mono = AudioClip::FromSamples(std::vector<int16_t>(22050), 1, 22050);
    const auto stereo = AudioClip::FromSamples(std::vector<float>(44100), 2, 44100);
    EXPECT_FLOAT_EQ(mono->length(), 1.0f);
    // 44100 stereo samples are 22050 frames, which last half a second at 44100 Hz. Dividing
    // samples by rate alone would give a full second.
    EXPECT_FLOAT_EQ(stereo->length(), 0.5f);
    EXPECT_NE(mono->serial(), stereo->serial());

    EXPECT_THROW(AudioClip::FromSamples(std::vector<float>(10), 3, 44100), Error);
    EXPECT_THROW(AudioClip::FromSamples(std::vector<float>(10), 1, 0), Error);
    // Eleven samples cannot be split into whole stereo frames.
    EXPECT_THROW(AudioClip::FromSamples(std::vector<float>(11), 2, 44100), Error);
}

}  // namespace
}  // namespace engine
