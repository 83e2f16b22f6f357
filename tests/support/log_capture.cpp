/*
 * Hands log messages to the live captures and, on top of that, checks each watched test for errors
 * it did not declare and declarations nothing met. A capture registers with the one dispatcher in
 * its constructor and leaves it in its destructor. Begin opens a capture for the test; while it is
 * open, ExpectError, ExpectWarning and a successful Contains for an error add to the declarations
 * in the shared TestState. Finish closes that capture and compares the two lists.
 */
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace testing_support {

// Hands each message to every live capture. The engine's log has one listener; this is it while
// any capture lives.
struct CaptureDispatch {
    // Held during a whole dispatch, so a capture cannot be detached and destroyed while a message
    // is being appended to it.
    std::mutex mutex;
    // Not owned: each capture takes its own pointer out when it is destroyed.
    std::vector<LogCapture*> live;

    static CaptureDispatch& Get() {
        static CaptureDispatch d;
        return d;
    }

    void Attach(LogCapture* c) {
        std::lock_guard lock(mutex);
        // Only the first capture installs the listener; a nested one just joins the list the
        // listener walks.
        if (live.empty()) {
            engine::Log::SetConsoleEnabled(false);
            engine::Log::SetListener([this](engine::LogLevel level, std::string_view message) {
                std::lock_guard inner(this->mutex);
                // The text is copied because an entry outlives the view passed to this call.
                for (LogCapture* capture : live) capture->_entries.push_back({level, std::string(message)});
            });
        }
        live.push_back(c);
    }

    void Detach(LogCapture* c) {
        std::lock_guard lock(mutex);
        live.erase(std::remove(live.begin(), live.end(), c), live.end());
        // When an inner capture ends, the outer one is still in the list and the listener has to
        // stay.
        if (live.empty()) {
            engine::Log::SetListener({});
            engine::Log::SetConsoleEnabled(true);
        }
    }
};

LogCapture::LogCapture() { CaptureDispatch::Get().Attach(this); }

LogCapture::~LogCapture() { CaptureDispatch::Get().Detach(this); }

size_t LogCapture::Count(engine::LogLevel level) const {
    size_t n = 0;
    for (const Entry& e : _entries) n += e.level == level;
    return n;
}

// Declared ahead because its definition needs TestState, which comes further down.
void Acknowledge(const std::string& text);

bool LogCapture::Contains(engine::LogLevel level, const std::string& text) const {
    for (const Entry& e : _entries) {
        if (e.level == level && e.message.find(text) != std::string::npos) {
            // The searched text is declared, not this one entry, so it covers every error of the
            // test that contains it.
            if (level == engine::LogLevel::Error) Acknowledge(text);
            return true;
        }
    }
    return false;
}

std::vector<std::string> LogCapture::Errors() const {
    std::vector<std::string> out;
    for (const Entry& e : _entries)
        if (e.level == engine::LogLevel::Error) out.push_back(e.message);
    return out;
}

namespace {

struct Declaration {
    engine::LogLevel level;
    std::string text;
    // Found by the test itself, so known to have come.
    bool found = false;
};

// The capture is set from Begin to Finish; its being null is how the functions below know that no
// test is watched.
struct TestState {
    std::unique_ptr<LogCapture> capture;
    std::vector<Declaration> declared;
};

TestState& State() {
    static TestState s;
    return s;
}

const char* LevelName(engine::LogLevel level) { return level == engine::LogLevel::Error ? "an error" : "a warning"; }

void Declare(engine::LogLevel level, std::string text) {
    TestState& s = State();
    // Outside a watched test (a program with its own main) a declaration has nothing to check.
    if (!s.capture) return;
    s.declared.push_back({level, std::move(text)});
}

}  // namespace

void Acknowledge(const std::string& text) {
    TestState& s = State();
    if (s.capture) s.declared.push_back({engine::LogLevel::Error, text, true});
}

void ExpectError(std::string partOfMessage) { Declare(engine::LogLevel::Error, std::move(partOfMessage)); }

void ExpectWarning(std::string partOfMessage) { Declare(engine::LogLevel::Warning, std::move(partOfMessage)); }

void DeclaredLog::Begin() {
    TestState& s = State();
    s.declared.clear();
    s.capture.reset();
    s.capture = std::make_unique<LogCapture>();
}

void DeclaredLog::Finish() {
    TestState& s = State();
    if (!s.capture) return;
    // Copied, because entries() refers into the capture that is destroyed next.
    const std::vector<LogCapture::Entry> entries = s.capture->entries();
    s.capture.reset();
    const std::vector<Declaration> declared = std::move(s.declared);
    s.declared.clear();

    for (const Declaration& d : declared) {
        if (d.found) continue;
        // Neither order nor number matters: one message "file missing" meets two declarations of
        // "missing".
        const bool met = std::any_of(entries.begin(), entries.end(), [&](const LogCapture::Entry& e) {
            return e.level == d.level && e.message.find(d.text) != std::string::npos;
        });
        if (!met) ADD_FAILURE() << "the test declared " << LevelName(d.level) << " containing \"" << d.text
                                << "\" but none was logged";
    }
    for (const LogCapture::Entry& e : entries) {
        if (e.level != engine::LogLevel::Error) continue;
        // A declared warning does not excuse an error, even when its text matches.
        const bool expected = std::any_of(declared.begin(), declared.end(), [&](const Declaration& d) {
            return d.level == engine::LogLevel::Error && e.message.find(d.text) != std::string::npos;
        });
        if (!expected)
            ADD_FAILURE() << "undeclared error logged: \"" << e.message
                          << "\" (a test that provokes an error declares it with ExpectError)";
    }
}

}  // namespace testing_support
