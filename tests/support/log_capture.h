#pragma once

#include "engine/core/log.h"

#include <cstddef>
#include <string>
#include <vector>

namespace testing_support {

// Everything logged while it lives. Captures nest: each one sees every message logged while it
// is alive, so a test's own capture and the per-test check never take messages from each other.
// The console stays quiet while any capture lives.
class LogCapture {
public:
    struct Entry {
        engine::LogLevel level;
        std::string message;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] const std::vector<Entry>& entries() const { return _entries; }
    [[nodiscard]] size_t Count(engine::LogLevel level) const;
    // True when some entry of the level contains the text. An error found this way counts as
    // declared: the test has looked for it.
    [[nodiscard]] bool Contains(engine::LogLevel level, const std::string& text) const;
    // The messages of every error, in order.
    [[nodiscard]] std::vector<std::string> Errors() const;
    void Clear() { _entries.clear(); }

private:
    friend struct CaptureDispatch;
    std::vector<Entry> _entries;
};

// A test declares the errors it provokes: every error logged during a test must contain the text
// of some declaration, or the test fails; and every declaration must be met by at least one
// message, or the test fails. Errors include exceptions the engine's guard caught in component
// code. Warnings need no declaration; a declared one must appear. Finding an error with
// LogCapture::Contains declares it too (without the check that it came, which the finding did).
void ExpectError(std::string partOfMessage);
void ExpectWarning(std::string partOfMessage);

// The per-test check behind the declarations, installed by the test programs' main.
class DeclaredLog {
public:
    // Starts watching a test: forgets earlier declarations and begins a fresh capture.
    static void Begin();
    // Reports every broken declaration and every undeclared error as a failure of the running test.
    static void Finish();
};

}  // namespace testing_support
