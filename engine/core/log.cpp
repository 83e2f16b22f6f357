/*
 * Passes each message to the optional listener, then to a coloured stderr logger unless the
 * console is off. Both settings and the logger live in one state built on first use.
 */
#include "engine/core/log.h"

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
    // Built only once: spdlog throws when a logger name is registered twice.
    static LogState state;
    return state;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    // Runs before the console check, so a silenced message still reaches the listener.
    if (s.listener) s.listener(level, message);
    if (!s.console) return;
    switch (level) {
        case LogLevel::Info: s.logger->info(message); break;
        case LogLevel::Warning: s.logger->warn(message); break;
        case LogLevel::Error: s.logger->error(message); break;
    }
}

void Log::SetListener(Listener listener) { State().listener = std::move(listener); }

void Log::SetConsoleEnabled(bool enabled) { State().console = enabled; }

}  // namespace engine
