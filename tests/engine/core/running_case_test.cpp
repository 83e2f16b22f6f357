// Each test program runs as one process in the brief output mode, so the log of a failed run must
// still name the case that went wrong: by gtest's own failure line when an expectation fails, and
// by the running-case listener when the program dies inside the case. The probes are disabled so
// the suite never runs them directly; each runs in a child copy of this program.
#include "engine/core/assert.h"
#include "tests/support/child_run.h"
#include "tests/support/sanitizers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Read through a volatile so the compiler cannot see what the probes do with them.
volatile int probeZero = 0;

TEST(RunningCaseProbe, DISABLED_FailsAnExpectation) { EXPECT_EQ(probeZero, 1) << "the probe's own message"; }

TEST(RunningCaseProbe, DISABLED_BreaksAnInvariant) { CROSSWIRE_ASSERT(probeZero == 1, "the probe's invariant"); }

TEST(RunningCaseProbe, DISABLED_Aborts) { std::raise(SIGABRT); }

#if CROSSWIRE_WITH_ASAN
volatile int probeMax = INT_MAX;

TEST(RunningCaseProbe, DISABLED_WritesToNowhere) {
    int* volatile nowhere = reinterpret_cast<int*>(std::uintptr_t{64});
    *nowhere = 1;
}

TEST(RunningCaseProbe, DISABLED_UsesFreedMemory) {
    int* volatile gone = new int(1);
    delete gone;
    probeZero = *gone;
}

TEST(RunningCaseProbe, DISABLED_OverflowsASignedInt) { probeZero = probeMax + 1; }
#endif

struct ProbeCase {
    const char* probe;
    const char* reportContains;  // besides the case's name
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.probe; }

class RunningCaseNamed : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(RunningCaseNamed, InTheBriefOutputOfAFailedRun) {
    const ProbeCase& c = GetParam();
    const std::string name = std::string("RunningCaseProbe.") + c.probe;
    const testing_support::ChildRun out = testing_support::RunSelf(name, {"--gtest_brief=1"});
    EXPECT_NE(out.exitCode, 0) << out.output;
    const bool named = out.output.find("[  FAILED  ] " + name) != std::string::npos ||
                       out.output.find("[  CRASHED ] " + name) != std::string::npos;
    EXPECT_TRUE(named) << "the case is not named:\n" << out.output;
    EXPECT_NE(out.output.find(c.reportContains), std::string::npos) << out.output;
}

const ProbeCase kProbes[] = {
    {"DISABLED_FailsAnExpectation", "the probe's own message"},
    {"DISABLED_BreaksAnInvariant", "the probe's invariant"},
    {"DISABLED_Aborts", "aborted inside this case"},
#if CROSSWIRE_WITH_ASAN
    {"DISABLED_WritesToNowhere", "SEGV"},
    {"DISABLED_UsesFreedMemory", "heap-use-after-free"},
    {"DISABLED_OverflowsASignedInt", "signed integer overflow"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Probes, RunningCaseNamed, ::testing::ValuesIn(kProbes),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) {
                             return std::string(info.param.probe).substr(9);
                         });

// A passing run in the same mode names nothing as crashed.
TEST(RunningCaseNamedOk, NotForACaseThatPasses) {
    const testing_support::ChildRun out =
        testing_support::RunSelf("RunningCaseNamed.InTheBriefOutputOfAFailedRun/FailsAnExpectation", {"--gtest_brief=1"});
    EXPECT_EQ(out.exitCode, 0) << out.output;
    EXPECT_EQ(out.output.find("CRASHED"), std::string::npos) << out.output;
}

}  // namespace
