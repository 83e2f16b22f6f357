/*
 * Turns activations and events into JSON lines appended to a file in the preference store's
 * folder. One process-wide state holds the active configuration, the configured key and whether a
 * write failure was already logged. Activate stores the configuration before it writes its line,
 * and Report consults that state to decide whether an event is kept.
 */
#include "engine/platform/analytics_sink.h"

#include "engine/core/log.h"
#include "engine/platform/preference_store.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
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
    // 32 digits and 4 hyphens make 36 characters, with the hyphens at indexes 8, 13, 18 and 23.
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
    // With no preference store open the line is dropped without a log message.
    if (file.empty()) return;
    line["time"] = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    State& s = TheState();
    // The file is opened anew for each line, so a later call can succeed after a failed one.
    std::ofstream out(file, std::ios::app | std::ios::binary);
    // Event names come from data: a broken byte must not cost the whole line.
    if (out) out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Flushing comes before the check because a buffered write may show its error only when the
    // buffer is emptied.
    out.flush();
    if (!out) {
        // A run of failures is logged once; a successful write clears the flag, so the next
        // failure is logged again.
        if (!s.writeFailureReported) Log::Error("Analytics: cannot write {}", file.string());
        s.writeFailureReported = true;
        return;
    }
    s.writeFailureReported = false;
}

}  // namespace

std::string AnalyticsSink::ApiKey() {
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
    // Without an activation, active is false and the event passes, even though dataSending
    // defaults to false.
    if (s.active && !s.config.dataSending) return;
    Append({{"type", "event"}, {"name", std::string(event)}});
}

std::filesystem::path AnalyticsSink::FilePath() {
    const PreferenceStore& store = PreferenceStore::Main();
    if (!store.isOpen()) return {};
    return store.dataDir() / kFileName;
}

// Replacing the whole state also rearms the write failure message; lines already in the file stay.
void AnalyticsSink::Reset() { TheState() = State(); }

}  // namespace engine
