// The main of every test program: the usual test runner, plus the check that a test logs no
// error it did not declare, and programmer-error assertions that stop the program.
#include "tests/support/log_capture.h"
#include "tests/support/running_case.h"

#include "engine/core/assert.h"

#include <gtest/gtest.h>


namespace {

class DeclaredLogListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { testing_support::DeclaredLog::Begin(); }
    void OnTestEnd(const ::testing::TestInfo&) override { testing_support::DeclaredLog::Finish(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A broken invariant ends a test program whatever the build type, so no test passes over one.
    engine::SetAssertHandler(engine::FatalAssertHandler);
    // Names the case a crash happened in; its end comes after the declared-log check's.
    ::testing::UnitTest::GetInstance()->listeners().Append(new testing_support::RunningCaseListener);
    // Appended last so it runs before the result printer at the end of each test.
    ::testing::UnitTest::GetInstance()->listeners().Append(new DeclaredLogListener);
    return RUN_ALL_TESTS();
}
