// A test fails when it logs an error it did not declare, including an exception the engine's
// guard caught in component code. The probes below are disabled so the suite never runs them
// directly; each is run in a child copy of this program and its outcome read from there.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/support/child_run.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using testing_support::EngineFixture;
using testing_support::LifecycleRecorder;

namespace {

// Throws from its destroy hook, so the error can arise after a test body has already ended.
class DestroyThrower : public engine::Component {
public:
    void OnDestroy() override { throw std::runtime_error("teardown failed on purpose"); }
};

class DeclaredErrorProbe : public EngineFixture {
protected:
    // Makes the recorder throw in its frame hook during a single frame. The throw does not reach
    // the caller: it ends up as a logged error that names the object, which the probes then
    // declare or leave undeclared.
    void ThrowOnce() {
        auto* a = engine->CreateObject("Thrower")->AddComponent<LifecycleRecorder>(&journal, "A");
        a->throwOnFrame = true;
        Step();
    }
};

using DeclaredErrorTest = DeclaredErrorProbe;

TEST_F(DeclaredErrorProbe, DISABLED_ThrowingHookDeclared) {
    ExpectError("frame step failed on purpose");
    ThrowOnce();
}

TEST_F(DeclaredErrorProbe, DISABLED_ThrowingHookUndeclared) { ThrowOnce(); }

// A declaration covers only errors that contain its text, so this one leaves the thrown error
// undeclared and the probe fails.
TEST_F(DeclaredErrorProbe, DISABLED_OtherErrorDeclared) {
    ExpectError("something else entirely");
    ThrowOnce();
}

// A declaration that nothing fulfils is a failure too, so stale declarations do not linger.
TEST_F(DeclaredErrorProbe, DISABLED_DeclaredErrorNeverLogged) { ExpectError("never happens"); }

TEST_F(DeclaredErrorProbe, DISABLED_WarningNeedsNoDeclaration) { engine::Log::Warning("a passing remark"); }

// Warnings may go undeclared, as the probe above shows, but one that is declared must still
// appear.
TEST_F(DeclaredErrorProbe, DISABLED_DeclaredWarningNeverLogged) { ExpectWarning("never said"); }

TEST_F(DeclaredErrorProbe, DISABLED_ErrorSeenByTheTestsOwnCapture) {
    // Reading the error from a capture of its own does not declare it.
    testing_support::LogCapture own;
    // Both captures receive the error. The private one sees it, yet the fixture still reports it
    // as undeclared.
    ThrowOnce();
    EXPECT_EQ(own.Errors().size(), 1u);
}

TEST_F(DeclaredErrorProbe, DISABLED_ErrorFoundInTheFixturesLog) {
    ThrowOnce();
    // Finding an error in the fixture's own log counts as declaring it, so no ExpectError is
    // needed here.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "failed on purpose"));
}

TEST_F(DeclaredErrorProbe, DISABLED_OnlyTheFoundErrorIsDeclared) {
    ThrowOnce();
    // The look-up below matches the first error and not this one, so this one alone must fail the
    // probe.
    engine::Log::Error("a second fault");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "failed on purpose"));
}

TEST_F(DeclaredErrorProbe, DISABLED_ThrowWhileTheEngineShutsDown) {
    // The object is left alive at the end of the body. Its hook throws while the fixture takes the
    // engine down, so the fixture has to look for undeclared errors after that point.
    engine->CreateObject("Late")->AddComponent<DestroyThrower>();
    Step();
}

TEST(DeclaredErrorPlainProbe, DISABLED_DeclaredWithoutFixture) {
    testing_support::ExpectError("plain failure");
    engine::Log::Error("a plain failure");
}

struct ProbeCase {
    const char* probe;
    bool passes;
    const char* reportContains;  // in the child's output when it fails
};

// GoogleTest finds this function by the argument's type and prints the probe's name instead of the
// raw bytes of the struct.
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.probe; }

class DeclaredErrors : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(DeclaredErrors, DecideTheProbesOutcome) {
    const ProbeCase& c = GetParam();
    const testing_support::ChildRun out = testing_support::RunSelf(c.probe);
    // The probe must really have run, or a pass proves nothing.
    ASSERT_NE(out.output.find("[ RUN      ] " + std::string(c.probe)), std::string::npos) << out.output;
    EXPECT_EQ(out.exitCode == 0, c.passes) << out.output;
    if (c.reportContains[0]) {
        EXPECT_NE(out.output.find(c.reportContains), std::string::npos) << out.output;
    }
}

// Each name must match suite and test exactly, or the filter selects nothing and the check for the
// run line fails.
const ProbeCase kProbes[] = {
    {"DeclaredErrorProbe.DISABLED_ThrowingHookDeclared", true, ""},
    {"DeclaredErrorProbe.DISABLED_ThrowingHookUndeclared", false,
     "LifecycleRecorder.OnFrame on 'Thrower' threw: frame step failed on purpose\" (a test that provokes"},
    {"DeclaredErrorProbe.DISABLED_OtherErrorDeclared", false, "undeclared error logged"},
    {"DeclaredErrorProbe.DISABLED_DeclaredErrorNeverLogged", false,
     "declared an error containing \"never happens\" but none was logged"},
    {"DeclaredErrorProbe.DISABLED_WarningNeedsNoDeclaration", true, ""},
    {"DeclaredErrorProbe.DISABLED_DeclaredWarningNeverLogged", false,
     "declared a warning containing \"never said\""},
    {"DeclaredErrorProbe.DISABLED_ErrorSeenByTheTestsOwnCapture", false, "frame step failed on purpose"},
    {"DeclaredErrorProbe.DISABLED_ErrorFoundInTheFixturesLog", true, ""},
    {"DeclaredErrorProbe.DISABLED_OnlyTheFoundErrorIsDeclared", false, "undeclared error logged: \"a second fault\""},
    {"DeclaredErrorProbe.DISABLED_ThrowWhileTheEngineShutsDown", false, "teardown failed on purpose"},
    {"DeclaredErrorPlainProbe.DISABLED_DeclaredWithoutFixture", true, ""},
};

INSTANTIATE_TEST_SUITE_P(Probes, DeclaredErrors, ::testing::ValuesIn(kProbes),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) {
                             std::string name = info.param.probe;
                             // Skips the nine characters of the prefix and all before it, because
                             // a dot is not allowed in a test name.
                             // "DeclaredErrorProbe.DISABLED_ThrowingHookDeclared" becomes
                             // "ThrowingHookDeclared".
                             name = name.substr(name.find("DISABLED_") + 9);
                             return name;
                         });

// The same declared throw, run here in the suite itself.
TEST_F(DeclaredErrorTest, DeclaredThrowPassesInTheSuite) {
    ExpectError("frame step failed on purpose");
    ThrowOnce();
    // The late hook comes after the frame hook, so finding it last shows that the throw did not
    // cut the frame short.
    EXPECT_EQ(journal.back(), "A.Late") << "the frame went on after the throw";
}

}  // namespace
