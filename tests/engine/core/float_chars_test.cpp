// The float text the engine uses where the standard library has none: it must accept exactly
// the text std::from_chars accepts, stop where it stops, give the same value, and write text
// that reads back as the same float.

#include "engine/core/float_chars.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace engine {
namespace {

TEST(FloatChars, ParsesAsTheStandardLibraryDoes) {
    // Among the traps: from_chars takes no leading plus or space, "1.5e" stops after "1.5", "0x10"
    // reads as 0 and stops at the x, and 16777217 lies halfway between two floats and rounds to
    // the even 16777216.
    const char* const cases[] = {
        "0",      "-0",      "1",        "0.1",       "-2.5",    "1e10",     "1E-5",   "3.4028235e38", "1.17549435e-38",
        "1e-45",  ".5",      "5.",       "007",       "1.5e",    "1.5e+",    "2e+3x",  "0x10",         "+1",
        " 1",     "",        "-",        ".",         "e5",      "inf",      "-INF",   "infinity",     "infinit",
        "nan",    "NaN(12)", "nan(",     "1,5",       "12abc",   "1e1000",   "-1e1000", "123456789012345678901234567890",
        "0.30000001192092896", "16777217", "1e-50", "-1e-50", "0e-999", "2e-45",
    };
    for (const char* text : cases) {
        const char* end = text + std::strlen(text);
        // No case parses to 42, so a parser that reports success without writing its result is
        // caught.
        float mine = 42.0f, theirs = 42.0f;
        const auto m = FloatFromChars(text, end, mine);
        const auto t = std::from_chars(text, end, theirs);
        EXPECT_EQ(m.ec, t.ec) << '"' << text << '"';
        if (t.ec == std::errc::invalid_argument) continue;
        EXPECT_EQ(m.ptr - text, t.ptr - text) << '"' << text << '"';
        // For an out-of-range number such as "1e1000" the error and the stopping place must agree,
        // but the value is not compared.
        if (t.ec != std::errc()) continue;
        if (std::isnan(theirs)) {
            EXPECT_TRUE(std::isnan(mine)) << text;
        } else {
            // -0 and 0 compare equal, so only the sign bit tells "-0" from "0".
            EXPECT_EQ(std::signbit(mine), std::signbit(theirs)) << text;
            EXPECT_EQ(mine, theirs) << '"' << text << '"';
        }
    }
}

TEST(FloatChars, WritesTheShortestTextThatReadsBack) {
    const float values[] = {0.0f,    -0.0f,  0.1f,  1.0f / 3.0f, 100.0f,      1e10f,         1.5e-7f,  3.4028235e38f, 1e-45f,
                            -2.75f,  16777216.0f, 1e7f, 123456.0f,   0.0001f, 0.00001f, 1e16f, 1.0f, 1e-10f,
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    for (const float v : values) {
        char mine[32], theirs[32];
        const auto m = FloatToChars(mine, mine + sizeof mine, v);
        const auto t = std::to_chars(theirs, theirs + sizeof theirs, v);
        ASSERT_EQ(m.ec, std::errc()) << v;
        float back = 0;
        std::from_chars(mine, m.ptr, back);
        // Comparing bytes tells -0 from 0 and lets NaN match itself, which == would not.
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << std::string(mine, m.ptr);
        // The standard library's own text, character for character.
        EXPECT_EQ(std::string(mine, m.ptr), std::string(theirs, t.ptr));
    }
    // "0.125" needs five characters, so three must give an error rather than cut text.
    char small[3];
    EXPECT_EQ(FloatToChars(small, small + sizeof small, 0.125f).ec, std::errc::value_too_large);
}

}  // namespace
}  // namespace engine
