/*
 * Checks the two text helpers against tables of cases. FormatNumbered has to fill numbered
 * placeholders with the given arguments, or throw an Error that quotes the pattern when the
 * pattern is malformed, an argument is missing or a width or precision is too large. FloatToString
 * is checked in two ways: by exact text for simple values, and by reading the text back for values
 * whose decimal form is long.
 */
#include "engine/platform/text_format.h"

#include "engine/core/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace engine {
namespace {

// One row serves both FormatNumbered tests. The failing rows leave expected null, so a loop over
// them must not read it.
struct FilledCase {
    const char* pattern;
    std::vector<std::string> args;
    const char* expected;
};

TEST(FormatNumberedTest, FillsPlaceholdersByNumber) {
    // Doubled braces stand for one literal brace: in "{{{0}}}" the first two give "{", "{0}" gives
    // 7 and the last two give "}". Surplus arguments are ignored, as the "unused" row shows.
    const FilledCase cases[] = {
        {"{0} of {1}", {"3", "10"}, "3 of 10"},
        {"{1} before {0}", {"a", "b"}, "b before a"},
        {"{0}{0}", {"x"}, "xx"},
        {"{{0}}", {}, "{0}"},
        {"{{{0}}}", {"7"}, "{7}"},
        {"no placeholders", {"unused"}, "no placeholders"},
        {"", {}, ""},
        // An argument is inserted as it is, never read as a pattern itself.
        {"v{0}", {"{1}}"}, "v{1}}"},
        {"Версия {0}", {"1.2"}, "Версия 1.2"},
        {"[{0:>4}]", {"7"}, "[   7]"},
        {"{{1000000000}}", {}, "{1000000000}"},
    };
    for (const FilledCase& c : cases) {
        EXPECT_EQ(FormatNumbered(c.pattern, c.args), c.expected) << c.pattern;
    }
}

TEST(FormatNumberedTest, MalformedPatternOrMissingArgumentThrowsNamingThePattern) {
    const FilledCase cases[] = {
        {"{1}", {"only one"}, nullptr},
        {"{0}", {}, nullptr},
        {"open {0", {"x"}, nullptr},
        {"stray } brace", {}, nullptr},
        {"stray { brace", {}, nullptr},
        {"{x}", {"x"}, nullptr},
        // Widths that would take gigabytes for one text.
        {"{0:>1000000000}", {"x"}, nullptr},
        {"{0:.2000000000}", {"x"}, nullptr},
        {"{0:<99999999999999999999}", {"x"}, nullptr},
        {"{0:>1001}", {"x"}, nullptr},
    };
    for (const FilledCase& c : cases) {
        try {
            (void)FormatNumbered(c.pattern, c.args);
            ADD_FAILURE() << "no error for " << c.pattern;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.pattern), std::string::npos) << e.what();
        }
    }
}

TEST(FloatToStringTest, GivesShortestFormThatReadsBackExactly) {
    const std::pair<float, const char*> cases[] = {
        {5.0f, "5"},   {0.5f, "0.5"},       {-1.25f, "-1.25"}, {0.1f, "0.1"},
        {1e20f, "1e+20"}, {0.0f, "0"},      {-0.0f, "-0"},     {100.0f, "100"},
        {std::numeric_limits<float>::infinity(), "inf"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(FloatToString(value), expected);
    }
    // 16777217 is 2^24 + 1, which float can't hold, so the literal is already rounded to 16777216
    // before it is formatted.
    const float awkward[] = {1.0f / 3.0f, 16777217.0f, std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::max(), 3.14159265f};
    for (float value : awkward) {
        const std::string text = FloatToString(value);
        // Exact comparison is intended, with no tolerance: the text must lead back to the very
        // same float.
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
    }
}

}  // namespace
}  // namespace engine
