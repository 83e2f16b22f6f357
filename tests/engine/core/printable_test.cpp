/*
 * Feeds Printable plain, control and malformed text and compares the result with the exact form
 * expected. A byte that may not be shown becomes \x and two hex digits, while printable ASCII and
 * valid printable UTF-8 pass unchanged.
 */
#include "engine/core/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Text a file may hold, as the terminal and the log are shown it.
TEST(PrintableTest, ControlCharactersAreShownEscapedAndNothingIsCut) {
    struct Case {
        const char* what;
        // A std::string, so that the text can hold a NUL; that case passes its length, 11, to keep
        // what follows.
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain text", "crosswire 1.2.3", "crosswire 1.2.3"},
        {"a terminal escape sequence", "\x1b]0;title\x07\x1b[31mred", "\\x1b]0;title\\x07\\x1b[31mred"},
        {"a NUL hiding the rest", std::string("1.2.3\0-evil", 11), "1.2.3\\x00-evil"},
        {"a bell, a backspace, a carriage return", "a\x07" "b\x08" "c\rd", "a\\x07b\\x08c\\x0dd"},
        {"a line break", "one\ntwo", "one\\x0atwo"},
        {"DEL", "x\x7fy", "x\\x7fy"},
        {"a C1 control written as UTF-8 (CSI)", "\xc2\x9b" "31m", "\\xc2\\x9b31m"},
        {"a raw C1 byte", "\x9b" "31m", "\\x9b31m"},
        {"bytes that are not UTF-8", "\xff\xfe", "\\xff\\xfe"},
        {"an overlong form", "\xc0\xaf", "\\xc0\\xaf"},
        {"a cut-off sequence at the end", "ok\xe2\x82", "ok\\xe2\\x82"},
        {"printable UTF-8 passes", "T\xc3\xbcrk\xc3\xa7" "e \xe2\x82\xac \xf0\x9f\x9a\x80", "T\xc3\xbcrk\xc3\xa7" "e \xe2\x82\xac \xf0\x9f\x9a\x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::Printable(c.text), c.shown) << c.what;
        // A message quoting a quote is shown the same.
        EXPECT_EQ(engine::Printable(engine::Printable(c.text)), c.shown) << c.what;
    }
    // With true as second argument line breaks stay, but the escape character is still escaped.
    EXPECT_EQ(engine::Printable("one\ntwo\x1b", true), "one\ntwo\\x1b");
}

}  // namespace
