// The ground's pictures the build draws: the same designs give the same bytes on every run, each
// picture repeats without a seam, the seed is what varies it, and a broken design stops the
// generator (and so the build) instead of making a wrong picture.
#include "engine/render/image.h"
#include "tests/support/child_run.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNames[] = {"ground_sand", "ground_grass"};
constexpr const char* kMask = "ground_mask";

fs::path BuildDir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }
fs::path Tool() { return BuildDir() / "tools" / "texgen" / "texgen"; }
fs::path Designs() { return fs::path(CROSSWIRE_TESTS_DIR).parent_path() / "tools" / "texgen" / "ground.json"; }
fs::path Masks() { return fs::path(CROSSWIRE_TESTS_DIR).parent_path() / "tools" / "texgen" / "masks.json"; }

int RunTexgen(const fs::path& designs, const fs::path& outDir, const fs::path& masks = {}) {
    std::vector<std::string> command{Tool().string(), designs.string(), outDir.string()};
    if (!masks.empty()) command.push_back(masks.string());
    return testing_support::RunProgram(command).exitCode;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path Scratch(const char* what) {
    const fs::path root = fs::temp_directory_path() / ("crosswire_texgen_" + std::string(what) + "_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    return root;
}

// The mean difference, per channel, between column a and column b (wrapping).
double ColumnStep(const Image& image, int a, int b) {
    double sum = 0;
    for (int y = 0; y < image.height; ++y)
        for (int c = 0; c < 3; ++c) sum += std::abs(image.pixel(a, y)[c] - image.pixel(b, y)[c]);
    return sum / (image.height * 3);
}
double RowStep(const Image& image, int a, int b) {
    double sum = 0;
    for (int x = 0; x < image.width; ++x)
        for (int c = 0; c < 3; ++c) sum += std::abs(image.pixel(x, a)[c] - image.pixel(x, b)[c]);
    return sum / (image.width * 3);
}

TEST(GeneratedGround, TheSameDesignsGiveTheSameBytesAndTheBuildHoldsThem) {
    const fs::path root = Scratch("same");
    ASSERT_EQ(RunTexgen(Designs(), root / "first", Masks()), 0) << Tool();
    ASSERT_EQ(RunTexgen(Designs(), root / "second", Masks()), 0);
    std::vector<const char*> names(std::begin(kNames), std::end(kNames));
    names.push_back(kMask);
    for (const char* name : names) {
        const std::string file = std::string(name) + ".png";
        const std::string first = ReadText(root / "first" / file);
        ASSERT_FALSE(first.empty()) << file;
        EXPECT_TRUE(first == ReadText(root / "second" / file)) << file << " differs between runs";
        EXPECT_TRUE(first == ReadText(BuildDir() / "content" / "materials" / file)) << file << ": the build's copy is not what the tool makes";
    }
    // Another seed, another picture: the seed is what the design varies by.
    std::string designs = ReadText(Designs());
    designs = std::regex_replace(designs, std::regex("\"seed\": [0-9]+"), "\"seed\": 77", std::regex_constants::format_first_only);
    std::ofstream(root / "reseeded.json") << designs;
    ASSERT_EQ(RunTexgen(root / "reseeded.json", root / "reseeded"), 0);
    EXPECT_FALSE(ReadText(root / "reseeded" / (std::string(kNames[0]) + ".png")) == ReadText(root / "first" / (std::string(kNames[0]) + ".png")));
    fs::remove_all(root);
}

// Laid over the ground the picture repeats every few metres: across its edges it must change no
// more than between two neighbouring columns or rows inside it, or a grid of seams would show.
TEST(GeneratedGround, EachPictureRepeatsWithoutASeam) {
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        const Image image = ReadImageFile((BuildDir() / "content" / "materials" / (std::string(name) + ".png")).string(), "texture");
        ASSERT_EQ(image.width, image.height);
        const int n = image.width;
        double inside = 0, insideRows = 0;
        for (int k = 1; k < n; ++k) {
            inside += ColumnStep(image, k - 1, k);
            insideRows += RowStep(image, k - 1, k);
        }
        inside /= n - 1;
        insideRows /= n - 1;
        EXPECT_LT(ColumnStep(image, n - 1, 0), inside * 1.5) << "left and right edges";
        EXPECT_LT(RowStep(image, n - 1, 0), insideRows * 1.5) << "top and bottom edges";
    }
}

// The painted mask puts each layer where its data says: ruts along a track's two wheel lines and
// lighter wear between them, dirt round a patch's middle, no grass on either, and nothing at
// all towards the border, so the ground past the mask's square reads bare.
TEST(GeneratedGround, TheMaskPaintsTracksAndDirtWhereTheDataPutsThem) {
    const fs::path root = Scratch("mask");
    std::ofstream(root / "masks.json") << R"({"test_mask": {"size": 128, "area": [0, 0, 64], "seed": 3,
        "grassCells": 4, "grassCover": 1, "scatter": 0, "scatterLeast": 1, "scatterMost": 2,
        "dirt": [{"x": 16, "z": 48, "radius": 6}],
        "tracks": [{"points": [[8, 20], [56, 20]], "gauge": 4, "rut": 1}]}})";
    ASSERT_EQ(RunTexgen(Designs(), root / "out", root / "masks.json"), 0);
    const Image mask = ReadImageFile((root / "out" / "test_mask.png").string(), "texture");
    ASSERT_EQ(mask.width, 128);
    // Two pixels a metre; the first row lies at the least z.
    const auto at = [&mask](float x, float z) { return mask.pixel(static_cast<int>(x * 2), static_cast<int>(z * 2)); };
    for (float x : {20.0f, 32.0f, 44.0f}) {
        SCOPED_TRACE(x);
        EXPECT_GT(at(x, 18)[1], 150) << "a rut";
        EXPECT_GT(at(x, 22)[1], 150) << "the other rut";
        EXPECT_GT(at(x, 20)[1], 30) << "worn between";
        EXPECT_LT(at(x, 20)[1], at(x, 18)[1]);
        EXPECT_EQ(at(x, 30)[1], 0) << "untouched beside the track";
        EXPECT_LT(at(x, 18)[2], 60) << "no grass in the ruts";
    }
    EXPECT_GT(at(16, 48)[0], 200) << "the dirt patch's middle";
    EXPECT_EQ(at(40, 48)[0], 0) << "away from it";
    EXPECT_LT(at(16, 48)[2], 30) << "no grass on the dirt";
    EXPECT_GT(at(40, 40)[2], 150) << "grass everywhere else";
    for (int k = 0; k < 128; ++k) {
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(mask.pixel(k, 0)[c], 0);
            ASSERT_EQ(mask.pixel(0, k)[c], 0);
            ASSERT_EQ(mask.pixel(k, 127)[c], 0);
        }
    }
    fs::remove_all(root);
}

TEST(GeneratedGround, ABrokenMaskStopsTheGenerator) {
    const std::string good = ReadText(Masks());
    const auto with = [&good](const char* from, const char* to) {
        return std::regex_replace(good, std::regex(from), to, std::regex_constants::format_first_only);
    };
    const std::pair<const char*, std::string> cases[] = {
        {"an area without a side", with("\"area\": \\[[^\\]]*\\]", "\"area\": [0, 0, 0]")},
        {"a track of one point", with("\\[\\[83, 450\\], \\[83, 380\\]\\]", "[[83, 450]]")},
        {"a size that is not a power of two", with("\"size\": 1024", "\"size\": 1000")},
        {"a dirt patch without a radius", with(", \"radius\": 8", "")},
    };
    const fs::path root = Scratch("broken_mask");
    for (const auto& [what, text] : cases) {
        ASSERT_NE(text, good) << what << ": the case changes nothing";
        std::ofstream(root / "masks.json") << text;
        // Expected to fail: the generator names the broken mask on stderr.
        EXPECT_EQ(RunTexgen(Designs(), root / "out", root / "masks.json"), 1) << what;
    }
    fs::remove_all(root);
}

TEST(GeneratedGround, ABrokenDesignStopsTheGenerator) {
    const std::string good = ReadText(Designs());
    struct Case {
        const char* what;
        std::string text;
    };
    const auto with = [&good](const char* from, const char* to) {
        return std::regex_replace(good, std::regex(from), to, std::regex_constants::format_first_only);
    };
    const Case cases[] = {
        {"not JSON", "{ \"ground_sand\": "},
        {"no designs", "{}"},
        {"a size that is not a power of two", with("\"size\": 256", "\"size\": 200")},
        {"a key missing", with("\"grain\": [0-9.]+,", "")},
        {"a colour out of range", with("\"base\": \\[[^\\]]*\\]", "\"base\": [1.5, 0, 0]")},
        {"a text for a number", with("\"blades\": [0-9]+", "\"blades\": \"many\"")},
        {"a negative seed", with("\"seed\": [0-9]+", "\"seed\": -3")},
    };
    const fs::path root = Scratch("broken");
    for (const Case& c : cases) {
        ASSERT_NE(c.text, good) << c.what << ": the case changes nothing";
        std::ofstream(root / "designs.json") << c.text;
        // Expected to fail: the generator names the broken design on stderr.
        EXPECT_EQ(RunTexgen(root / "designs.json", root / "out"), 1) << c.what;
    }
    EXPECT_EQ(RunTexgen(root / "none.json", root / "out"), 1) << "no file";
    fs::remove_all(root);
}

}  // namespace
}  // namespace engine
