/*
 * Turns activations and events into JSON lines appended to a file in the preference store's data
 * folder. Activate stores the configuration in one process-wide state and writes a record of it;
 * Report checks that state and writes an event. Both go through Append, which opens and closes the
 * file for each record, so nothing is buffered between calls. The state has no lock, so calls must
 * not overlap across threads.
 */
#include "engine/platform/analytics_sink.h"

#include "engine/core/log.h"
#include "engine/platform/preference_store.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <utility>

namespace engine {
namespace {

struct State {
    bool active = false;
    AnalyticsConfig config;
    std::string configuredKey;
    bool writeFailureReported = false;
};

State& TheState() {
    static State state;
    return state;
}

// 8-4-4-4-12 hexadecimal digits.
bool LooksLikeUuid(std::string_view key) {
    // Groups of 8, 4, 4, 4 and 12 digits plus 4 dashes make 36 characters, which puts the dashes
    // at 8, 8 + 1 + 4 = 13, 18 and 23.
    if (key.size() != 36) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

void Append(nlohmann::json line) {
    const std::filesystem::path file = AnalyticsSink::FilePath();
    // With no store open the path is empty and the record is dropped without a log line.
    if (file.empty()) return;
    line["time"] = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    State& s = TheState();
    // Event names come from data: a broken byte must not cost the whole line.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
    // Only ever appended to a regular file: never through a link, never blocking on a FIFO or
    // writing into a device put in its place.
    std::string failure;
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat st {};
    if (fd < 0) {
        failure = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
    } else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        failure = "it is not a regular file";
    } else if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        failure = std::strerror(errno);
    }
    // The failure text is taken from errno before this close, which could change errno.
    if (fd >= 0) ::close(fd);
    if (!failure.empty()) {
        // Logged once per streak of failures: the flag mutes repeats until a write succeeds and
        // clears it.
        if (!s.writeFailureReported) Log::Error("Analytics: cannot write {}: {}", file.string(), failure);
        s.writeFailureReported = true;
        return;
    }
    s.writeFailureReported = false;
}

}  // namespace

std::string AnalyticsSink::ApiKey() {
    // The view is copied to a std::string because getenv needs a terminated name; a variable set
    // to nothing counts as unset.
    if (const char* env = std::getenv(std::string(kKeyVariable).c_str()); env && *env) return env;
    const State& s = TheState();
    if (!s.configuredKey.empty()) return s.configuredKey;
    return std::string(kDefaultKey);
}

void AnalyticsSink::SetConfiguredKey(std::string key) { TheState().configuredKey = std::move(key); }

void AnalyticsSink::Activate(const AnalyticsConfig& config) {
    State& s = TheState();
    // The warning names the problem, never the key itself.
    if (!LooksLikeUuid(config.apiKey)) Log::Warning("Analytics: the API key is not a 36-character UUID");
    s.active = true;
    s.config = config;
    Append({{"type", "activate"},
            {"keySet", !config.apiKey.empty()},
            {"crashReporting", config.crashReporting},
            {"firstActivationAsUpdate", config.firstActivationAsUpdate},
            {"locationTracking", config.locationTracking},
            {"dataSending", config.dataSending}});
}

bool AnalyticsSink::isActive() { return TheState().active; }

void AnalyticsSink::Report(std::string_view event) {
    const State& s = TheState();
    // Only an activation can mute events: before one, active is false and the event goes to Append
    // whatever dataSending holds.
    if (s.active && !s.config.dataSending) return;
    Append({{"type", "event"}, {"name", std::string(event)}});
}

std::filesystem::path AnalyticsSink::FilePath() {
    const PreferenceStore& store = PreferenceStore::Main();
    if (!store.isOpen()) return {};
    return store.dataDir() / kFileName;
}

void AnalyticsSink::Reset() { TheState() = State(); }

}  // namespace engine
