// The sounds the build synthesises: each must load at 48 kHz, last as long as the game expects, be
// audible with a peak below -1 dBFS, loop without a click where it loops, and come out the same on every run.

#include "engine/audio/audio_clip.h"
#include "tests/support/child_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

struct ExpectedSound {
    const char* name;
    float seconds;
    bool loops;
};

constexpr ExpectedSound kSounds[] = {
    {"rocket_launch", 1.5f, false},    {"explosion_near", 2.5f, false}, {"explosion_far", 3.0f, false},
    {"reload_drop", 0.5f, false},      {"reload_insert", 0.7f, false},  {"footsteps_loop", 2.0f, true},
    {"death", 2.0f, false},            {"drone_hum_loop", 1.0f, true},  {"drone_callout", 1.2f, false},
    {"car_door_open", 0.6f, false},    {"car_door_close", 0.5f, false}, {"car_motor_loop", 1.0f, true},
    {"ui_click", 0.05f, false},
    {"rocket_warning", 0.9f, false},   {"rocket_flight_loop", 1.0f, true}, {"tank_engine_loop", 1.0f, true},
    {"turret_whine_loop", 1.0f, true}, {"wind_loop", 8.0f, true},          {"distant_battle_loop", 12.0f, true},
};

// The build folder, found from this test program (<build>/tests/test_audio) when the environment
// does not name the content.
fs::path BuildDir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

fs::path BuildContent() {
    const char* dir = std::getenv("CROSSWIRE_BUILD_CONTENT");
    // A variable that is set but empty counts as unset and falls back to the build folder.
    return dir && *dir ? fs::path(dir) : BuildDir() / "content";
}

fs::path SoundgenTool() {
    const char* tool = std::getenv("CROSSWIRE_SOUNDGEN");
    return tool && *tool ? fs::path(tool) : BuildDir() / "tools" / "soundgen" / "soundgen";
}

fs::path ClipPath(const ExpectedSound& s) { return BuildContent() / "Audio" / (std::string(s.name) + ".wav"); }

// Runs the generator directly (no shell) and returns its exit status; an empty `layers` keeps the
// designs it was built with.
int RunSoundgen(const fs::path& outDir, const fs::path& layers = {}) {
    std::vector<std::string> args{SoundgenTool().string(), outDir.string()};
    if (!layers.empty()) args.push_back(layers.string());
    return testing_support::RunProgram(std::move(args)).exitCode;
}

// Stream buffer iterators take every byte, whitespace included. A file that cannot be opened reads
// as an empty string, so it differs from any file with content.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GeneratedSound : public ::testing::TestWithParam<ExpectedSound> {};

TEST_P(GeneratedSound, LoadsWithItsLengthAndIsAudibleWithoutClipping) {
    const ExpectedSound& expected = GetParam();
    const auto clip = AudioClip::LoadFile(ClipPath(expected));

    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->format(), SampleFormat::Int16);
    EXPECT_EQ(clip->sampleRate(), 48000);
    EXPECT_NEAR(clip->length(), expected.seconds, 0.05f);

    double sumSquares = 0;
    float peak = 0;
    for (std::size_t i = 0; i < clip->sampleCount(); ++i) {
        sumSquares += clip->sample(i) * clip->sample(i);
        peak = std::max(peak, std::abs(clip->sample(i)));
    }
    const double rms = std::sqrt(sumSquares / static_cast<double>(clip->sampleCount()));
    EXPECT_GT(rms, 0.01) << "too quiet to hear";
    // Headroom for the mix: every clip peaks below -1 dBFS.
    EXPECT_LT(20 * std::log10(peak), -1.0) << "peak " << peak << " of full scale";
}

std::vector<ExpectedSound> Loops() {
    std::vector<ExpectedSound> loops;
    for (const ExpectedSound& s : kSounds) {
        if (s.loops) loops.push_back(s);
    }
    return loops;
}

class GeneratedLoop : public ::testing::TestWithParam<ExpectedSound> {};

TEST_P(GeneratedLoop, JoinsItsEndToItsStartWithoutAJump) {
    const ExpectedSound& expected = GetParam();
    const auto clip = AudioClip::LoadFile(ClipPath(expected));
    const std::size_t n = clip->sampleCount();
    // This has to stop the test, because with no samples n - 1 would wrap around and index far
    // outside the clip.
    ASSERT_GT(n, 2u);

    // Compare the step from the last sample back to the first with the clip's own steps.
    double sumSquares = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const double step = clip->sample(i) - clip->sample(i - 1);
        sumSquares += step * step;
    }
    // The root mean square of the steps between neighbours sets the scale, so a bright sound may
    // have a larger join than a soft one. With a typical step of 0.01, a join of up to 0.03
    // passes.
    const double typicalStep = std::sqrt(sumSquares / static_cast<double>(n - 1));
    EXPECT_LE(std::abs(clip->sample(0) - clip->sample(n - 1)), 3 * typicalStep);
}

const auto kSoundName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Table, GeneratedSound, ::testing::ValuesIn(kSounds), kSoundName);
INSTANTIATE_TEST_SUITE_P(Table, GeneratedLoop, ::testing::ValuesIn(Loops()), kSoundName);

TEST(GeneratedSounds, GeneratorWritesTheSameBytesEveryRun) {
    const fs::path root = fs::temp_directory_path() / ("crosswire_soundgen_" + std::to_string(::getpid()));
    // Nothing here creates these folders, so the generator has to make its output folder and the
    // parent above it.
    const fs::path first = root / "first", second = root / "second";
    // A failed run leaves nothing worth comparing, so the test ends here.
    ASSERT_EQ(RunSoundgen(first), 0) << SoundgenTool();
    ASSERT_EQ(RunSoundgen(second), 0);

    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(first)) names.insert(entry.path().filename().string());
    EXPECT_EQ(names.size(), std::size(kSounds));
    for (const std::string& name : names) {
        ASSERT_TRUE(fs::exists(second / name)) << name;
        // Comparing inside EXPECT_TRUE makes a failure print the file name; EXPECT_EQ would try to
        // print the contents of both files.
        EXPECT_TRUE(ReadBytes(first / name) == ReadBytes(second / name)) << name << " differs between runs";
        // And the build's own copy is what the tool makes now.
        EXPECT_TRUE(ReadBytes(first / name) == ReadBytes(BuildContent() / "Audio" / name)) << name;
    }
    fs::remove_all(root);
}

// Broken layer designs stop the generator (and so the build) instead of making a wrong sound.
TEST(GeneratedSounds, GeneratorRefusesBrokenLayerDesigns) {
    struct Case {
        const char* what;
        const char* text;  // nullptr: no file at all
    };
    const Case cases[] = {
        {"no file", nullptr},
        {"not JSON", "{ \"explosion_near\": "},
        {"a sound missing", "{ \"explosion_near\": {} }"},
        {"a layer missing", R"({ "explosion_near": { "seconds": 2.5, "seed": 1, "drive": 1.5 }, "rocket_launch": {} })"},
        {"a text for a number",
         R"({ "explosion_near": { "seconds": "long", "seed": 1, "drive": 1.5 }, "rocket_launch": {} })"},
        {"a negative seed", R"({ "explosion_near": { "seconds": 2.5, "seed": -4, "drive": 1.5 }, "rocket_launch": {} })"},
    };
    const fs::path root = fs::temp_directory_path() / ("crosswire_soundgen_broken_" + std::to_string(::getpid()));
    fs::create_directories(root);
    for (const Case& c : cases) {
        const fs::path layers = root / "layers.json";
        fs::remove(layers);
        if (c.text) std::ofstream(layers) << c.text;
        // Expected to fail: the generator reports the broken design on stderr.
        EXPECT_EQ(RunSoundgen(root / "out", layers), 1) << c.what;
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace engine
