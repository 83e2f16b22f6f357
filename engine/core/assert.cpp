/*
 * Sends failed assertions to a replaceable handler. AssertFailed packs the details and calls
 * whatever g_handler holds; both built-in handlers log the same text, and the fatal one then
 * aborts. If the handler returns, execution continues after the failed check.
 */
#include "engine/core/assert.h"

#include "engine/core/log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {

#ifdef NDEBUG
constexpr AssertHandler kDefaultHandler = LoggingAssertHandler;
#else
constexpr AssertHandler kDefaultHandler = FatalAssertHandler;
#endif

// Atomic, so one thread may swap the handler while another is failing an assertion.
std::atomic<AssertHandler> g_handler{kDefaultHandler};

std::string Describe(const AssertFailure& f) {
    return fmt::format("assertion failed: {} ({}:{}): {}", f.condition, f.file, f.line, f.message);
}

}  // namespace

void FatalAssertHandler(const AssertFailure& failure) {
    const std::string text = Describe(failure);
    Log::Error(text);
    // Straight to stderr as well: the log may be captured or silenced, and the process ends now.
    std::fprintf(stderr, "%s\n", text.c_str());
    // abort is not required to flush open streams, so the text is pushed out first.
    std::fflush(stderr);
    std::abort();
}

void LoggingAssertHandler(const AssertFailure& failure) { Log::Error(Describe(failure)); }

AssertHandler SetAssertHandler(AssertHandler handler) {
    return g_handler.exchange(handler ? handler : kDefaultHandler);
}

namespace detail {

void AssertFailed(const char* condition, const char* file, int line, std::string message) {
    g_handler.load()(AssertFailure{condition, file, line, std::move(message)});
}

}  // namespace detail
}  // namespace engine
