/*
 * Exercises a store of typed settings that lives in memory and is saved as one JSON file,
 * prefs.json, in a data folder. The usual path is to Open a folder, set values and Flush, then
 * Open again, often with a second store, to see what really reached the disk. Around that path the
 * tests plant damaged files, things that are not regular files, oversized values, obstacles to
 * saving and a process that is killed. They also count logged errors, since a problem is to be
 * reported once and a normal start is to be quiet.
 */
#include "engine/platform/preference_store.h"

#include "engine/core/error.h"
#include "tests/support/log_capture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <variant>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

class PreferenceStoreTest : public ::testing::Test {
protected:
    // Tests plant, read and remove the file behind the store's back through this path, so it must
    // match the name the store itself uses.
    fs::path File() const { return temp_.path() / "prefs.json"; }

    // Everything in the data folder except the preference file itself.
    std::vector<fs::path> OtherFiles() const {
        std::vector<fs::path> out;
        // The iterator joins the folder it was given with each name, so an entry for the
        // preference file compares equal to File().
        for (const auto& entry : fs::directory_iterator(temp_.path())) {
            if (entry.path() != File()) out.push_back(entry.path());
        }
        return out;
    }

    testing_support::TempDir temp_;
};

TEST_F(PreferenceStoreTest, ValuesSurviveARestartWithTheirTypes) {
    using Value = std::variant<int, float, std::string>;
    // The floats are ones a careless format would lose: 0.1f and a third need enough digits, JSON
    // has no number for the infinities, and 2.0f could come back as an int.
    const std::pair<std::string, Value> cases[] = {
        {"tutorial", 1},
        {"min", std::numeric_limits<int>::min()},
        {"max", std::numeric_limits<int>::max()},
        {"volume", 0.1f},
        {"third", 1.0f / 3.0f},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"huge", std::numeric_limits<float>::max()},
        {"negativeZero", -0.0f},
        {"inf", std::numeric_limits<float>::infinity()},
        {"minusInf", -std::numeric_limits<float>::infinity()},
        {"wholeFloat", 2.0f},
        {"language", std::string("Russian")},
        {"empty", std::string()},
        {"quoted", std::string("say \"hi\"\n\t\\ {0}")},
        {"unicode", std::string("Türkçe русский")},
        {"", std::string("empty key")},
        {"key with spaces/and.dots", 7},
    };
    {
        PreferenceStore store;
        store.Open(temp_.path());
        for (const auto& [key, value] : cases) {
            // The init-capture gives the lambda a reference of its own, as key is a structured
            // binding and not every compiler can capture one directly.
            std::visit([&, &key = key](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // Exactly one of the three branches is compiled for each type, so an int can never
                // slip into SetFloat by conversion.
                if constexpr (std::is_same_v<T, int>) store.SetInt(key, v);
                if constexpr (std::is_same_v<T, float>) store.SetFloat(key, v);
                if constexpr (std::is_same_v<T, std::string>) store.SetString(key, v);
            }, value);
        }
        // Kept out of the table because it is checked with isnan, not bit for bit.
        store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        ASSERT_TRUE(store.Flush());
    }
    PreferenceStore reopened;
    // Listens only from here, so an error it hears can only come from reopening.
    testing_support::LogCapture log;
    reopened.Open(temp_.path());
    EXPECT_TRUE(log.Errors().empty());
    for (const auto& [key, value] : cases) {
        EXPECT_TRUE(reopened.HasKey(key)) << key;
        if (const int* i = std::get_if<int>(&value)) {
            // The defaults used here, -5 for numbers and "-" for strings, are not among the stored
            // values, so a failed lookup cannot pass for a hit.
            EXPECT_EQ(reopened.GetInt(key, -5), *i) << key;
        }
        if (const float* f = std::get_if<float>(&value)) {
            // Bit for bit: the sign of zero counts too.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(reopened.GetFloat(key, -5.0f)), std::bit_cast<std::uint32_t>(*f))
                << key;
        }
        if (const auto* s = std::get_if<std::string>(&value)) {
            EXPECT_EQ(reopened.GetString(key, "-"), *s) << key;
        }
    }
    EXPECT_TRUE(std::isnan(reopened.GetFloat("nan", 1.0f)));
    // Loading values from the file does not count as a change.
    EXPECT_FALSE(reopened.isDirty());
}

TEST_F(PreferenceStoreTest, AKeyStoredWithAnotherTypeReadsAsTheDefault) {
    PreferenceStore store;
    store.Open(temp_.path());
    store.SetInt("count", 3);
    store.SetFloat("volume", 0.5f);
    store.SetString("name", "7");
    // The first pass reads the values from memory, the second as they came back from the file.
    // There is no conversion either way: the int 3 is not read as a float, nor the string "7" as
    // an int.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(store.GetFloat("count", 2.5f), 2.5f);
        EXPECT_EQ(store.GetString("count", "d"), "d");
        EXPECT_EQ(store.GetInt("volume", 9), 9);
        EXPECT_EQ(store.GetString("volume", "d"), "d");
        EXPECT_EQ(store.GetInt("name", 9), 9);
        EXPECT_EQ(store.GetFloat("name", 2.5f), 2.5f);
        EXPECT_EQ(store.GetInt("missing", 9), 9);
        // The same holds after the types went through the file.
        ASSERT_TRUE(store.Flush());
        store.Open(temp_.path());
    }
    store.SetFloat("count", 1.5f);  // a write replaces the type
    EXPECT_EQ(store.GetFloat("count", 0.0f), 1.5f);
    // The old int 3 is gone, not kept beside the float under the same key.
    EXPECT_EQ(store.GetInt("count", -1), -1);
}

TEST_F(PreferenceStoreTest, OnlyFlushedWritesReachTheDisk) {
    PreferenceStore store;
    store.Open(temp_.path());
    EXPECT_FALSE(store.isDirty());
    store.SetInt("a", 1);
    EXPECT_TRUE(store.isDirty());
    EXPECT_FALSE(fs::exists(File()));
    ASSERT_TRUE(store.Flush());
    EXPECT_FALSE(store.isDirty());

    store.SetInt("b", 2);  // not flushed
    // Opened while the first store still holds b unsaved, so it sees just what the flush wrote.
    PreferenceStore other;
    other.Open(temp_.path());
    EXPECT_EQ(other.GetInt("a", 0), 1);
    EXPECT_FALSE(other.HasKey("b"));
    EXPECT_TRUE(OtherFiles().empty());  // no temporary file left behind
}

TEST_F(PreferenceStoreTest, UnchangedStoreIsNotWrittenAgain) {
    PreferenceStore store;
    store.Open(temp_.path());
    store.SetInt("a", 1);
    store.SetFloat("f", -0.0f);
    ASSERT_TRUE(store.Flush());
    // With the file gone, a needless write gives itself away: it would bring the file back.
    fs::remove(File());

    store.SetInt("a", 1);
    store.SetFloat("f", -0.0f);
    // Deleting a key that is not there changes nothing, so it must not mark the store dirty.
    store.DeleteKey("missing");
    EXPECT_FALSE(store.isDirty());
    // Nothing to save counts as success.
    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(fs::exists(File()));

    store.SetFloat("f", 0.0f);  // another value, though == says equal
    EXPECT_TRUE(store.isDirty());
}

TEST_F(PreferenceStoreTest, DeletesArePersisted) {
    PreferenceStore store;
    store.Open(temp_.path());
    store.SetInt("keep", 1);
    store.SetInt("drop", 2);
    ASSERT_TRUE(store.Flush());
    // A delete is at first a change in memory, like a set, and needs a flush to reach the file.
    store.DeleteKey("drop");
    EXPECT_FALSE(store.HasKey("drop"));
    ASSERT_TRUE(store.Flush());
    // Opening the same folder again replaces what is in memory with what the file holds, so the
    // checks below are about the disk.
    store.Open(temp_.path());
    EXPECT_TRUE(store.HasKey("keep"));
    EXPECT_FALSE(store.HasKey("drop"));

    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("keep"));
    ASSERT_TRUE(store.Flush());
    store.Open(temp_.path());
    EXPECT_FALSE(store.HasKey("keep"));
}

TEST_F(PreferenceStoreTest, DamagedFileIsKeptAsideReportedOnceAndTheStoreStartsEmpty) {
    testing_support::ExpectError("is damaged (");
    const char* damaged[] = {
        "{\"a\": {\"int\": 1}",                 // cut short
        "",                                     // empty
        "[1, 2]",                               // not an object
        "{\"a\": 1}",                           // value without its type
        "{\"a\": {\"int\": 1.5}}",              // wrong number kind
        "{\"a\": {\"int\": 99999999999}}",      // outside int
        "{\"a\": {\"float\": 1e300}}",          // outside float
        "{\"a\": {\"string\": 5}}",             // wrong JSON type
        "{\"a\": {\"bool\": true}}",            // unknown type
        "{\"a\": {\"int\": 1, \"float\": 2}}",  // two types
        "{\"good\": {\"int\": 1}, \"a\": {}}",  // one bad entry spoils the file
        "\xff\xfe{}",                           // not text
    };
    for (const char* content : damaged) {
        SCOPED_TRACE(content);
        testing_support::WriteFile(File(), content);
        // A new capture for each content, so that each damaged file has to account for exactly one
        // error.
        testing_support::LogCapture log;
        PreferenceStore store;
        store.Open(temp_.path());
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_FALSE(store.HasKey("good"));
        // The damaged file is moved away, not copied, which leaves its name free for the next
        // save.
        EXPECT_FALSE(fs::exists(File()));

        const std::vector<fs::path> aside = OtherFiles();
        ASSERT_EQ(aside.size(), 1u);
        // rfind with position 0 can only match at the start, so this is a prefix test; the rest of
        // the name is left open.
        EXPECT_EQ(aside[0].filename().string().rfind("prefs.json.bad-", 0), 0u) << aside[0];
        // Set aside byte for byte, so nothing the player had is lost.
        EXPECT_EQ(testing_support::ReadFile(aside[0]), content);
        const auto errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(File().string()), std::string::npos) << errors[0];

        // The store works from defaults, and the next start is quiet.
        store.SetInt("a", 2);
        ASSERT_TRUE(store.Flush());
        PreferenceStore next;
        next.Open(temp_.path());
        EXPECT_EQ(next.GetInt("a", 0), 2);
        // The same capture is still listening, so an error from the second start would make this
        // 2.
        EXPECT_EQ(log.Errors().size(), 1u);

        // The next round expects exactly one file set aside, so this round's must go.
        for (const fs::path& p : aside) fs::remove(p);
        fs::remove(File());
    }
}

TEST_F(PreferenceStoreTest, TwoDamagedFilesInOneSecondAreBothKept) {
    testing_support::ExpectError("is damaged (it is not JSON)");
    testing_support::LogCapture log;
    // The two opens follow each other at once. If both files were set aside under the same name,
    // the second would replace the first and only one text would be left.
    for (const char* content : {"first", "second"}) {
        testing_support::WriteFile(File(), content);
        PreferenceStore store;
        store.Open(temp_.path());
    }
    std::vector<std::string> kept;
    for (const fs::path& p : OtherFiles()) kept.push_back(testing_support::ReadFile(p));
    // A directory is listed in no particular order.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first", "second"}));
}

TEST_F(PreferenceStoreTest, LeftoverTemporaryFileIsIgnoredAndRemoved) {
    {
        PreferenceStore store;
        store.Open(temp_.path());
        store.SetString("language", "Turkish");
        ASSERT_TRUE(store.Flush());
    }
    testing_support::WriteFile(temp_.path() / "prefs.json.tmp", "{\"language\": {\"str");  // a flush cut short
    testing_support::LogCapture log;
    PreferenceStore store;
    // The complete file of the earlier flush still stands beside the half-written one: its value
    // is read, the leftover goes, and neither causes an error.
    store.Open(temp_.path());
    EXPECT_EQ(store.GetString("language", ""), "Turkish");
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(OtherFiles().empty());
}

TEST_F(PreferenceStoreTest, APreferenceFileThatIsNoFileIsKeptAsideWithoutBeingRead) {
    testing_support::ExpectError("is damaged (it is");
    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas capture nothing and get the path
        // passed in.
        void (*make)(const fs::path& file);
    };
    const Case cases[] = {
        // Reading would wait for a writer that never comes.
        {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        // Reading would never end.
        {"a link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }},
        {"a folder", [](const fs::path& file) { fs::create_directory(file); }},
        {"a huge file", [](const fs::path& file) {
             // Begins as a valid empty object and is then stretched with zero bytes to 64 MiB, far
             // beyond the 4194304 bytes a preference file may hold.
             testing_support::WriteFile(file, "{}");
             fs::resize_file(file, 64u << 20);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(File());
        testing_support::LogCapture log;
        PreferenceStore store;
        store.Open(temp_.path());
        EXPECT_FALSE(store.HasKey("a"));
        const auto errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("is damaged"), std::string::npos) << errors[0];
        // Saving works, into a real file where the odd one was.
        store.SetInt("a", 1);
        ASSERT_TRUE(store.Flush());
        // symlink_status looks at the entry itself, so a link left in place fails here even if it
        // leads to a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(File())));
        // For the link to /dev/zero this removes the link, not its target.
        for (const fs::path& p : OtherFiles()) fs::remove_all(p);
        fs::remove(File());
    }
}

TEST_F(PreferenceStoreTest, AStaleTemporaryFolderNeverStopsSaving) {
    PreferenceStore store;
    // Opened before the folder appears, so clearing leftovers at Open cannot be what helps the
    // flush.
    store.Open(temp_.path());
    // Something made a folder, with something in it, where the flush writes its temporary.
    fs::create_directories(temp_.path() / "prefs.json.tmp" / "junk");
    // A folder that is not empty cannot go with a plain remove, yet the last check wants it gone.
    testing_support::WriteFile(temp_.path() / "prefs.json.tmp" / "junk" / "x", "x");
    store.SetInt("a", 7);
    ASSERT_TRUE(store.Flush());
    PreferenceStore next;
    next.Open(temp_.path());
    EXPECT_EQ(next.GetInt("a", 0), 7);
    EXPECT_FALSE(fs::exists(temp_.path() / "prefs.json.tmp"));
}

TEST_F(PreferenceStoreTest, FailedFlushKeepsTheWritesAndReportsOnce) {
    testing_support::ExpectError("Preferences not saved");
    PreferenceStore store;
    store.Open(temp_.path());
    store.SetInt("a", 1);
    // A folder with something in it where the file goes cannot be replaced, even by root.
    fs::create_directories(File() / "blocker");
    testing_support::LogCapture log;
    EXPECT_FALSE(store.Flush());
    // The second call fails as well but adds no second error, as the count below shows.
    EXPECT_FALSE(store.Flush());
    EXPECT_TRUE(store.isDirty());
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_FALSE(fs::is_regular_file(File()));

    fs::remove_all(File());
    // FlushNow tries at once, where Flush could still be sitting out the wait that follows a
    // failure.
    EXPECT_TRUE(store.FlushNow());
    EXPECT_FALSE(store.isDirty());
    PreferenceStore other;
    other.Open(temp_.path());
    EXPECT_EQ(other.GetInt("a", 0), 1);
}

TEST_F(PreferenceStoreTest, AScratchStoreNeverTouchesTheDataFolder) {
    {
        PreferenceStore player;
        player.Open(temp_.path());
        player.SetFloat("sensitivity", 0.25f);
        player.SetString("language", "Russian");
        ASSERT_TRUE(player.Flush());
    }
    // The exact bytes, to show later that the file was not even rewritten with equal content.
    const std::string before = testing_support::ReadFile(File());
    PreferenceStore scratch;
    scratch.OpenScratch();
    EXPECT_TRUE(scratch.isOpen());
    // An empty folder path is how an open scratch store differs from one opened on a real folder.
    EXPECT_TRUE(scratch.dataDir().empty());
    EXPECT_FALSE(scratch.HasKey("sensitivity"));
    scratch.SetInt("tutorial", 1);
    scratch.SetString("language", "English");
    // With nowhere to write, Flush still answers true and clears the dirty mark, so callers need
    // no special case.
    EXPECT_TRUE(scratch.Flush());
    EXPECT_FALSE(scratch.isDirty());
    EXPECT_EQ(scratch.GetString("language"), "English");
    EXPECT_EQ(testing_support::ReadFile(File()), before);
    EXPECT_TRUE(OtherFiles().empty());
}

// Whatever the store is given, what it leaves on disk opens again without being called damaged:
// either the values as set, or, when they would make a file larger than the store reads, the
// file as it was before.
TEST_F(PreferenceStoreTest, WhatTheStoreWritesItReadsBack) {
    testing_support::ExpectError("more than the 4194304 a preference file may hold");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> strings;
        bool saved;
    };
    std::vector<std::pair<std::string, std::string>> manyKeys;
    // Each value is small, but 4096 times 2048 is 8388608 bytes, twice the bound before keys and
    // punctuation are counted. The limit is on the whole file, not on a single entry.
    for (int i = 0; i < 4096; ++i) manyKeys.emplace_back("key" + std::to_string(i), std::string(2048, 'v'));
    // The bound is 4194304 bytes. A string of 4000000 leaves room for the rest of the file, 5u <<
    // 20 is 5242880 and does not fit, and 800000 control characters become 4800000 bytes once
    // escaped.
    const Case cases[] = {
        {"a string just under the bound", {{"s", std::string(4000000, 'x')}}, true},
        {"a string beyond the bound", {{"s", std::string(5u << 20, 'x')}}, false},
        {"many keys that add up beyond it", manyKeys, false},
        // Each control character takes six bytes in JSON: small in memory, too large on disk.
        {"control characters that grow when escaped", {{"s", std::string(800000, '\x01')}}, false},
        {"a key beyond the bound", {{std::string(5u << 20, 'k'), "v"}}, false},
        {"bytes that are not UTF-8", {{"s", "\xff\xfe\xc3"}}, true},
        {"a NUL inside a key and a value", {{std::string("a\0b", 3), std::string("c\0d", 3)}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from an empty folder, so that an earlier case's file cannot answer for
        // this one.
        fs::remove_all(temp_.path());
        fs::create_directories(temp_.path());
        {
            PreferenceStore earlier;
            earlier.Open(temp_.path());
            // Leaves a valid file behind: a refused save must not disturb it, and an accepted one
            // must carry its value along.
            earlier.SetInt("tutorial", 1);
            ASSERT_TRUE(earlier.Flush());
        }
        const std::string before = testing_support::ReadFile(File());
        PreferenceStore store;
        store.Open(temp_.path());
        for (const auto& [key, value] : c.strings) store.SetString(key, value);
        EXPECT_EQ(store.Flush(), c.saved);
        // The values stay in memory either way.
        EXPECT_EQ(store.GetString(c.strings.front().first), c.strings.front().second);
        // Created after the flush, so the error about the size is not in it and only the next
        // start is judged.
        testing_support::LogCapture log;
        PreferenceStore next;
        next.Open(temp_.path());
        EXPECT_FALSE(log.Contains(LogLevel::Error, "damaged"));
        EXPECT_TRUE(OtherFiles().empty());
        // Holds for both outcomes: the store loaded this value before saving, and a refused save
        // leaves the old file in place.
        EXPECT_EQ(next.GetInt("tutorial", 0), 1);
        if (c.saved) {
            EXPECT_TRUE(next.HasKey(c.strings.front().first));
        } else {
            EXPECT_EQ(testing_support::ReadFile(File()), before);
            EXPECT_FALSE(next.HasKey(c.strings.front().first));
        }
    }
}

// A store that cannot be saved is not rewritten every frame: after a failure the tries back off
// (a frame's Flush then costs nothing), the failure is said once, the values stay in memory,
// and a change or the obstacle's going away brings the save back within a few frames.
TEST_F(PreferenceStoreTest, AFailedSaveBacksOffSaysSoOnceAndKeepsTheValues) {
    testing_support::ExpectError("Preferences not saved");
    struct Case {
        const char* what;
        // std::function here, because these lambdas capture the fixture to reach its paths, which
        // a plain function pointer cannot do.
        std::function<void()> block;
        std::function<void()> unblock;
    };
    const Case cases[] = {
        {"a folder in the file's place", [&] { fs::create_directories(File() / "blocker"); }, [&] { fs::remove_all(File()); }},
        {"a FIFO in the file's place", [&] { ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0); }, [&] { fs::remove(File()); }},
        {"a link in the file's place", [&] { fs::create_symlink(temp_.path() / "elsewhere", File()); }, [&] { fs::remove(File()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PreferenceStore store;
        // Opened before the obstacle is placed. Otherwise Open would find it and set it aside, and
        // the save would have nothing to fail on.
        store.Open(temp_.path());
        c.block();
        testing_support::LogCapture log;
        store.SetString("big", std::string(100000, 'x'));
        // A minute of frames.
        for (int frame = 0; frame < 3600; ++frame) EXPECT_FALSE(store.Flush());
        // Counts writes tried, not calls to Flush. Two or more show that the store does not give
        // up; eight or fewer mean that at least 3592 of the 3600 calls touched nothing.
        EXPECT_GE(store.writeAttempts(), 2u);
        EXPECT_LE(store.writeAttempts(), 8u);
        EXPECT_EQ(log.Errors().size(), 1u);
        EXPECT_EQ(store.GetString("big").size(), 100000u);
        EXPECT_TRUE(store.isDirty());

        // A change tries again soon, but not at once and not every frame.
        c.unblock();
        // This change has to cut short whatever wait has built up by now: the save must come
        // within kFirstRetry frames.
        store.SetInt("tutorial", 1);
        const std::uint64_t before = store.writeAttempts();
        // Counts the calls that still answer false. The limit in the loop keeps a store that never
        // recovers from hanging the test.
        int frames = 0;
        while (!store.Flush() && frames < 1000) ++frames;
        EXPECT_LE(frames, PreferenceStore::kFirstRetry);
        // Exactly one more write: the waiting frames tried none, and the first real try succeeded.
        EXPECT_EQ(store.writeAttempts(), before + 1);
        EXPECT_FALSE(store.isDirty());
        PreferenceStore next;
        next.Open(temp_.path());
        EXPECT_EQ(next.GetInt("tutorial", 0), 1);
        EXPECT_EQ(next.GetString("big").size(), 100000u);
        // The next case puts its obstacle under this name, and neither mkfifo nor create_symlink
        // replaces an existing entry.
        fs::remove(File());
    }
}

TEST_F(PreferenceStoreTest, FlushedValueSurvivesTheProcessBeingKilled) {
    // The writing is done in a child process, so that it can be killed while the test lives on to
    // look at the folder.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Never return into the test framework from here.
        try {
            PreferenceStore store;
            store.Open(temp_.path());
            store.SetInt("flushed", 42);
            store.SetFloat("volume", 0.3f);
            // The exit codes tell the ways to fail apart: 3 for a failed flush, 2 for an
            // exception, 4 for outliving the signal. _exit skips the exit handlers and buffered
            // output the child inherited from the test program.
            if (!store.Flush()) ::_exit(3);
            store.SetInt("unflushed", 1);
            // SIGKILL cannot be caught, so no destructor or exit handler gets a chance to save;
            // what is found later was put there by Flush.
            std::raise(SIGKILL);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WTERMSIG means something only if a signal ended the child, so that is settled first.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    testing_support::LogCapture log;
    PreferenceStore store;
    store.Open(temp_.path());
    EXPECT_EQ(store.GetInt("flushed", 0), 42);
    EXPECT_EQ(store.GetFloat("volume", 0.0f), 0.3f);
    EXPECT_FALSE(store.HasKey("unflushed"));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(PreferenceStoreTest, OpeningAnotherFolderFlushesTheFirstOne) {
    PreferenceStore store;
    store.Open(temp_.path() / "one");
    store.SetInt("a", 1);
    // Nothing calls Flush here: moving to another folder has to save the first one's pending value
    // by itself.
    store.Open(temp_.path() / "two");
    // Values do not travel along; the new folder starts with its own, here none.
    EXPECT_FALSE(store.HasKey("a"));
    store.Open(temp_.path() / "one");
    EXPECT_EQ(store.GetInt("a", 0), 1);
}

TEST_F(PreferenceStoreTest, OpenCreatesTheFolderOrThrows) {
    PreferenceStore store;
    store.Open(temp_.path() / "deep" / "er");
    EXPECT_TRUE(fs::is_directory(temp_.path() / "deep" / "er"));
    EXPECT_EQ(store.dataDir(), temp_.path() / "deep" / "er");

    // A regular file where a folder is needed fails both as the data folder itself and as the
    // parent of one.
    testing_support::WriteFile(temp_.path() / "plain", "x");
    PreferenceStore blocked;
    EXPECT_THROW(blocked.Open(temp_.path() / "plain"), Error);
    EXPECT_THROW(blocked.Open(temp_.path() / "plain" / "sub"), Error);
    // DefaultDataDir gives this empty path when neither variable is set, and Open throws instead
    // of taking it for the current folder.
    EXPECT_THROW(blocked.Open(fs::path()), Error);
}

TEST(PreferenceStoreDefaultDirTest, FollowsXdgDataHomeThenHome) {
    struct Case {
        // nullopt leaves the variable unset, which is a different case from setting it to some
        // text.
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        fs::path expected;
    };
    // A relative XDG_DATA_HOME is passed over in favour of HOME, since the folder would otherwise
    // depend on where the program was started.
    const Case cases[] = {
        {"/data", "/home/u", "/data/crosswire"},
        {std::nullopt, "/home/u", "/home/u/.local/share/crosswire"},
        {"", "/home/u", "/home/u/.local/share/crosswire"},
        {"relative/dir", "/home/u", "/home/u/.local/share/crosswire"},
        {std::nullopt, std::nullopt, fs::path()},
    };
    for (const Case& c : cases) {
        testing_support::ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        testing_support::ScopedEnv home("HOME", c.home);
        EXPECT_EQ(PreferenceStore::DefaultDataDir(), c.expected) << c.xdg.value_or("(unset)");
    }
}

}  // namespace
}  // namespace engine
