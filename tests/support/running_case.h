#pragma once

#include <gtest/gtest.h>

namespace testing_support {

// A whole test program runs as one ctest entry, and gtest's brief output names only the cases
// that fail by assertion. When the program dies inside a case instead (a signal, a sanitizer's
// report, a broken invariant that aborts), this listener names that case on stderr on the way
// down, so the log still says which case it was and not only which program.
class RunningCaseListener : public ::testing::EmptyTestEventListener {
public:
    // Hooks the sanitizers' death callback and the fatal signals nobody else handles yet (the
    // sanitizers keep their own handlers, which end in the death callback).
    RunningCaseListener();

    void OnTestStart(const ::testing::TestInfo& info) override;
    void OnTestEnd(const ::testing::TestInfo& info) override;
};

}  // namespace testing_support
