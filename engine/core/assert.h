#pragma once

#include <fmt/format.h>

#include <string>

namespace engine {

// A programmer error: a broken invariant or a misuse of the engine's API, never bad data (that
// is engine::Error). What happens is up to the installed handler.
struct AssertFailure {
    const char* condition;
    const char* file;
    int line;
    std::string message;
};

using AssertHandler = void (*)(const AssertFailure&);

// Logs the failure and aborts: the default in debug builds, and what the test programs install.
void FatalAssertHandler(const AssertFailure& failure);
// Logs the failure as an error and lets the caller go on: the default in release builds.
void LoggingAssertHandler(const AssertFailure& failure);

// Installs a handler (null puts the build's default back) and returns the one it replaces.
AssertHandler SetAssertHandler(AssertHandler handler);

namespace detail {
void AssertFailed(const char* condition, const char* file, int line, std::string message);
}

}  // namespace engine

// CROSSWIRE_ASSERT(condition, "format {}", args...): checked in every build; the message is
// formatted only when the condition fails.
#define CROSSWIRE_ASSERT(condition, ...)                                                              \
    do {                                                                                             \
        if (!(condition)) [[unlikely]]                                                               \
            ::engine::detail::AssertFailed(#condition, __FILE__, __LINE__, ::fmt::format(__VA_ARGS__)); \
    } while (false)
