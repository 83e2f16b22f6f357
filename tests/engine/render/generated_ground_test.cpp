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

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNames[] = {"ground_sand", "ground_grass"};

fs::path BuildDir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }
fs::path Tool() { return BuildDir() / "tools" / "texgen" / "texgen"; }
fs::path Designs() { return fs::path(CROSSWIRE_TESTS_DIR).parent_path() / "tools" / "texgen" / "ground.json"; }

int RunTexgen(const fs::path& designs, const fs::path& outDir) {
    return testing_support::RunProgram({Tool().string(), designs.string(), outDir.string()}).exitCode;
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
    ASSERT_EQ(RunTexgen(Designs(), root / "first"), 0) << Tool();
    ASSERT_EQ(RunTexgen(Designs(), root / "second"), 0);
    for (const char* name : kNames) {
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
