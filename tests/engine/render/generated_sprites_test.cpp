// The interface's sprites, the tinted material pictures and the desktop icon the build draws: two
// runs of the generator give the same bytes, and the build's copies are what it makes, so a
// picture never changes unless its drawing code does.
#include "tests/support/child_run.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path BuildDir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }
fs::path Tool() { return BuildDir() / "tools" / "spritegen" / "spritegen"; }

int RunSpritegen(std::vector<std::string> args) {
    args.insert(args.begin(), Tool().string());
    return testing_support::RunProgram(args).exitCode;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file under a folder, by its path inside it.
std::set<fs::path> FilesUnder(const fs::path& root) {
    std::set<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root));
    return files;
}

TEST(GeneratedSprites, TwoRunsDrawTheSameBytesAndTheBuildHoldsThem) {
    const fs::path root = fs::temp_directory_path() / ("crosswire_spritegen_" + std::to_string(::getpid()));
    fs::remove_all(root);
    for (const char* run : {"first", "second"}) {
        const fs::path dir = root / run;
        ASSERT_EQ(RunSpritegen({(dir / "sprites").string(), (dir / "materials").string()}), 0) << Tool();
        ASSERT_EQ(RunSpritegen({"--icons", (dir / "icons").string(), "16", "256"}), 0);
    }
    const std::set<fs::path> files = FilesUnder(root / "first");
    ASSERT_GE(files.size(), 4u) << "the generator drew next to nothing";
    EXPECT_EQ(files, FilesUnder(root / "second"));
    for (const fs::path& file : files) {
        const std::string first = ReadBytes(root / "first" / file);
        ASSERT_FALSE(first.empty()) << file;
        EXPECT_TRUE(first == ReadBytes(root / "second" / file)) << file << " differs between runs";
        // The build draws the sprites and materials into its content folder, the icons into its own tree.
        const fs::path built = file.begin()->string() == "icons"
                                   ? BuildDir() / "icons" / "hicolor" / fs::relative(file, "icons")
                                   : BuildDir() / "content" / file;
        if (fs::exists(built)) EXPECT_TRUE(first == ReadBytes(built)) << file << ": the build's copy is not what the tool draws";
        else ADD_FAILURE() << file << ": the build holds no " << built;
    }
    fs::remove_all(root);
}

}  // namespace
