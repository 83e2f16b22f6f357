#pragma once

#include <string>
#include <vector>

namespace testing_support {

// What a child copy of the running test program printed and how it ended.
struct ChildRun {
    int exitCode = -1;    // -1 when it did not exit by itself
    int signal = 0;       // the signal that ended it, or 0
    std::string output;   // stdout and stderr, interleaved as written
};

// Runs this test program once more with the one case `filter` (disabled ones included) and the
// extra arguments, and waits for it.
ChildRun RunSelf(const std::string& filter, const std::vector<std::string>& extraArgs = {});

// Runs a program (args[0], a path) with the arguments after it, directly (no shell), and waits.
ChildRun RunProgram(std::vector<std::string> args);

}  // namespace testing_support
