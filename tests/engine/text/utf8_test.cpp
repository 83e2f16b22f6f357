/*
 * Checks decoding of UTF-8 bytes to code points and encoding back, including input that is not
 * valid UTF-8. The decoder does not stop at an error: it puts in a replacement character and
 * carries on, so good text after a bad byte survives.
 */
#include "engine/text/utf8.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr char32_t R = kReplacementChar;

struct DecodeCase {
    const char* name;
    std::string_view bytes;
    std::u32string expected;
};

TEST(Utf8Test, DecodesValidAndMalformedSequences) {
    // A cut-off sequence yields one mark for the bytes that fitted so far, and the byte that broke
    // it is read afresh: E2 82 41 gives a mark and A. In E0 80 AF the second byte already cannot
    // follow E0, so each of the three bytes gets its own mark.
    const DecodeCase cases[] = {
        {"ascii", "Az", U"Az"},
        {"two bytes", "\xD0\x9F\xC3\xBC", U"\u041F\u00FC"},
        {"three bytes", "\xE2\x82\xAC", U"\u20AC"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"range edges", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
         U"\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"},
        {"truncated two at end", "a\xD0", {U'a', R}},
        {"truncated three before ascii", "\xE2\x82" "A", {R, U'A'}},
        {"truncated four at end", "\xF0\x9F\x98", {R}},
        {"truncated then valid lead", "\xE2\xD0\x9F", {R, 0x41F}},
        {"overlong two", "\xC0\xAF", {R, R}},
        {"overlong three", "\xE0\x80\xAF", {R, R, R}},
        {"overlong four", "\xF0\x80\x80\xAF", {R, R, R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"stray continuation", "\x80z", {R, U'z'}},
        {"invalid lead bytes", "\xFE\xFF\xF5", {R, R, R}},
        {"empty", "", U""},
    };
    // Shared by the cases, so the last, empty input also shows that old output is cleared.
    std::u32string decoded;
    for (const DecodeCase& c : cases) {
        DecodeUtf8(c.bytes, decoded);
        EXPECT_EQ(decoded, c.expected) << c.name;
    }
}

TEST(Utf8Test, EncodingRoundTripsAndReplacesNonScalars) {
    const std::u32string text = U"aП\u20AC\U0001F600\U0010FFFF";
    std::string bytes;
    for (const char32_t c : text) AppendUtf8(c, bytes);
    EXPECT_EQ(DecodeUtf8(bytes), text);

    std::string bad;
    // A surrogate and the first value past U+10FFFF are no characters; each is encoded as one
    // replacement character.
    AppendUtf8(0xD800, bad);
    AppendUtf8(0x110000, bad);
    EXPECT_EQ(DecodeUtf8(bad), (std::u32string{R, R}));
}

}  // namespace
}  // namespace engine
