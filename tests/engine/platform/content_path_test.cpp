/*
 * Pins down how a logical asset name becomes a file: the name is checked as text, looked for under
 * each content root in order, and the match must still lie inside its root once links are
 * followed. The tests build small folder trees in temporary directories and compare the paths that
 * come back. One fixture offers two plain roots and also serves the tests on where roots come
 * from; the other is full of symbolic links. A refusal shows as a thrown Error, while a name that
 * matches nothing gives an empty optional.
 */
#include "engine/platform/content_path.h"

#include "engine/core/error.h"
#include "tests/support/log_capture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(ContentPathTest, RefusesPathsThatCouldLeaveTheContentRoot) {
    // The strings with a NUL inside need an explicit length, since a plain literal would end at
    // the NUL and leave the valid name "Settings". "a/.." only leads back to the root and is
    // refused all the same: the rule looks at the piece, not at where the path ends up.
    const std::string refused[] = {
        "",           "../x",          "a/../../b", "..",   "a/..",
        "/etc/passwd", "a\\b",         "..\\x",     "a//b", "a/",
        std::string("a\0b", 3), std::string("Settings\0.json", 14), ".", "./",
    };
    for (const std::string& logical : refused) {
        EXPECT_THROW((void)ContentPath::Check(logical), Error) << logical;
    }
}

TEST(ContentPathTest, AcceptsRelativePathsAndDropsDotPieces) {
    EXPECT_EQ(ContentPath::Check("Settings"), fs::path("Settings"));
    EXPECT_EQ(ContentPath::Check("Languages/ru"), fs::path("Languages/ru"));
    // fs::path compares piece by piece, so a "." left in the result would make this fail.
    EXPECT_EQ(ContentPath::Check("./Languages/./ru"), fs::path("Languages/ru"));
    // A name that merely starts with dots is an ordinary name.
    EXPECT_EQ(ContentPath::Check("..hidden/x"), fs::path("..hidden/x"));
}

TEST(ContentPathTest, MessageSaysWhatIsWrong) {
    try {
        (void)ContentPath::Check("a/../../b");
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("a/../../b"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(".."), std::string::npos) << e.what();
    }
}

class ContentRootsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(source_ = temp_.path() / "source");
        fs::create_directories(build_ = temp_.path() / "build");
    }

    // Makes the parent folders first, because ofstream does not create them and would fail here
    // without a word.
    static void Write(const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }

    testing_support::TempDir temp_;
    fs::path source_, build_;
};

TEST_F(ContentRootsTest, FindsTheFirstExistingFileOverRootsAndExtensions) {
    Write(source_ / "Languages/ru.xml");
    Write(build_ / "AudioSourceEffect.wav");
    Write(build_ / "Settings.json");
    Write(source_ / "Settings.xml");  // the source root wins over the build root
    fs::create_directories(source_ / "Levels.json");  // a folder is never an asset

    const fs::path roots[] = {source_, build_};
    EXPECT_EQ(ContentPath::Find("Languages/ru", roots), source_ / "Languages/ru.xml");
    EXPECT_EQ(ContentPath::Find("./Languages/ru", roots), source_ / "Languages/ru.xml");
    EXPECT_EQ(ContentPath::Find("AudioSourceEffect", roots), build_ / "AudioSourceEffect.wav");
    // Both roots have a Settings, with different extensions; source_ is listed first, so its .xml
    // is the answer.
    EXPECT_EQ(ContentPath::Find("Settings", roots), source_ / "Settings.xml");
    EXPECT_EQ(ContentPath::Find("Languages/ru.xml", roots), source_ / "Languages/ru.xml");
    EXPECT_EQ(ContentPath::Find("Languages/en", roots), std::nullopt);
    // Levels.json exists under source_ and would match by name, but it is a folder.
    EXPECT_EQ(ContentPath::Find("Levels", roots), std::nullopt);
    // Seen from build_ this path would reach source_/Settings.xml, which exists, so the refusal
    // comes from the name and not from a missing file.
    EXPECT_THROW((void)ContentPath::Find("../source/Settings", roots), Error);
}

TEST_F(ContentRootsTest, DefaultRootsComeFromTheEnvironment) {
    testing_support::ScopedEnv source("CROSSWIRE_CONTENT", source_.string());
    {
        // Has a block of its own, so this guard is gone before the same variable is set again
        // below.
        testing_support::ScopedEnv build("CROSSWIRE_BUILD_CONTENT", build_.string());
        const auto roots = ContentPath::DefaultRoots();
        // Only the first two roots are pinned, as others may follow them. The ASSERT stops the
        // test before a shorter list is indexed.
        ASSERT_GE(roots.size(), 2u);
        EXPECT_EQ(roots[0], source_);
        EXPECT_EQ(roots[1], build_);
    }
    // Never created: a folder that does not exist must be left out of the roots, not handed on.
    const fs::path missing = temp_.path() / "missing";
    testing_support::ScopedEnv build("CROSSWIRE_BUILD_CONTENT", missing.string());
    const auto roots = ContentPath::DefaultRoots();
    ASSERT_GE(roots.size(), 1u);
    EXPECT_EQ(roots[0], source_);
    for (const fs::path& root : roots) EXPECT_NE(root, missing);
}

// Which folders a program reads from, by where it runs: a build-tree program reads the checkout
// and the generated content; an installed one (share/crosswire beside its bin/) only what is
// installed, also when the install lacks its content or was staged inside the build tree; the
// environment's folders come first for both.
TEST_F(ContentRootsTest, RootsFollowWhereTheProgramRuns) {
    const fs::path tree = temp_.path() / "tree";  // the build tree, with its generated content
    const fs::path generated = tree / "content";
    const fs::path inTree = tree / "app";
    const fs::path usr = temp_.path() / "usr";
    const fs::path staged = tree / "stage/usr";  // a DESTDIR install inside the build tree
    const fs::path broken = temp_.path() / "broken/usr";  // installed, its content lost
    const fs::path moved = temp_.path() / "moved";
    // What exists decides the outcome. "broken" has share/crosswire but no content below it, so it
    // counts as installed and yields no root; "moved" has nothing beside it at all.
    for (const fs::path& d : {generated, inTree, usr / "bin", usr / "share/crosswire/content", staged / "bin",
                              staged / "share/crosswire/content", broken / "bin", broken / "share/crosswire", moved})
        fs::create_directories(d);
    const fs::path env = temp_.path() / "env";
    fs::create_directories(env);

    struct Case {
        const char* what;
        fs::path exeDir;
        fs::path sourceOverride;
        std::vector<fs::path> roots;
    };
    const Case cases[] = {
        {"in the build tree", inTree, {}, {source_, generated}},
        {"installed", usr / "bin", {}, {usr / "share/crosswire/content"}},
        {"staged inside the build tree", staged / "bin", {}, {staged / "share/crosswire/content"}},
        {"installed without content", broken / "bin", {}, {}},
        {"moved out of the tree", moved, {}, {}},
        {"installed, told where content is", usr / "bin", env, {env, usr / "share/crosswire/content"}},
    };
    for (const Case& c : cases) {
        // The places are the same for each case except the program's folder and the override, so a
        // difference in roots can only come from those two.
        ContentPath::Places places;
        places.executableDir = c.exeDir;
        places.sourceOverride = c.sourceOverride;
        places.buildTree = tree;
        places.sourceContent = source_;
        places.buildContent = generated;
        // Taken from the program's folder: usr/bin with this appended is
        // usr/share/crosswire/content. The expected roots hold no "..", so RootsFor has to resolve
        // it for the comparison to succeed.
        places.installedContent = "../share/crosswire/content";
        EXPECT_EQ(ContentPath::RootsFor(places), c.roots) << c.what;
    }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A content root with links in it, beside a folder outside it that the links may point into.
class ContentLinks : public ::testing::Test {
protected:
    ContentLinks() {
        std::string pattern = (std::filesystem::temp_directory_path() / "crosswire-links-XXXXXX").string();
        // mkdtemp writes the final name over the six X's, so it needs the string's own writable
        // buffer.
        base = ::mkdtemp(pattern.data());
        root = base / "content";
        outside = base / "content-secrets";  // shares the root's name as a prefix on purpose
        std::filesystem::create_directories(root / "inner");
        std::filesystem::create_directories(outside / "deep");
        Write(outside / "secret.txt");
        Write(outside / "deep" / "more.txt");
        Write(root / "inner" / "real.txt");
        std::filesystem::create_symlink(outside / "secret.txt", root / "file-out.txt");
        std::filesystem::create_symlink(outside / "deep", root / "folder-out");
        // A relative target is read from the folder that holds the link: from content it climbs to
        // base and goes down into content-secrets.
        std::filesystem::create_symlink("../content-secrets/secret.txt", root / "relative-out.txt");
        std::filesystem::create_symlink(root / "inner" / "real.txt", root / "file-in.txt");
        std::filesystem::create_symlink("inner", root / "folder-in");
    }
    ~ContentLinks() override {
        std::error_code ec;
        // With an error_code a failed removal is not thrown, which would end the program from
        // inside a destructor. Links are removed themselves, not followed.
        std::filesystem::remove_all(base, ec);
    }
    static void Write(const std::filesystem::path& p) { std::ofstream(p) << "text"; }

    std::filesystem::path base, root, outside;
};

TEST_F(ContentLinks, LinksLeavingTheRootAreRefusedAndLinksInsideItWork) {
    const std::vector<std::filesystem::path> roots{root};
    // These names hold no "..", so only following the links can expose them. In "folder-out/more"
    // the last piece is a plain file and the link is the folder before it, so looking at the last
    // piece alone would miss it.
    for (const char* logical : {"file-out", "folder-out/more", "relative-out"}) {
        try {
            (void)ContentPath::Find(logical, roots);
            ADD_FAILURE() << logical << " was found outside the root";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("a link leads outside its content folder"), std::string::npos) << e.what();
        }
    }
    for (const char* logical : {"file-in", "folder-in/real", "inner/real"}) {
        const auto found = ContentPath::Find(logical, roots);
        ASSERT_TRUE(found) << logical;
        EXPECT_TRUE(ContentPath::Inside(*found, root)) << logical;
    }
}

TEST_F(ContentLinks, InsideComparesWholeFolderNames) {
    EXPECT_TRUE(ContentPath::Inside(root / "inner" / "real.txt", root));
    // As text, content-secrets starts with content, so a comparison by string prefix would wrongly
    // call this file inside.
    EXPECT_FALSE(ContentPath::Inside(outside / "secret.txt", root));
    // A path that does not exist is not inside, and neither is the root itself: only what lies
    // beneath it counts.
    EXPECT_FALSE(ContentPath::Inside(root / "no-such-file", root));
    EXPECT_FALSE(ContentPath::Inside(root, root));
}

}  // namespace
}  // namespace engine
