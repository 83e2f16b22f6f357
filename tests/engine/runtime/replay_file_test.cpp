/*
 * Checks that a replay survives the trip to text and back, and that text which is damaged,
 * foreign, oversized or unfinished is refused with a precise reason. Most tests start from the
 * text of Sample(), change one thing with Replace, put the checksum right with Signed when a later
 * check is the target, and match part of the message that Refusal returns. Recordings that grow on
 * disk are made with ReplayWriter, whose output is captured after each step to stand for a run
 * killed there. Many patterns are literal pieces of Sample()'s text, so changing its values or the
 * order of the input kinds means changing the cases as well.
 */
#include "engine/runtime/replay_file.h"

#include "engine/core/error.h"
#include "engine/core/fnv1a.h"
#include "engine/runtime/replay_writer.h"
#include "tests/support/temp_dir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::InputKind;
using engine::InputRecord;
using engine::ReplayFile;

// The version that Parse is told this build has. It is also spelled out in the expected messages
// and in the patterns of the cases, so they must change together.
constexpr std::string_view kVersion = "1.2.3";

// A file with one event of every kind and a preference of every type, with values at the edges
// of what the format holds.
ReplayFile Sample() {
    ReplayFile f;
    f.gameVersion = std::string(kVersion);
    // The largest 64-bit value, 18446744073709551615, which would not survive a detour through a
    // signed integer or a double.
    f.seed = std::numeric_limits<uint64_t>::max();
    // Not exact in binary: the text holds it as 0.016666668, enough digits to read back as the
    // same float.
    f.fixedDt = 1.0f / 60.0f;
    f.screenWidth = 1280;
    f.screenHeight = 720;
    f.windowed = true;
    f.ads = false;
    // Between them these cover the three value types, a space in a name, the characters that need
    // escaping, an empty string and bytes outside ASCII. The last literal is split before the
    // \"e\" because a hex escape would otherwise take it in as another digit.
    f.preferences = {{"tutorial", 1},
                     {"sensitivity", 0.1f},
                     {"name with spaces", std::string("50% \"quoted\"\nnext line")},
                     {"empty", std::string()},
                     {"language", std::string("T\xc3\xbcrk\xc3\xa7" "e")}};
    // Must be no less than the frame of the last event, or the text is refused when it is read
    // back.
    f.frames = 9;
    uint64_t frame = 0;
    for (const engine::InputKindInfo& k : engine::InputKinds()) {
        // Halving the counter gives frames 0, 0, 1, 1, 2 and so on, so two events share a frame
        // and their order within it has to be kept as well.
        InputRecord r{frame++ / 2, k.kind};
        if (k.fields & engine::kInputId) r.id = k.idLow;
        // For kinds that take whole numbers x gets the upper bound and y the lower, as in
        // \"screen-size 16384 1\". For the others x is at least 0.1, a value with no exact binary
        // form, as in \"0.1 -1e+06\".
        if (k.fields & engine::kInputX) r.x = k.whole ? k.valueHigh : std::max(0.1f, k.valueLow);
        if (k.fields & engine::kInputY) r.y = k.valueLow;
        if (k.fields & engine::kInputZ) r.z = -0.0f;  // the sign of a zero comes back too
        f.events.push_back(r);
    }
    return f;
}

// A text with its checksum put right, so the checks after the checksum are reached.
std::string Signed(std::string text) {
    // Cuts at the last \"checksum \", so an old checksum line goes before the hash is taken over
    // all that is left. Text without one, such as a body with lines added, simply gains a checksum
    // line.
    const size_t at = text.rfind("checksum ");
    if (at != std::string::npos) text.erase(at);
    engine::Fnv1a hash;
    hash.Add(text);
    return text + fmt::format("checksum {:016x}\n", hash.value());
}

// Changes the first match only, so patterns carry enough around them, such as a leading newline,
// to hit the intended line. A pattern that is not found fails the test, since the case would
// otherwise run on unchanged text and prove nothing.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Gives the parser's message, or \"(accepted)\" when the text is read without error, so callers
// can compare strings in both outcomes. Only engine::Error counts as a refusal; another type of
// exception passes through and fails the test.
std::string Refusal(const std::string& text) {
    try {
        (void)ReplayFile::Parse(text, kVersion);
    } catch (const engine::Error& e) {
        return e.what();
    }
    return "(accepted)";
}

TEST(ReplayFileTest, EverythingComesBackExactlyFromTheText) {
    const ReplayFile f = Sample();
    const std::string text = f.Text();
    const ReplayFile back = ReplayFile::Parse(text, kVersion);
    EXPECT_EQ(back.gameVersion, f.gameVersion);
    EXPECT_EQ(back.seed, f.seed);
    EXPECT_EQ(back.fixedDt, f.fixedDt);
    EXPECT_EQ(back.screenWidth, 1280);
    EXPECT_EQ(back.screenHeight, 720);
    EXPECT_TRUE(back.windowed);
    EXPECT_FALSE(back.ads);
    EXPECT_EQ(back.preferences, f.preferences);
    EXPECT_EQ(back.frames, f.frames);
    EXPECT_EQ(back.events, f.events);
    // Float comparison holds -0.0 equal to 0.0, so the sign needs a check of its own. It applies
    // only if the last kind of event carries a z.
    EXPECT_TRUE(std::signbit(back.events.back().z) || !(engine::InfoOf(back.events.back().kind).fields & engine::kInputZ));
    // Writing the parsed replay again must give the same bytes, which also catches differences
    // that the comparisons above treat as equal.
    EXPECT_EQ(back.Text(), text);
    // Text is written so that every line stays one line and every word one word.
    EXPECT_NE(text.find("pref string name%20with%20spaces 50%25%20%22quoted%22%0Anext%20line\n"), std::string::npos) << text;
    EXPECT_NE(text.find("pref string empty \"\"\n"), std::string::npos) << text;
}

TEST(ReplayFileTest, AFileThatIsNotThisFormatOrVersionOrIsDamagedIsRefusedWithItsReason) {
    const std::string good = Sample().Text();
    const size_t events = Sample().events.size();
    // The end line holds the number of frames and then the number of events. The latter is counted
    // from Sample(), so the pattern still matches if a kind is added.
    const std::string kEnd = fmt::format("end 9 {}\n", events);
    // Everything before the checksum line, for cases that leave it off or put more lines in front
    // of it.
    const std::string body = good.substr(0, good.rfind("checksum "));
    // The frame count is at least the last event's frame.
    const uint64_t lastFrame = Sample().events.back().frame;
    struct Case {
        const char* what;
        std::string text;
        std::string reason;
    };
    // Cases without Signed stop at the format line, at the search for a complete checksum or at
    // its comparison; the signed ones have a matching checksum, so they reach the check they name.
    // In \"the checksum changed\", size - 2 is the last hex digit, as a newline follows it, and it
    // becomes 1 if it was 0 and otherwise 0, so it is sure to differ. The wrong mark is put in
    // before signing, which shows that a mark's checksum is verified apart from the one for the
    // whole file.
    const Case cases[] = {
        {"another kind of file", "{\"tutorial\": 1}\n", "not a replay file"},
        {"nothing", "", "not a replay file"},
        {"another format", Replace(good, "crosswire-replay 2\n", "crosswire-replay 1\n"), "format 1; this build reads replay format 2"},
        {"another game version", Signed(Replace(good, "game 1.2.3", "game 1.2.4")), "recorded by crosswire '1.2.4'; this is crosswire '1.2.3'"},
        {"cut in the middle", good.substr(0, good.size() / 2), "truncated"},
        {"cut before the checksum", body, "truncated"},
        {"cut inside the checksum", good.substr(0, good.size() - 3), "truncated"},
        {"one byte of an event changed", Replace(good, " pointer-move ", " pointer-mode "), "checksum does not match"},
        {"one byte of the seed changed", Replace(good, "seed 18446744073709551615", "seed 18446744073709551614"), "checksum does not match"},
        {"the checksum changed", good.substr(0, good.size() - 2) + (good[good.size() - 2] == '0' ? "1\n" : "0\n"),
         "checksum does not match"},
        {"a line missing", Signed(Replace(good, "windowed 1\n", "")), "line 6: expected 'windowed'"},
        {"fewer events than counted", Signed(Replace(good, kEnd, fmt::format("end 9 {}\n", events + 1))),
         fmt::format("{} events counted, {} in the file", events + 1, events)},
        {"more lines after the end", Signed(body + "9 release-all\n"), "more lines after the end"},
        {"no end before the checksum", Signed(Replace(good, kEnd, "")), "no end line before its checksum"},
        {"a mark whose checksum is wrong", Signed(Replace(good, kEnd, "through 5 0123456789abcdef\n" + kEnd)),
         "the checksum of a mark does not match"},
        {"an unknown event", Signed(Replace(good, " release-all", " shake")), "unknown event kind 'shake'"},
        {"an event past the last frame", Signed(Replace(good, kEnd, fmt::format("end {} {}\n", lastFrame - 1, events))),
         fmt::format("the number of frames must be a number from {} to", lastFrame)},
        {"events out of order", Signed(Replace(good, "\n4 cursor-lock", "\n1 cursor-lock")), "out of frame order"},
        {"a field too many", Signed(Replace(good, " release-all\n", " release-all 1\n")), "unexpected '1' at the end"},
        {"a field missing", Signed(Replace(good, " key-down -2147483648\n", " key-down\n")), "the event's id is missing"},
        {"a key code out of range", Signed(Replace(good, " key-down -2147483648", " key-down -2147483649")), "the event's id must be"},
        {"a flag that is not one", Signed(Replace(good, " cursor-lock 0", " cursor-lock 2")), "the event's id must be a number from 0 to 1"},
        {"a position that is no number", Signed(Replace(good, " 0.1 -1e+06\n", " nan -1e+06\n")), "the event's value must be"},
        {"an infinite position", Signed(Replace(good, " 0.1 -1e+06\n", " inf -1e+06\n")), "the event's value must be"},
        {"a screen of no size", Signed(Replace(good, " screen-size 16384 1\n", " screen-size 16384 0\n")), "the event's value must be"},
        {"a gyro of another source", Signed(Replace(good, " gyro 0 ", " gyro 2 ")), "the event's id must be a number from 0 to 1"},
        {"a gyro turning too fast", Signed(Replace(good, " gyro 0 0.1 -1000 -0\n", " gyro 0 0.1 -1000.5 -0\n")), "the event's value must be"},
        {"a screen of half a pixel", Signed(Replace(good, " screen-size 16384 1\n", " screen-size 16384 1.5\n")), "whole number"},
        {"a frame time out of range", Signed(Replace(good, "fixed-dt 0.016666668", "fixed-dt 0")), "the fixed frame time must be"},
        {"a preference of no type", Signed(Replace(good, "pref int tutorial", "pref bool tutorial")), "must be int, float or string"},
        {"a preference twice", Signed(Replace(Replace(good, "preferences 5\n", "preferences 6\n"), "pref int tutorial 1\n", "pref int tutorial 1\npref int tutorial 2\n")), "appears twice"},
        {"a broken escape", Signed(Replace(good, "50%25", "50%2")), "bad %-escape"},
        {"a raw quote", Signed(Replace(good, "pref string empty \"\"", "pref string empty \"x\"")), "stray '\"'"},
    };
    for (const Case& c : cases) EXPECT_NE(Refusal(c.text).find(c.reason), std::string::npos) << c.what << ": " << Refusal(c.text);
}

// Text from the file in a refusal is quoted with its control characters escaped: it can neither
// command the terminal nor pass, cut at a NUL, for the right version.
TEST(ReplayFileTest, TextQuotedFromTheFileComesWithItsControlsEscaped) {
    const std::string good = Sample().Text();
    struct Case {
        const char* what;
        std::string text;
        const char* shown;
    };
    // The version cases use %-escapes, which are decoded before the version is compared and
    // quoted; the others put the raw bytes in the text. \"\\xc2\\x9b\" is split from \"2J\" so
    // that the 2 is not read as part of the hex escape.
    const Case cases[] = {
        {"a version with a NUL after the right one", Signed(Replace(good, "game 1.2.3", "game 1.2.3%00x")),
         "recorded by crosswire '1.2.3\\x00x'"},
        {"a version with escape sequences and a bell", Signed(Replace(good, "game 1.2.3", "game %1B]0;owned%07%1B[2J")),
         "recorded by crosswire '\\x1b]0;owned\\x07\\x1b[2J'"},
        {"a number with a terminal escape", Signed(Replace(good, "seed 18446744073709551615", "seed 1\x1b[31m")),
         "got '1\\x1b[31m'"},
        {"an event kind with a bell", Signed(Replace(good, " release-all", " ring\x07")), "unknown event kind 'ring\\x07'"},
        {"trailing text with a C1 control", Signed(Replace(good, " release-all\n", " release-all \xc2\x9b" "2J\n")),
         "unexpected '\\xc2\\x9b2J' at the end"},
        {"a first line of escapes", "\x1b[2J\x1b[H\n", "not a replay file (it begins '\\x1b[2J\\x1b[H')"},
    };
    for (const Case& c : cases) {
        const std::string refusal = Refusal(c.text);
        EXPECT_NE(refusal.find(c.shown), std::string::npos) << c.what << ": " << refusal;
        // The cast matters where char is signed: a byte from 0x80 up would be negative there and
        // count as below 0x20.
        for (const char ch : refusal) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) << c.what << ": " << refusal;
    }
}

TEST(ReplayFileTest, CountsAndSizesBeyondTheBoundsAreRefusedBeforeAnythingIsKept) {
    const std::string good = Sample().Text();
    const size_t events = Sample().events.size();
    const std::string kEnd = fmt::format("end 9 {}\n", events);
    struct Case {
        const char* what;
        std::string text;
        std::string reason;
    };
    // Most values are just past their bound: 4194305 events, 4097 preferences, 1000000001 frames
    // and 65 bytes of version. The 4000000 events are within the bound, so that case reaches the
    // comparison with the events really present. The file has only five preferences, so the
    // message about 4097 shows that the count is judged before the lines it promises are looked
    // for.
    const Case cases[] = {
        {"too many events", Signed(Replace(good, kEnd, fmt::format("end 9 {}\n", ReplayFile::kMaxEvents + 1))),
         "the number of events must be a number from 0 to 4194304"},
        {"more events counted than the file holds", Signed(Replace(good, kEnd, "end 9 4000000\n")), fmt::format("4000000 events counted, {} in the file", events)},
        {"too many preferences", Signed(Replace(good, "preferences 5\n", "preferences 4097\n")),
         "the number of preferences must be a number from 0 to 4096"},
        {"too many frames", Signed(Replace(good, kEnd, fmt::format("end 1000000001 {}\n", events))), "the number of frames must be"},
        {"a line too long", Signed(Replace(good, "pref int tutorial", "pref int " + std::string(ReplayFile::kMaxLineBytes, 'k'))),
         "longer than 65536 bytes"},
        {"a long game version", Signed(Replace(good, "game 1.2.3", "game " + std::string(65, 'v'))), "the game version is longer than 64 bytes"},
    };
    for (const Case& c : cases) EXPECT_NE(Refusal(c.text).find(c.reason), std::string::npos) << c.what << ": " << Refusal(c.text);
}

// A recording written as it grows and cut off at any point (its run killed): unsealed, it is
// refused as unfinished, and read with allowUnfinished it holds the frames up to its last mark
// that its checksum vouches for, with every input of those frames and none after.
TEST(ReplayFileTest, AnUnfinishedRecordingPlaysUpToItsLastWholeFrame) {
    testing_support::TempDir dir;
    const std::filesystem::path file = dir.path() / "run.replay";
    ReplayFile start = Sample();
    // The writer gets only the header's values from here; the inputs arrive later through Append
    // and Seal.
    start.events.clear();
    std::string sealedText, afterFirst, afterSecond;
    {
        engine::ReplayWriter writer;
        writer.Open(file, start);
        const InputRecord a{3, InputKind::KeyDown, 32}, b{70, InputKind::KeyUp, 32}, c{130, InputKind::ReleaseAll};
        // The second argument is the frame count that the mark vouches for, so the events passed
        // with it lie below it: 3 under 60, then 70 under 120, and 130 under the final 200.
        writer.Append(std::vector<InputRecord>{a}, 60);
        // Read while the writer is still open: each chunk must have reached the file by the time
        // Append returns, or a killed run would lose it.
        afterFirst = testing_support::ReadFile(file);
        writer.Append(std::vector<InputRecord>{b}, 120);
        afterSecond = testing_support::ReadFile(file);
        writer.Seal(std::vector<InputRecord>{c}, 200);
        sealedText = testing_support::ReadFile(file);
    }
    const std::string header = start.HeaderText();
    std::string damagedSecond = afterSecond;
    // The length of the first capture is the index of the second chunk's first byte. The next byte
    // is the 0 of frame 70, and flipping its lowest bit makes it 71, still a well-formed event
    // inside the chunk's frames, so only the mark's checksum can tell.
    damagedSecond[afterFirst.size() + 1] ^= 1;  // inside the second chunk's event
    struct Case {
        const char* what;
        std::string text;
        std::uint64_t frames;  // read with allowUnfinished; 0: refused even so
        std::size_t events;
        const char* refusal;   // without allowUnfinished
    };
    // A cut loses everything after the last complete mark. Five bytes into the third chunk, the
    // mark at 120 still stands, with two events; four bytes short of the second mark's end, that
    // mark is void and reading falls back to 60 frames and one event. With the header alone there
    // is no mark to fall back on, so the text is refused even with allowUnfinished.
    const Case cases[] = {
        {"sealed", sealedText, 200, 3, nullptr},
        {"killed after two marks", afterSecond, 120, 2, "its first 120 frames are whole and play with --unfinished"},
        {"cut inside the third chunk", sealedText.substr(0, afterSecond.size() + 5), 120, 2, "unfinished"},
        {"cut inside the second mark", afterSecond.substr(0, afterSecond.size() - 4), 60, 1, "its first 60 frames"},
        {"a byte of the second chunk changed", damagedSecond, 60, 1, "its first 60 frames"},
        {"killed before the first mark", header, 0, 0, "ends before its first whole frame"},
        {"cut inside the header", header.substr(0, header.size() / 2), 0, 0, "truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string refusal = Refusal(c.text);
        if (c.refusal) EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        else EXPECT_EQ(refusal, "(accepted)");
        // Both outcomes are checked: text that is read must have a nonzero frame count in its
        // case, and text that is refused must have zero.
        try {
            const ReplayFile f = ReplayFile::Parse(c.text, kVersion, /*allowUnfinished=*/true);
            EXPECT_NE(c.frames, 0u) << "read";
            EXPECT_EQ(f.frames, c.frames);
            EXPECT_EQ(f.events.size(), c.events);
            EXPECT_EQ(f.sealed, c.refusal == nullptr);
            // A mark at 60 covers frames 0 to 59, so in an unsealed file an event's frame is
            // strictly below the count. A sealed one may hold an event on the frame equal to the
            // count, hence the extra 1.
            for (const InputRecord& r : f.events) EXPECT_LT(r.frame, f.sealed ? f.frames + 1 : f.frames);
            EXPECT_EQ(f.preferences, Sample().preferences);
        } catch (const engine::Error& e) {
            EXPECT_EQ(c.frames, 0u) << e.what();
        }
    }
}

TEST(ReplayFileTest, FilesAreWrittenWholeAndTheirErrorsNameThem) {
    testing_support::TempDir dir;
    const std::filesystem::path file = dir.path() / "run.replay";
    Sample().Write(file);
    EXPECT_EQ(ReplayFile::Read(file, kVersion).events, Sample().events);
    // No temporary file may be left beside the replay once Write has returned.
    EXPECT_FALSE(std::filesystem::exists(file.native() + ".tmp"));

    // The reason comes after the file's name.
    {
        // Appending puts a line after the checksum, so the file no longer ends as a sealed one and
        // is judged as an unfinished recording with no whole frame.
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << "extra\n";
    }
    // Like Refusal, but through Read, so that the message includes the file's name; the checks
    // below compare it in full.
    const auto refusal = [&](const std::filesystem::path& f) {
        try {
            (void)ReplayFile::Read(f, kVersion);
        } catch (const engine::Error& e) {
            return std::string(e.what());
        }
        return std::string("(accepted)");
    };
    EXPECT_EQ(refusal(file), "replay file " + file.string() + ": the file ends before its first whole frame (truncated or unfinished)");
    EXPECT_EQ(refusal(dir.path() / "missing.replay"), "replay file " + (dir.path() / "missing.replay").string() + ": not a readable file");
    // Too large to be a recording: refused by its size, before it is read (the file is sparse).
    const std::filesystem::path huge = dir.path() / "huge.replay";
    { std::ofstream out(huge); }
    // One byte over the limit, so an error in the comparison at the bound would show.
    std::filesystem::resize_file(huge, ReplayFile::kMaxBytes + 1);
    EXPECT_EQ(refusal(huge), "replay file " + huge.string() + ": larger than 256 MiB");
    // A folder in the way of the file: nothing is written, and the error says where.
    try {
        Sample().Write(dir.path());
        // Reached only if Write did not throw; without it a silent success would pass the test.
        FAIL() << "wrote over a folder";
    } catch (const engine::Error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot write the replay file " + dir.path().string()), std::string::npos) << e.what();
    }
}

}  // namespace
