/*
 * Hands each message first to the listener, if one is set, then to a stderr logger unless the
 * console is off. Both settings live in one state built on first use.
 */
#include "engine/core/log.h"

#include "engine/core/printable.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {
namespace {

struct LogState {
    std::shared_ptr<spdlog::logger> logger;
    Log::Listener listener;
    bool console = true;

    LogState() {
        logger = spdlog::stderr_color_mt("crosswire");
        logger->set_pattern("[%l] %v");
    }
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    // Runs before the console check and with the unescaped text, so a listener still records while
    // the console is silenced.
    if (s.listener) s.listener(level, message);
    if (!s.console) return;
    // Messages quote names and text from files: the terminal gets them with their control
    // characters escaped.
    const std::string shown = Printable(message, /*keepNewlines=*/true);
    // A lone argument is not parsed as a format string, so braces in the text print as they are.
    switch (level) {
        case LogLevel::Info: s.logger->info(shown); break;
        case LogLevel::Warning: s.logger->warn(shown); break;
        case LogLevel::Error: s.logger->error(shown); break;
    }
}

void Log::SetListener(Listener listener) { State().listener = std::move(listener); }

void Log::SetConsoleEnabled(bool enabled) { State().console = enabled; }

}  // namespace engine
