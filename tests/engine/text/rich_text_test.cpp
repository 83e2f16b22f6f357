/*
 * Checks how markup becomes a list of styled runs, and how colour values are read. Well-formed tag
 * pairs change the style of the text between them and vanish from the output; anything else stays
 * as literal text and joins neighbours of the same style in one run. The table drives the overload
 * that fills a vector given by the caller, while the base-style test uses the one that returns a
 * new vector.
 */
#include "engine/text/rich_text.h"

#include <gtest/gtest.h>

#include <ostream>

namespace engine {

// GoogleTest finds this by argument-dependent lookup when it prints a failed comparison. It must
// stay outside the unnamed namespace, which that lookup does not enter.
void PrintTo(const TextRun& run, std::ostream* os) {
    *os << "{\"" << run.text << "\" b=" << run.style.bold << " i=" << run.style.italic << " rgba=("
        << run.style.color.r << "," << run.style.color.g << "," << run.style.color.b << ","
        << run.style.color.a << ") size=" << run.style.size << "}";
}

namespace {

constexpr TextColor kWhite{};
constexpr TextColor kRed{1.0f, 0.0f, 0.0f, 1.0f};

TextRun Plain(std::string text) { return TextRun{std::move(text), {}}; }
// Size 0 stands for a run with no size tag around it when the base style sets none.
TextRun Styled(std::string text, bool bold, bool italic, TextColor color = kWhite, float size = 0) {
    return TextRun{std::move(text), TextStyle{bold, italic, color, size}};
}

struct ParseCase {
    const char* markup;
    std::vector<TextRun> expected;
};

TEST(RichTextTest, ParsesTagsAndKeepsBadOnesAsText) {
    // Hex pairs become n / 255: 80 is 128, about 0.502, and 40 is 64, about 0.251. The runs are
    // compared exactly, so the expected channels use the same division instead of rounded
    // decimals.
    const TextColor orange{1.0f, 128 / 255.0f, 0.0f, 1.0f};
    const TextColor translucent{1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f};
    const ParseCase cases[] = {
        {"plain text", {Plain("plain text")}},
        {"", {}},
        {"a<b>b<i>c</i></b>d",
         {Plain("a"), Styled("b", true, false), Styled("c", true, true), Plain("d")}},
        {"<color=#FF8000>x</color>y", {Styled("x", false, false, orange), Plain("y")}},
        {"<color=#ff800040>x</color>", {Styled("x", false, false, translucent)}},
        {"<color=red>x</color>", {Styled("x", false, false, kRed)}},
        {"<color=\"red\"><b>x</b></color>", {Styled("x", true, false, kRed)}},
        {"<size=40>x</size>y", {Styled("x", false, false, kWhite, 40), Plain("y")}},
        {"<size=20><size=40>x</size>y</size>",
         {Styled("x", false, false, kWhite, 40), Styled("y", false, false, kWhite, 20)}},
        {"<B>x</B>", {Styled("x", true, false)}},
        // Kept as written:
        {"<b>x", {Plain("<b>x")}},
        {"x</i>", {Plain("x</i>")}},
        {"<foo>x</foo>", {Plain("<foo>x</foo>")}},
        {"<color=zzz>x</color>", {Plain("<color=zzz>x</color>")}},
        {"<color=#12345>x</color>", {Plain("<color=#12345>x</color>")}},
        {"<size=abc>x</size>", {Plain("<size=abc>x</size>")}},
        {"<b=1>x</b>", {Plain("<b=1>x</b>")}},
        {"a < b > c <", {Plain("a < b > c <")}},
        {"<<b>x</b>", {Plain("<"), Styled("x", true, false)}},
        // Crossing pairs: the outer pair wins, the inner opening and stray closing stay text.
        {"<b><i>x</b></i>", {Styled("<i>x", true, false), Plain("</i>")}},
        // Empty pairs leave neither runs nor seams.
        {"a<b></b>b", {Plain("ab")}},
    };
    // One vector for all cases, so leftovers of a longer parse would show.
    std::vector<TextRun> runs{Styled("stale", true, true), Styled("stale", false, true),
                              Plain("stale"), Plain("stale"), Plain("stale")};
    for (const ParseCase& c : cases) {
        ParseRichText(c.markup, runs);
        EXPECT_EQ(runs, c.expected) << c.markup;
    }
}

TEST(RichTextTest, UntaggedTextTakesTheBaseStyle) {
    const TextStyle base{false, true, TextColor{0.0f, 0.0f, 1.0f, 1.0f}, 18.0f};
    const auto runs = ParseRichText("a<b>b</b>", base);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].style, base);
    TextStyle bold = base;
    bold.bold = true;
    EXPECT_EQ(runs[1].style, bold);
}

TEST(RichTextTest, ColorNamesAndHexForms) {
    TextColor color;
    EXPECT_TRUE(ParseTextColor("#00FF0080", color));
    EXPECT_EQ(color, (TextColor{0.0f, 1.0f, 0.0f, 128 / 255.0f}));
    EXPECT_TRUE(ParseTextColor("Yellow", color));
    EXPECT_EQ(color, (TextColor{1.0f, 1.0f, 0.0f, 1.0f}));
    // The rejects cover an empty string, a lone hash, a non-hex digit, a wrong digit count, a sign
    // that a lenient number reader would accept, an unknown name and hex without its hash.
    for (const char* bad : {"", "#", "#GG0000", "#FF00", "#+F0000", "chartreuse", "FF0000"}) {
        // Reset for each input, so a parser that wrote some channels before failing would be
        // caught.
        TextColor untouched = kRed;
        EXPECT_FALSE(ParseTextColor(bad, untouched)) << bad;
        EXPECT_EQ(untouched, kRed) << bad;
    }
}

}  // namespace
}  // namespace engine
