/*
 * Checks what the assertion macro passes to its handler by swapping the program-wide handler. A
 * recording handler copies the failure into a global and returns, so a test can inspect it after
 * the macro. The fixture clears that record before a test and puts the fatal handler back
 * afterwards, so tests do not see each other's handler.
 */
#include "engine/core/assert.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

namespace {

struct Recorded {
    int calls = 0;
    engine::AssertFailure last{};
};
Recorded g_recorded;

void Record(const engine::AssertFailure& f) {
    ++g_recorded.calls;
    g_recorded.last = f;
}

// Puts the test programs' handler back whatever the test did.
class AssertTest : public ::testing::Test {
protected:
    void SetUp() override { g_recorded = {}; }
    void TearDown() override { engine::SetAssertHandler(engine::FatalAssertHandler); }
};

int g_evaluations = 0;
bool Holds(bool value) {
    ++g_evaluations;
    return value;
}

TEST_F(AssertTest, BrokenInvariantStopsATestProgram) {
    // The threadsafe style starts the test program afresh for the dying statement instead of going
    // on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is a regular expression, so the plus is escaped, and ".*" spans whatever is
    // printed between condition and message.
    EXPECT_DEATH(CROSSWIRE_ASSERT(1 + 1 == 3, "sum was {}", 1 + 1), "assertion failed: 1 \\+ 1 == 3 .*sum was 2");
}

TEST_F(AssertTest, ReplacedHandlerSeesTheFailureAndTheCallerGoesOn) {
    const engine::AssertHandler previous = engine::SetAssertHandler(Record);
    EXPECT_EQ(previous, &engine::FatalAssertHandler);
    // The macro must stay on the very next line, or the expected number is wrong.
    const int line = __LINE__ + 1;
    CROSSWIRE_ASSERT(g_recorded.calls > 0, "index {} of {}", 7, 3);
    ASSERT_EQ(g_recorded.calls, 1);
    EXPECT_STREQ(g_recorded.last.condition, "g_recorded.calls > 0");
    EXPECT_EQ(g_recorded.last.line, line);
    EXPECT_EQ(g_recorded.last.message, "index 7 of 3");
    EXPECT_NE(std::string(g_recorded.last.file).find("assert_test.cpp"), std::string::npos);
}

TEST_F(AssertTest, HoldingConditionIsEvaluatedOnceAndReportsNothing) {
    engine::SetAssertHandler(Record);
    g_evaluations = 0;
    // A macro that expanded its condition twice would leave the count at 2.
    CROSSWIRE_ASSERT(Holds(true), "unused {}", 0);
    EXPECT_EQ(g_evaluations, 1);
    EXPECT_EQ(g_recorded.calls, 0);
}

TEST_F(AssertTest, ReleaseHandlerLogsAnError) {
    testing_support::ExpectError("assertion failed: false");
    engine::SetAssertHandler(engine::LoggingAssertHandler);
    CROSSWIRE_ASSERT(false, "slot {} is free", 4);
    SUCCEED() << "the release handler returns";
}

TEST_F(AssertTest, NullHandlerRestoresTheBuildsDefault) {
    engine::SetAssertHandler(Record);
    // Setting a handler returns the one it replaces, so the next call is how the test reads what
    // null put in place.
    engine::SetAssertHandler(nullptr);
#ifdef NDEBUG
    EXPECT_EQ(engine::SetAssertHandler(Record), &engine::LoggingAssertHandler);
#else
    EXPECT_EQ(engine::SetAssertHandler(Record), &engine::FatalAssertHandler);
#endif
}

}  // namespace
