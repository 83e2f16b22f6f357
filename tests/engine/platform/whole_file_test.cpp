/*
 * Runs two tables of cases against the engine's whole-file functions, using real files, links,
 * FIFOs and folders made in a temporary directory. Each case builds its object at a fresh path,
 * calls the engine and compares the outcome with the table. The reading table expects a refusal as
 * a thrown engine::Error, while the replacing table expects it as a returned string that is empty
 * on success. In both, a check that does not read or write is held to the same verdict as the real
 * operation.
 */
#include "engine/platform/whole_file.h"

#include "engine/core/error.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// What is in the place of a file a loader reads: only a regular file within the bound is read;
// everything else is refused with its reason, naming the file, without reading or blocking.
TEST(WholeFileTest, OnlyARegularFileWithinTheBoundIsRead) {
    testing_support::TempDir dir;
    // The refusal texts below are tied to this value: 1024 bytes is printed as 1 KiB, and one byte
    // more as 1025 bytes. Change them together.
    constexpr std::uintmax_t kBound = 1024;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* expected;  // the text read, or part of the refusal
        bool read;
    };
    // The inner lambda holds its own copy of the text, so it stays valid after write's argument is
    // gone.
    const auto write = [](std::string text) {
        return [text](const fs::path& p) { testing_support::WriteFile(p, text); };
    };
    const Case cases[] = {
        {"a small file", write("{\"a\": 1}"), "{\"a\": 1}", true},
        {"an empty file", write(""), "", true},
        {"a file of exactly the bound", write(std::string(kBound, 'x')), "", true},
        {"one byte beyond the bound", write(std::string(kBound + 1, 'x')), "1025 bytes, more than the 1 KiB a test file may be", false},
        {"a sparse file of a terabyte",
         [](const fs::path& p) {
             testing_support::WriteFile(p, "");
             // Growing the empty file only sets its length, 2^40 = 1099511627776 bytes, so the
             // case needs next to no disk space on a file system with sparse files.
             fs::resize_file(p, std::uintmax_t{1} << 40);
         },
         "1099511627776 bytes, more than the 1 KiB a test file may be", false},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file, so not a test file", false},
        {"a folder", [](const fs::path& p) { fs::create_directories(p); }, "not a regular file", false},
        {"a link to a device that never ends", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file", false},
        {"nothing at all", [](const fs::path&) {}, "cannot be read: No such file or directory", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir.path() / ("case" + std::to_string(n++));
        c.make(file);
        // The try sits inside this loop, so a refusal by ReadFileWhole does not keep
        // CheckFileWithin from being tried on the same file.
        for (const bool readIt : {true, false}) {
            try {
                if (readIt) {
                    const std::string text = engine::ReadFileWhole(file, kBound, "a test file");
                    EXPECT_TRUE(c.read);
                    // This case leaves its expected text empty in the table, so only the length is
                    // compared, here 1024.
                    if (std::string(c.what) == "a file of exactly the bound") EXPECT_EQ(text.size(), kBound);
                    else EXPECT_EQ(text, c.expected);
                } else {
                    engine::CheckFileWithin(file, kBound, "a test file");
                    EXPECT_TRUE(c.read);
                }
            } catch (const engine::Error& e) {
                EXPECT_FALSE(c.read) << e.what();
                const std::string what = e.what();
                // rfind from position 0 can match only at the start, so the path must open the
                // message.
                EXPECT_EQ(what.rfind(file.string() + ": ", 0), 0u) << what;
                EXPECT_NE(what.find(c.expected), std::string::npos) << what;
            }
        }
    }
}

// What may be in the place of a file the game replaces whole: only a regular file (or nothing)
// is replaced; a link, a FIFO, a device or a folder stays exactly as it was, and the refusal
// (found out beforehand by CheckReplaceable too) names it.
TEST(WholeFileTest, OnlyARegularFileIsReplaced) {
    testing_support::TempDir dir;
    const fs::path elsewhere = dir.path() / "elsewhere";
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* refusal;  // nullptr: replaced
    };
    const Case cases[] = {
        {"nothing there yet", [](const fs::path&) {}, nullptr},
        {"a regular file", [](const fs::path& p) { testing_support::WriteFile(p, "old"); }, nullptr},
        {"a link to a regular file", [&](const fs::path& p) { fs::create_symlink(elsewhere, p); }, "is a symbolic link, not a regular file"},
        {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, "is a symbolic link, not a regular file"},
        {"a link to nothing", [](const fs::path& p) { fs::create_symlink("/no/such/file", p); }, "is a symbolic link, not a regular file"},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a FIFO, not a regular file"},
        {"a folder", [](const fs::path& p) { fs::create_directories(p); }, "is a folder, not a regular file"},
        {"a FIFO where the temporary goes", [](const fs::path& p) { ASSERT_EQ(::mkfifo((p.native() + ".tmp").c_str(), 0600), 0); },
         "No such device or address"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written afresh for each case, so damage done through a link in one case cannot fail the
        // later ones.
        testing_support::WriteFile(elsewhere, "theirs");
        const fs::path file = dir.path() / ("case" + std::to_string(n++));
        c.make(file);
        // symlink_status does not follow links: a link counts as a link whatever it points to, and
        // a missing path gives not_found instead of throwing.
        const auto before = fs::symlink_status(file).type();
        // Must run before the write, which would turn an empty place into a regular file and
        // change what is checked.
        const std::string check = engine::CheckReplaceable(file);
        const std::string failure = engine::WriteFileWhole(file, "ours");
        if (!c.refusal) {
            EXPECT_EQ(check, "");
            EXPECT_EQ(failure, "");
            EXPECT_EQ(testing_support::ReadFile(file), "ours");
        } else {
            EXPECT_NE(check.find(file.string()), std::string::npos) << check;
            EXPECT_NE(check.find(c.refusal), std::string::npos) << check;
            EXPECT_NE(failure.find(file.string()), std::string::npos) << failure;
            EXPECT_NE(failure.find(c.refusal), std::string::npos) << failure;
            // For the FIFO at the temporary's path, the target was missing before, so this demands
            // that it is still missing.
            EXPECT_EQ(fs::symlink_status(file).type(), before);
        }
        EXPECT_EQ(testing_support::ReadFile(elsewhere), "theirs");
        // A leftover temporary would be a regular file; the FIFO that one case puts there passes.
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(file.native() + ".tmp")));
    }
}

}  // namespace
