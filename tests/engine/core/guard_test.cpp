#include "engine/core/guard.h"

#include "tests/support/engine_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_support::LifecycleRecorder;

class GuardTest : public testing_support::EngineFixture {};

// A failure that repeats every frame (a missing asset read each frame) costs a few log lines,
// not one a frame; each failing object is counted on its own, and a new failure is said at once.
TEST_F(GuardTest, AFailureRepeatedEveryFrameIsLoggedInProportion) {
    ExpectError("threw: frame step failed on purpose");
    struct Case {
        const char* what;
        int objects;
        int frames;
        std::vector<std::string> lines;  // the errors, each cut to what tells them apart
    };
    const Case cases[] = {
        {"one object for a thousand frames", 1, 1000, {"'T0' threw", "'T0' threw (the same 10 times so far)",
                                                       "'T0' threw (the same 100 times so far)", "'T0' threw (the same 1000 times so far)"}},
        {"two objects for twenty frames", 2, 20, {"'T0' threw", "'T1' threw", "'T0' threw (the same 10 times so far)",
                                                  "'T1' threw (the same 10 times so far)"}},
        {"one frame", 1, 1, {"'T0' threw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        for (int i = 0; i < c.objects; ++i) {
            auto* r = Make("T" + std::to_string(i))->AddComponent<LifecycleRecorder>();
            r->throwOnFrame = true;
        }
        testing_support::LogCapture log;
        Step(c.frames);
        std::vector<std::string> lines;
        for (const std::string& e : log.Errors()) {
            const size_t at = e.find('\'');
            const size_t purpose = e.find(": frame step failed on purpose");
            lines.push_back(e.substr(at, purpose - at) + e.substr(purpose + std::string(": frame step failed on purpose").size()));
        }
        EXPECT_EQ(lines, c.lines);
    }
}

}  // namespace
