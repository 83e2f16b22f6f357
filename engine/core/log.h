#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The game's three log levels, written through spdlog. Tests can attach a listener to see
// what was logged.
class Log {
public:
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }

    template <typename... Args>
    static void Info(fmt::format_string<Args...> f, Args&&... args) {
        Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Warning(fmt::format_string<Args...> f, Args&&... args) {
        Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Error(fmt::format_string<Args...> f, Args&&... args) {
        Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
    }

    static void Write(LogLevel level, std::string_view message);

    using Listener = std::function<void(LogLevel, std::string_view)>;
    // Replaces the single listener (tests use it to record messages); an empty function removes it.
    static void SetListener(Listener listener);
    // Silences the console output (tests that expect errors keep their output readable).
    static void SetConsoleEnabled(bool enabled);
};

}  // namespace engine
